// The documents made from the option table: the README's options table, the manual page's
// OPTIONS entries and the fuzzer's dictionary, each between markers in its file.
//   option_docs check FILE...   exit 1 (saying which) when a file's section is not the table's
//   option_docs write FILE...   rewrite the sections from the table
//   option_docs json            the table as JSON (as the page's module exports it)
// A file's kind goes by its name: README.md, *.1 (manual page), *.dict (fuzz dictionary).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

struct Markers {
  std::string begin, end;
  std::string (*make)();
};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

Markers MarkersOf(std::string_view file) {
  if (EndsWith(file, "README.md"))
    return {"<!-- BEGIN options: made from the option table (build/option_docs write) -->\n",
            "<!-- END options -->\n", Readme};
  if (EndsWith(file, ".1"))
    return {".\\\" BEGIN options: made from the option table (build/option_docs write)\n",
            ".\\\" END options\n", Man};
  return {"# BEGIN options: made from the option table (build/option_docs write)\n",
          "# END options\n", Dictionary};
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
    const Markers m = MarkersOf(file);
    const std::size_t begin = text.find(m.begin);
    const std::size_t end = text.find(m.end, begin == std::string::npos ? 0 : begin);
    if (!in || begin == std::string::npos || end == std::string::npos) {
      std::fprintf(stderr, "%s: no section between \"%s\" and \"%s\"\n", file.c_str(),
                   m.begin.substr(0, m.begin.size() - 1).c_str(),
                   m.end.substr(0, m.end.size() - 1).c_str());
      status = 1;
      continue;
    }
    const std::size_t from = begin + m.begin.size();
    const std::string wanted = m.make();
    if (text.compare(from, end - from, wanted) == 0) continue;
    if (args[0] == "check") {
      std::fprintf(stderr,
                   "%s: the options section differs from the option table; run "
                   "build/option_docs write %s\n",
                   file.c_str(), file.c_str());
      status = 1;
    } else {
      std::ofstream(file, std::ios::binary) << text.substr(0, from) + wanted + text.substr(end);
    }
  }
  return status;
}
