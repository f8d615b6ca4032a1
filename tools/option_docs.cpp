// The documents made from the option table: the guide's options table (docs/cli.md), the manual
// page's OPTIONS entries, the fuzzer's dictionary, and the R package's keywords with their Rd
// documentation. Each is a section of its file between a line that holds "BEGIN options:
// NAME" and one that holds "END options".
//   option_docs check FILE...   exit 1 (saying which) when a file's section is not the table's
//   option_docs write FILE...   rewrite the sections from the table
//   option_docs json            the table as JSON (as the page's module exports it)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quellon/number_chars.h"
#include "quellon/options.h"

namespace {

using quellon::OptionSpec;

std::vector<std::string> Names(const OptionSpec& o) {
  std::vector<std::string> names = {std::string(o.name)};
  std::istringstream aliases{std::string(o.aliases)};
  for (std::string alias; aliases >> alias;) names.push_back(alias);
  return names;
}

std::string Readme() {
  std::string out = "| option | effect | default |\n| --- | --- | --- |\n";
  for (const OptionSpec& o : quellon::Options()) {
    std::string head;
    for (const std::string& name : Names(o)) {
      if (!head.empty()) head += ", ";
      head += '`';
      head += name;
      if (!o.metavar.empty()) head += ' ';
      head += o.metavar;
      head += '`';
    }
    std::string details(o.details);
    for (std::size_t bar = details.find('|'); bar != std::string::npos;
         bar = details.find('|', bar + 2))
      details.replace(bar, 1, "\\|");
    for (const std::string_view cell :
         {std::string_view(head), std::string_view(details), o.defaultValue}) {
      out += "| ";
      out += cell;
      out += ' ';
    }
    out += "|\n";
  }
  out +=
      "| `--help`, `-h`, `-help` | print the usage with every option and its default, exit 0 | "
      "|\n"
      "| `--version` | print the version, exit 0 | |\n";
  return out;
}

// Text for roff: hyphens as \-, backslashes as \e, `code` in bold.
std::string Roff(std::string_view text) {
  std::string out;
  bool code = false;
  for (const char c : text) {
    if (c == '`') {
      out += code ? "\\fR" : "\\fB";
      code = !code;
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '\\') {
      out += "\\e";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Man() {
  std::string out;
  for (const OptionSpec& o : quellon::Options()) {
    out += ".TP\n";
    std::string head;
    for (const std::string& name : Names(o)) {
      if (!head.empty()) head += ", ";
      head += "\\fB" + Roff(name) + "\\fR" +
              (o.metavar.empty() ? "" : " \\fI" + Roff(o.metavar) + "\\fR");
    }
    std::string details = Roff(o.details);
    if (!details.empty() && details[0] >= 'a' && details[0] <= 'z')
      details[0] = static_cast<char>(details[0] - 'a' + 'A');
    out += head + "\n" + details + ".";
    // The default, where the text does not say it already.
    if (!o.defaultValue.empty() && o.details.find("default") == std::string_view::npos)
      out += " Default: " + Roff(o.defaultValue) + ".";
    out += "\n";
  }
  out +=
      ".TP\n\\fB\\-\\-help\\fR, \\fB\\-h\\fR, \\fB\\-help\\fR\nPrint the usage and exit.\n"
      ".TP\n\\fB\\-\\-version\\fR\nPrint the version and exit.\n";
  return out;
}

std::string Dictionary() {
  std::string out;
  for (const OptionSpec& o : quellon::Options())
    for (const std::string& name : Names(o)) out += "\"" + name + "\"\n";
  return out;
}

// An R value of a keyword's default.
std::string RValue(const quellon::PackageDefault& d) {
  using Kind = quellon::PackageDefault::Kind;
  std::vector<std::string> items;
  if (d.kind == Kind::None) return "NULL";
  if (d.kind == Kind::False) return "FALSE";
  for (const double v : d.numbers) items.push_back(quellon::ShortestDouble(v));
  for (const std::string& t : d.texts) items.push_back("\"" + t + "\"");
  if (items.size() == 1) return items[0];
  std::string out = "c(";
  for (std::size_t k = 0; k < items.size(); ++k) out += (k ? ", " : "") + items[k];
  return out + ")";
}

// The formals of an R function, `indent` blanks before each line, every one ended by a
// comma (the function's own arguments follow).
std::string RFormals(quellon::PackageCall call, std::size_t indent, bool skipColumns) {
  std::string out, line;
  for (const quellon::PackageKeyword& k : quellon::PackageKeywords(call)) {
    if (skipColumns && k.option->name == "-table") continue;
    const std::string item = k.keyword + " = " + RValue(k.fallback) + ",";
    if (!line.empty() && indent + line.size() + 1 + item.size() > 90) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

// Text for Rd: `code` as \code{}, braces and percent signs escaped.
std::string Rd(std::string_view text) {
  std::string out;
  bool code = false;
  for (const char c : text) {
    if (c == '`') {
      out += code ? "}" : "\\code{";
      code = !code;
    } else if (c == '%' || c == '{' || c == '}' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::string RdArguments(quellon::PackageCall call, bool skipColumns) {
  std::string out;
  const quellon::OptionSpec* last = nullptr;
  std::string names;
  const auto flush = [&] {
    if (last == nullptr) return;
    out += "  \\item{" + names + "}{" + Rd(last->details) + " (the program's \\code{" +
           std::string(last->name) + "}).}\n";
  };
  for (const quellon::PackageKeyword& k : quellon::PackageKeywords(call)) {
    if (skipColumns && k.option->name == "-table") continue;
    if (k.option != last) {
      flush();
      last = k.option;
      names = k.keyword;
    } else {
      names += ", " + k.keyword;
    }
  }
  flush();
  return out;
}

std::string Section(std::string_view name) {
  using quellon::PackageCall;
  if (name == "readme") return Readme();
  if (name == "man") return Man();
  if (name == "dict") return Dictionary();
  if (name == "r-race_test") return RFormals(PackageCall::RaceTest, 22, false);
  if (name == "r-race_test_many") return RFormals(PackageCall::RaceTest, 27, false);
  if (name == "r-read_trial_table") return RFormals(PackageCall::ReadTrialTable, 29, true);
  if (name == "r-plan_study") return RFormals(PackageCall::RaceTest, 23, false);
  if (name == "rd-race_test") return RFormals(PackageCall::RaceTest, 10, false);
  if (name == "rd-race_test_many") return RFormals(PackageCall::RaceTest, 15, false);
  if (name == "rd-read_trial_table") return RFormals(PackageCall::ReadTrialTable, 17, true);
  if (name == "rd-plan_study") return RFormals(PackageCall::RaceTest, 11, false);
  if (name == "rd-arguments-race_test") return RdArguments(PackageCall::RaceTest, false);
  if (name == "rd-arguments-read_trial_table")
    return RdArguments(PackageCall::ReadTrialTable, true);
  return {};
}

// The file with each of its sections made anew; `unknown` gets a section name the tool does
// not know, `found` whether there was any.
std::string Rewritten(const std::string& text, std::string& unknown, bool& found) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t begin = text.find("BEGIN options: ", pos);
    if (begin == std::string::npos) break;
    const std::size_t nameStart = begin + std::string_view("BEGIN options: ").size();
    const std::size_t nameEnd = text.find_first_of(" \n", nameStart);
    const std::string name = text.substr(nameStart, nameEnd - nameStart);
    const std::size_t bodyStart = text.find('\n', begin) + 1;
    const std::size_t endMark = text.find("END options", bodyStart);
    if (bodyStart == 0 || endMark == std::string::npos) break;
    const std::size_t bodyEnd = text.rfind('\n', endMark) + 1;
    const std::string wanted = Section(name);
    if (wanted.empty()) unknown = name;
    found = true;
    out += text.substr(pos, bodyStart - pos) + wanted;
    pos = bodyEnd;
  }
  return out + text.substr(pos);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "json") {
    std::fputs(quellon::OptionsJson().c_str(), stdout);
    return 0;
  }
  if (args.size() < 2 || (args[0] != "check" && args[0] != "write")) {
    std::fputs("usage: option_docs check|write FILE... | option_docs json\n", stderr);
    return 2;
  }
  int status = 0;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& file = args[k];
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    std::string unknown;
    bool found = false;
    const std::string wanted = Rewritten(text, unknown, found);
    if (!in || !found || !unknown.empty()) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(),
                   !in      ? "cannot be read"
                   : !found ? "no section between \"BEGIN options: NAME\" and \"END options\""
                            : ("no section named " + unknown).c_str());
      status = 1;
      continue;
    }
    if (wanted == text) continue;
    if (args[0] == "check") {
      std::fprintf(stderr,
                   "%s: an options section differs from the option table; run "
                   "build/option_docs write %s\n",
                   file.c_str(), file.c_str());
      status = 1;
    } else {
      std::ofstream(file, std::ios::binary) << wanted;
    }
  }
  return status;
}
