/*
 * Formats statistics as short fragments for sentences, with a point as decimal separator
 * throughout. ApaP writes the sign and number as plain text, ApaPValue turns its "<" or ">" into
 * an HTML entity, and ApaPClause puts the italic p in front. ReportDate stands apart from these
 * and gives a day as YYYY-MM-DD.
 */
#include "report/apa_text.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "quellon/format_fixed.h"
#include "quellon/html_report.h"

namespace quellon {

namespace {

std::string WithoutLeadingZero(std::string text) {
  if (text.rfind("0.", 0) == 0) return text.substr(1);
  if (text.rfind("-0.", 0) == 0) return text.erase(1, 1);
  return text;
}

}  // namespace

// Values under 0.001 are caught before rounding, while one that rounds up to 1.000, such as
// 0.9998, is written "> .999", so no p reads as exactly 0 or 1.
std::string ApaP(double p) {
  if (std::isnan(p)) return "= n/a";
  if (p < 0.001) return "< .001";
  const std::string text = FormatFixed(p, 0, 3, ".");
  if (text == "1.000") return "> .999";
  return "= " + WithoutLeadingZero(text);
}

std::string ApaStatistic(double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return FormatFixed(value, 0, 2, ".");
}

std::string ApaProportion(double value) {
  std::string text = FormatFixed(value, 0, 3, ".");
  // .150 -> .15, .100 -> .10: two places at least, as quantiles are written.
  if (text.size() > 4 && text.back() == '0') text.pop_back();
  return WithoutLeadingZero(text);
}

std::string ApaT(double t, double df) {
  const bool whole = std::fabs(df - std::round(df)) < 1e-9;
  return "<i>t</i>(" + (whole ? FormatFixed(df, 0, 0, ".") : FormatFixed(df, 0, 2, ".")) +
         ") = " + ApaStatistic(t);
}

std::string ApaPValue(double p) {
  const std::string text = ApaP(p);
  if (text[0] == '<') return "&lt;" + text.substr(1);
  if (text[0] == '>') return "&gt;" + text.substr(1);
  return text;
}

std::string ApaPClause(double p) {
  return "<i>p</i> " + ApaPValue(p);
}

std::string ApaMs(double ms) {
  return FormatFixed(ms, 0, 2, ".") + " ms";
}

// The day is in UTC. A SOURCE_DATE_EPOCH that is wholly a non-negative number replaces the clock,
// so 86400 gives 1970-01-02; an empty, negative or partly numeric value leaves the clock's time.
std::string ReportDate() {
  using namespace std::chrono;
  sys_seconds now = floor<seconds>(system_clock::now());
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long s = std::strtoll(fixed, &end, 10);
    if (end != fixed && *end == '\0' && s >= 0) now = sys_seconds{seconds{s}};
  }
  const year_month_day day{floor<days>(now)};
  const auto two = [](unsigned v) {
    std::string text = std::to_string(v);
    if (text.size() < 2) text.insert(text.begin(), '0');
    return text;
  };
  return std::to_string(static_cast<int>(day.year())) + "-" +
         two(static_cast<unsigned>(day.month())) + "-" + two(static_cast<unsigned>(day.day()));
}

}  // namespace quellon
