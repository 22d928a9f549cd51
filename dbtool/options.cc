// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing pr2250rc-db's command line: the options with and without values, the ones
// each command allows, and the command's words.
#include "dbtool/options.h"

#include <optional>

namespace pr2250::dbtool {
namespace {

// Options that take a value, as --name VALUE or --name=VALUE.
bool takesValue(const std::string& name) {
  return name == "-C" || name == "--directory" || name == "--format" || name == "-o" ||
         name == "--output" || name == "--mode" || name == "--map" || name == "--find";
}

void setOption(Options& o, const std::string& name, const std::string& value) {
  if (name == "-C" || name == "--directory") {
    o.directory = value;
  } else if (name == "--format") {
    o.format = ParseFormat(value);
    if (!o.format) o.error = "unknown format \"" + value + "\" (csv, gqrx, chirp, sdrpp, eibi)";
  } else if (name == "-o" || name == "--output") {
    o.output = value;
  } else if (name == "--mode") {
    o.mode = value;
  } else if (name == "--find") {
    o.find = value;
    if (value.find_first_not_of(' ') == std::string::npos) o.error = "--find wants a text";
  } else if (name == "--map") {
    const size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
      o.error = "--map wants FROM=TO, not \"" + value + "\"";
    } else {
      o.import.map.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    }
  }
}

struct Flag {
  const char* name;
  bool& (*field)(Options&);
};
constexpr Flag kFlags[] = {
    {"--help", [](Options& o) -> bool& { return o.help; }},
    {"-h", [](Options& o) -> bool& { return o.help; }},
    {"--version", [](Options& o) -> bool& { return o.version; }},
    {"--scan", [](Options& o) -> bool& { return o.scanOnly; }},
    {"--replace", [](Options& o) -> bool& { return o.import.replace; }},
    {"--dry-run", [](Options& o) -> bool& { return o.import.dryRun; }},
    {"--skip-bad", [](Options& o) -> bool& { return o.import.skipBad; }},
    {"--force", [](Options& o) -> bool& { return o.force; }},
    {"--exact", [](Options& o) -> bool& { return o.import.exact; }},
};

// Sets the flag `name`; false when it is not a flag.
bool setFlag(Options& o, const std::string& name) {
  for (const Flag& flag : kFlags) {
    if (name == flag.name) return flag.field(o) = true;
  }
  return false;
}

// The options each command accepts besides -C.
bool allowed(const std::string& command, const std::string& name) {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kAllowed = {
      {"list", {"--mode", "--scan", "--find"}},
      {"check", {}},
      {"export", {"--format", "-o", "--output", "--force"}},
      {"import",
       {"--format", "--mode", "--map", "--replace", "--dry-run", "--skip-bad", "--exact"}},
      {"delete", {"--dry-run"}},
  };
  for (const auto& [c, names] : kAllowed) {
    if (c == command) return std::find(names.begin(), names.end(), name) != names.end();
  }
  return false;
}

// Splits "--name=value"; returns the name.
std::string optionName(const std::string& arg, std::optional<std::string>* value) {
  const size_t eq = arg.find('=');
  if (!arg.starts_with("--") || eq == std::string::npos) return arg;
  *value = arg.substr(eq + 1);
  return arg.substr(0, eq);
}

bool isOption(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-'; }

// The words that are not options or their values.
std::vector<std::string> words(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string> value;
    if (!isOption(args[i])) {
      out.push_back(args[i]);
    } else if (takesValue(optionName(args[i], &value)) && !value) {
      ++i;
    }
  }
  return out;
}

std::string checkWords(Options& o, const std::vector<std::string>& w) {
  if (o.command.empty()) return "no command given";
  if (o.command == "import") {
    if (w.size() != 2) return "import wants one FILE";
    o.file = w[1];
    o.import.defaultMode = o.mode;
    return {};
  }
  if (o.command == "delete") {
    if (w.size() < 2) return "delete wants one FREQUENCY or more";
    o.frequencies.assign(w.begin() + 1, w.end());
    return {};
  }
  if (o.command != "list" && o.command != "check" && o.command != "export") {
    return "unknown command \"" + o.command + "\"";
  }
  if (w.size() > 1) return "unexpected \"" + w[1] + "\"";
  return {};
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  const std::vector<std::string> w = words(args);
  if (!w.empty()) o.command = w.front();
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    if (!isOption(args[i])) continue;
    std::optional<std::string> value;
    const std::string name = optionName(args[i], &value);
    const bool general = name == "--help" || name == "-h" || name == "--version" || name == "-C" ||
                         name == "--directory";
    if (!setFlag(o, name) && !takesValue(name)) {
      o.error = "unknown option " + name;
    } else if (!general && !allowed(o.command, name)) {
      o.error = name + " does not go with \"" + o.command + "\"";
    } else if (takesValue(name)) {
      if (!value && i + 1 >= args.size()) {
        o.error = name + " wants a value";
      } else {
        setOption(o, name, value ? *value : args[++i]);
      }
    }
  }
  if (o.help || o.version) return o;
  if (o.error.empty()) o.error = checkWords(o, w);
  return o;
}

}  // namespace pr2250::dbtool
