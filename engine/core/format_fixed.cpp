#include "quellon/format_fixed.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quellon {

namespace {

// The enlargement factor is 1 + EpsNumerator / 10^26.
constexpr std::uint64_t EpsNumerator = 22204460493ULL;
constexpr int EpsScale = 26;
constexpr int MaxSignificant = 15;

// Just enough unsigned big-integer arithmetic to settle a near-tie exactly: products of a
// double's mantissa with powers of two and ten, compared with a decimal tie.
class BigUInt {
 public:
  explicit BigUInt(std::uint64_t v) {
    limbs_[0] = static_cast<std::uint32_t>(v);
    limbs_[1] = static_cast<std::uint32_t>(v >> 32);
    size_ = limbs_[1] ? 2 : (limbs_[0] ? 1 : 0);
  }
  void MulSmall(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t p = static_cast<std::uint64_t>(limbs_[i]) * m + carry;
      limbs_[i] = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }
  void MulPow10(int k) {
    for (; k >= 9; k -= 9) MulSmall(1000000000u);
    for (; k > 0; --k) MulSmall(10u);
  }
  void ShiftLeft(int bits) {
    if (size_ == 0) return;
    const int words = bits / 32, rest = bits % 32;
    if (rest) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        const std::uint32_t next = limbs_[i] >> (32 - rest);
        limbs_[i] = (limbs_[i] << rest) | carry;
        carry = next;
      }
      if (carry) limbs_[size_++] = carry;
    }
    if (words) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[i + words] = limbs_[i];
      for (int i = 0; i < words; ++i) limbs_[i] = 0;
      size_ += words;
    }
  }
  void Add(const BigUInt& o) {
    std::uint64_t carry = 0;
    const int n = size_ > o.size_ ? size_ : o.size_;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t s = static_cast<std::uint64_t>(i < size_ ? limbs_[i] : 0) +
                              (i < o.size_ ? o.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
    size_ = n;
    if (carry) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }
  friend bool operator>=(const BigUInt& a, const BigUInt& b) {
    if (a.size_ != b.size_) return a.size_ > b.size_;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    return true;
  }

 private:
  // The largest comparison (a huge double rounded at its 15th digit) needs about 1140 bits.
  // Only limbs below size_ are ever read, so the array needs no clearing.
  std::array<std::uint32_t, 48> limbs_;
  int size_ = 0;
};

// Whether a * (1 + eps) * 10^r >= k + 1/2, exactly, for a = mantissa * 2^exp2.
bool ReachesTie(std::uint64_t mantissa, int exp2, int r, std::uint64_t k) {
  // 2 * mantissa * (10^26 + EpsNumerator) * 2^exp2 * 10^r  vs  (2k + 1) * 10^26
  BigUInt left(2 * mantissa);
  left.MulPow10(EpsScale);
  // + 2 * mantissa * EpsNumerator, the numerator split in 32-bit halves (no 128-bit type).
  BigUInt high(2 * mantissa);
  high.MulSmall(static_cast<std::uint32_t>(EpsNumerator >> 32));
  high.ShiftLeft(32);
  BigUInt low(2 * mantissa);
  low.MulSmall(static_cast<std::uint32_t>(EpsNumerator & 0xFFFFFFFFu));
  left.Add(high);
  left.Add(low);
  BigUInt right(2 * k + 1);
  right.MulPow10(EpsScale);
  if (r >= 0)
    left.MulPow10(r);
  else
    right.MulPow10(-r);
  if (exp2 >= 0)
    left.ShiftLeft(exp2);
  else
    right.ShiftLeft(-exp2);
  return left >= right;
}

long double Pow10(int k) {
  long double p = 1.0L;
  long double base = 10.0L;
  for (int n = k < 0 ? -k : k; n > 0; n >>= 1, base *= base)
    if (n & 1) p *= base;
  return p;
}

// Digits before the separator of a finite magnitude a >= 0 (1 for a below 1).
int IntegerDigits(double a) {
  int n = 1;
  double p = 10.0;
  while (n < 309 && a >= p) {
    ++n;
    p *= 10.0;
  }
  return n;
}

// The report's usual number: a magnitude below 10^9 with at most 6 decimals, which never
// meets the 15-digit limit. Its rounding in doubles decides alone away from a half (as the
// general path's fast case), by an integer cut in place of a floor; false where it does not.
// The report's usual number into `text` (at least 48 bytes): a magnitude below 10^9 with at
// most 6 decimals, which never meets the 15-digit limit, rounded in doubles where that
// decides alone (away from a half, as the general path's fast case) by an integer cut in
// place of a floor. Its length, or 0 where the general path must decide.
std::size_t WriteUsual(char* text, double value, int width, int decimals,
                       std::string_view decimalSeparator) {
  static constexpr double Scale[] = {1, 10, 100, 1000, 10000, 1e5, 1e6};
  const double a = value < 0 ? -value : value;
  if (!(a < 1e9) || decimals > 6 || decimalSeparator.size() > 8 || width > 24) return 0;
  const double q = a * Scale[decimals];
  // Below 2^40 the product is off by less than 2^-12 of a unit of the last place.
  if (!(q < 1099511627776.0)) return 0;
  const auto whole = static_cast<std::uint64_t>(q);
  const double frac = q - static_cast<double>(whole);
  if (!(frac < 0.499 || frac > 0.501)) return 0;
  std::uint64_t rounded = whole + (frac > 0.5 ? 1 : 0);
  const bool minus = value < 0 && rounded != 0;
  // The digits from the last, two at a time, at least one before the separator.
  static constexpr char Pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[24];
  char* d = digits + sizeof digits;
  while (rounded >= 100) {
    const std::uint64_t pair = rounded % 100;
    rounded /= 100;
    d -= 2;
    d[0] = Pairs[2 * pair];
    d[1] = Pairs[2 * pair + 1];
  }
  if (rounded >= 10) {
    d -= 2;
    d[0] = Pairs[2 * rounded];
    d[1] = Pairs[2 * rounded + 1];
  } else {
    *--d = static_cast<char>('0' + rounded);
  }
  int n = static_cast<int>(digits + sizeof digits - d);
  while (n <= decimals) {
    *--d = '0';
    ++n;
  }
  const int chars = (minus ? 1 : 0) + n + (decimals > 0 ? 1 : 0);
  int w = 0;
  while (w < width - chars) text[w++] = ' ';
  if (minus) text[w++] = '-';
  const int before = n - decimals;
  for (int k = 0; k < before; ++k) text[w++] = d[k];
  if (decimals > 0) {
    if (decimalSeparator.size() == 1) {
      text[w++] = decimalSeparator[0];
    } else {
      for (const char c : decimalSeparator) text[w++] = c;
    }
    for (int k = before; k < n; ++k) text[w++] = d[k];
  }
  return static_cast<std::size_t>(w);
}

}  // namespace

void AppendFixed(std::string& out, double value, int width, int decimals,
                 std::string_view decimalSeparator) {
  if (decimals < 0) decimals = 0;
  char usual[64];
  if (const std::size_t n = WriteUsual(usual, value, width, decimals, decimalSeparator)) {
    out.append(usual, n);
    return;
  }
  if (std::isnan(value) || std::isinf(value)) {
    const std::string_view text = std::isnan(value) ? "Nan" : value < 0 ? "-Inf" : "+Inf";
    if (static_cast<int>(text.size()) < width) out.append(width - text.size(), ' ');
    out += text;
    return;
  }
  const double a = std::fabs(value);
  const int intDigits = IntegerDigits(a);
  // Places kept: the decimals asked for, fewer where 15 significant digits would be passed.
  const int r = intDigits + decimals > MaxSignificant ? MaxSignificant - intDigits : decimals;

  std::uint64_t rounded = 0;
  // Fast path in doubles: below 2^40 the scaled magnitude is off by less than 2^-11 with
  // the enlargement left out, so a fraction farther than 0.001 from a half decides alone.
  static constexpr double Pow10d[] = {1, 10, 100, 1000, 10000, 1e5, 1e6, 1e7, 1e8};
  const double qd = r >= 0 && r <= 8 ? a * Pow10d[r] : -1.0;
  const double wholeD = std::floor(qd);
  if (qd >= 0.0 && qd < 1099511627776.0 && std::fabs(qd - wholeD - 0.5) > 0.001) {
    rounded = static_cast<std::uint64_t>(wholeD) + (qd - wholeD > 0.5 ? 1 : 0);
  } else if (a != 0.0) {
    // Approximate the scaled, enlarged magnitude (below 10^15, error far below 1e-3);
    // settle it exactly only when it lies near a half.
    constexpr long double enlarge = 1.0L + static_cast<long double>(EpsNumerator) / 1e26L;
    long double q = static_cast<long double>(a);
    q = r >= 0 ? q * Pow10(r) : q / Pow10(-r);
    q *= enlarge;
    const long double whole = std::floor(q);
    const long double frac = q - whole;
    rounded = static_cast<std::uint64_t>(whole);
    if (std::fabs(frac - 0.5L) < 0.01L) {
      int exp2 = 0;
      const double f = std::frexp(a, &exp2);
      const auto mantissa = static_cast<std::uint64_t>(std::ldexp(f, 53));
      if (ReachesTie(mantissa, exp2 - 53, r, rounded)) ++rounded;
    } else if (frac > 0.5L) {
      ++rounded;
    }
  }

  // Digits of `rounded` scaled by 10^-r, written with `decimals` places.
  char rev[24];  // least significant first
  int n = 0;
  for (std::uint64_t v = rounded; v != 0 || n == 0; v /= 10) {
    rev[n++] = static_cast<char>('0' + v % 10);
  }
  const int kept = r > 0 ? r : 0;  // places among the digits
  while (n <= kept) rev[n++] = '0';
  const int zerosBefore = r < 0 && rounded != 0 ? -r : 0;  // integer places cut by 15 digits
  const bool minus = value < 0 && rounded != 0;
  // A regional separator may take several bytes but is one character.
  const int chars = (minus ? 1 : 0) + (n - kept) + zerosBefore + (decimals > 0 ? 1 + decimals : 0);
  if (chars < width) out.append(static_cast<std::size_t>(width - chars), ' ');
  // The text in one piece where it fits a small buffer (every number of a report does).
  char text[64];
  char* w = text;
  const bool small = (n - kept) + decimals + 2 + static_cast<int>(decimalSeparator.size()) <
                         static_cast<int>(sizeof text) &&
                     zerosBefore == 0;
  if (!small) {
    if (minus) out.push_back('-');
    for (int k = n - 1; k >= kept; --k) out.push_back(rev[k]);
    out.append(static_cast<std::size_t>(zerosBefore), '0');
    if (decimals > 0) {
      out += decimalSeparator;
      for (int k = kept - 1; k >= 0; --k) out.push_back(rev[k]);
      out.append(static_cast<std::size_t>(decimals - kept), '0');
    }
    return;
  }
  if (minus) *w++ = '-';
  for (int k = n - 1; k >= kept; --k) *w++ = rev[k];
  if (decimals > 0) {
    for (const char c : decimalSeparator) *w++ = c;
    for (int k = kept - 1; k >= 0; --k) *w++ = rev[k];
    for (int k = kept; k < decimals; ++k) *w++ = '0';
  }
  out.append(text, static_cast<std::size_t>(w - text));
}

std::size_t FormatFixedInto(char* buffer, std::size_t size, double value, int width, int decimals,
                            std::string_view decimalSeparator) {
  if (decimals < 0) decimals = 0;
  if (size >= 64)
    if (const std::size_t n = WriteUsual(buffer, value, width, decimals, decimalSeparator))
      return n;
  std::string text;
  AppendFixed(text, value, width, decimals, decimalSeparator);
  if (text.size() > size) return 0;
  std::memcpy(buffer, text.data(), text.size());
  return text.size();
}

std::string FormatFixed(double value, int width, int decimals, std::string_view decimalSeparator) {
  std::string text;
  AppendFixed(text, value, width, decimals, decimalSeparator);
  return text;
}

}  // namespace quellon
