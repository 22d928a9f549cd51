// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db's command line on the shared parser: the options, the ones each command
// allows, and the command's words.
#include "dbtool/options.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "heard/heard_db.h"
#include "platform/system/command_line.h"
#include "platform/system/translation.h"

namespace pr2250::dbtool {
namespace {

// These ids tie the tables to the code: kOptions gives them to the parser, kAllowed lists them by
// command and setOption switches on them. A new option needs an entry in each of the three.
enum Option {
  kDirectory,
  kFormat,
  kOutput,
  kMode,
  kMap,
  kFind,
  kScan,
  kReplace,
  kDryRun,
  kSkipBad,
  kForce,
  kExact,
  kSince,
  kUntil,
  kFrequency,
  kSummary,
  kPrune,
  kBefore
};

using platform::OptionValue;
using platform::translatableIn;
// The array's size has to follow the number of enumerators in Option. A 0 in the second place
// means there is no one-letter form, and an option without a value has nullptr where the others
// describe theirs.
constexpr std::array<platform::OptionSpec, 18> kOptions{{
    {kDirectory, 'C', "--directory", OptionValue::kRequired,
     translatableIn("option value", "a directory DIR")},
    {kFormat, 0, "--format", OptionValue::kRequired, translatableIn("option value", "a FORMAT")},
    {kOutput, 'o', "--output", OptionValue::kRequired, translatableIn("option value", "a FILE")},
    {kMode, 0, "--mode", OptionValue::kRequired, translatableIn("option value", "a mode NAME")},
    {kMap, 0, "--map", OptionValue::kRequired, translatableIn("option value", "FROM=TO")},
    {kFind, 0, "--find", OptionValue::kRequired, translatableIn("option value", "a TEXT")},
    {kScan, 0, "--scan", OptionValue::kNone, nullptr},
    {kReplace, 0, "--replace", OptionValue::kNone, nullptr},
    {kDryRun, 0, "--dry-run", OptionValue::kNone, nullptr},
    {kSkipBad, 0, "--skip-bad", OptionValue::kNone, nullptr},
    {kForce, 0, "--force", OptionValue::kNone, nullptr},
    {kExact, 0, "--exact", OptionValue::kNone, nullptr},
    {kSince, 0, "--since", OptionValue::kRequired, translatableIn("option value", "a UTC time")},
    {kUntil, 0, "--until", OptionValue::kRequired, translatableIn("option value", "a UTC time")},
    {kFrequency, 0, "--frequency", OptionValue::kRequired,
     translatableIn("option value", "a frequency KHZ")},
    {kSummary, 0, "--summary", OptionValue::kNone, nullptr},
    {kPrune, 0, "--prune", OptionValue::kNone, nullptr},
    {kBefore, 0, "--before", OptionValue::kRequired, translatableIn("option value", "a UTC time")},
}};

// The options each command accepts besides -C, --help and --version.
bool allowed(const std::string& command, int option) {
  // kDirectory is missing here because ParseOptions passes over it before asking, which lets -C go
  // with every command.
  static const std::pair<std::string_view, std::vector<int>> kAllowed[] = {
      {"list", {kMode, kScan, kFind}},
      {"check", {}},
      {"export", {kFormat, kOutput, kForce}},
      {"import", {kFormat, kMode, kMap, kReplace, kDryRun, kSkipBad, kExact}},
      {"delete", {kDryRun}},
      {"heard", {kFormat, kSince, kUntil, kFrequency, kSummary, kPrune, kBefore}},
  };
  for (const auto& [c, options] : kAllowed) {
    if (c == command) return std::find(options.begin(), options.end(), option) != options.end();
  }
  // An unknown command allows no option, so "foo --scan" is reported as an option that does not go
  // with "foo"; without the option, checkWords reports the unknown command itself.
  return false;
}

// The format must have exactly two %s, filled by a and then b, and its own text must stay under
// 256 bytes. The buffer is made large enough for that and then cut to the length snprintf returns,
// which leaves out the closing NUL.
std::string formatted(const char* format, const std::string& a, const std::string& b) {
  std::string out(a.size() + b.size() + 256, '\0');
  out.resize(
      static_cast<size_t>(std::snprintf(out.data(), out.size(), format, a.c_str(), b.c_str())));
  return out;
}

// Stores one option's value; the fault in it, or empty.
std::string setOption(Options& o, const platform::GivenOption& given) {
  // An option given without a value reads as empty here; the flags below never look at it.
  const std::string value = given.value.value_or("");
  switch (given.id) {
    case kDirectory:
      o.directory = value;
      break;
    case kFormat:
      // The same option has two sets of names, so o.command must be set before this runs. For
      // heard the name stays text in heardFormat; for the other commands ParseFormat turns it into
      // a Format.
      if (o.command == "heard") {
        o.heardFormat = value;
        if (value != "text" && value != "csv" && value != "json")
          return "unknown format \"" + value + "\" (text, csv, json)";
        break;
      }
      o.format = ParseFormat(value);
      if (!o.format) return "unknown format \"" + value + "\" (csv, gqrx, chirp, sdrpp, eibi)";
      break;
    case kOutput:
      o.output = value;
      break;
    case kMode:
      o.mode = value;
      break;
    case kFind:
      o.find = value;
      // Finds no character other than a space, which refuses an empty text as well as a blank one.
      if (value.find_first_not_of(' ') == std::string::npos)
        return platform::optionNeeds(given.name, translatableIn("option value", "a TEXT"), value);
      break;
    case kMap: {
      // Splits at the first '=', so "A=B=C" maps A to "B=C", while "=B", "A=" and "A" are refused.
      // Repeated --map options add up in the order given, unlike the single-valued options, where
      // the last one stands.
      const size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == value.size())
        return platform::optionNeeds(given.name, translatableIn("option value", "FROM=TO"), value);
      o.import.map.emplace_back(value.substr(0, eq), value.substr(eq + 1));
      break;
    }
    case kScan:
      o.scanOnly = true;
      break;
    case kReplace:
      o.import.replace = true;
      break;
    case kDryRun:
      o.import.dryRun = true;
      break;
    case kSkipBad:
      o.import.skipBad = true;
      break;
    case kForce:
      o.force = true;
      break;
    case kExact:
      o.import.exact = true;
      break;
    case kSince:
    case kUntil:
    case kBefore: {
      const std::optional<int64_t> utc = parseIsoUtc(value);
      if (!utc)
        return platform::optionNeeds(given.name, translatableIn("option value", "a UTC time"),
                                     value);
      (given.id == kSince ? o.since : given.id == kUntil ? o.until : o.before) = utc;
      break;
    }
    case kFrequency:
      o.frequency = value;
      break;
    case kSummary:
      o.summary = true;
      break;
    case kPrune:
      o.prune = true;
      break;
  }
  return {};
}

// Checks the words after the options are stored; w[0] is the command itself, so import with its
// one FILE has two words. Returns the fault, or empty.
std::string checkWords(Options& o, const std::vector<std::string>& w) {
  if (o.command.empty()) return "no command given";
  if (o.command == "import") {
    if (w.size() != 2) return "import wants one FILE";
    o.file = w[1];
    // Copied here rather than in setOption, since --mode also serves list, where it is a filter.
    o.import.defaultMode = o.mode;
    return {};
  }
  if (o.command == "delete") {
    if (w.size() < 2) return "delete wants one FREQUENCY or more";
    o.frequencies.assign(w.begin() + 1, w.end());
    return {};
  }
  if (o.command == "heard") {
    // Differs when just one of the two is given: --prune without --before is a fault, and so is
    // --before without --prune. Both or neither go on to the next check.
    if (o.prune != o.before.has_value()) return "heard: --prune wants --before UTC, and only it";
    if (o.prune && (o.summary || o.since || o.until || !o.frequency.empty()))
      return "heard: --prune takes only --before";
  }
  if (o.command != "list" && o.command != "check" && o.command != "export" &&
      o.command != "heard") {
    return "unknown command \"" + o.command + "\"";
  }
  if (w.size() > 1) return platform::unexpectedArgument(w[1]);
  return {};
}

}  // namespace

std::span<const platform::OptionSpec> CommandLineOptions() { return kOptions; }

// Works in passes, and the first fault ends it: the parser's own, then an option the command does
// not accept, then a bad value, then the words. "list --format nonsense" is therefore told that
// --format does not go with list, not that the format is unknown.
Options ParseOptions(const std::vector<std::string>& args) {
  const platform::ParsedArguments parsed = platform::parseArguments(kOptions, args);
  Options o;
  o.help = parsed.help;
  o.version = parsed.version;
  o.error = parsed.error;
  // Set ahead of the return below, so that a caller can see the command even when parsing failed,
  // and ahead of setOption, which reads it.
  if (!parsed.operands.empty()) o.command = parsed.operands.front();
  if (!o.error.empty()) return o;
  for (const platform::GivenOption& given : parsed.options) {
    if (given.id < 0 || given.id == kDirectory) continue;
    // Without a command there is nothing to check against; checkWords reports that later. With
    // help or version asked for, a misplaced option is let through.
    if (!o.command.empty() && !allowed(o.command, given.id) && !o.help && !o.version) {
      o.error = formatted(platform::translated("option '%s' does not go with \"%s\""), given.name,
                          o.command);
      return o;
    }
  }
  for (const platform::GivenOption& given : parsed.options) {
    if (given.id >= 0) o.error = setOption(o, given);
    if (!o.error.empty()) return o;
  }
  // Help and version need no command, so the words are not checked. A bad option value has already
  // been reported by now, even beside --help.
  if (o.help || o.version) return o;
  o.error = checkWords(o, parsed.operands);
  return o;
}

}  // namespace pr2250::dbtool
