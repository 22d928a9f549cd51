// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing arguments against a table of options.
#include "platform/system/command_line.h"

#include <array>
#include <cstdio>

#include "platform/system/translation.h"

namespace platform {
namespace {

// Sorts arguments into options and operands in one pass from left to right, and words the errors.
// parseArguments looks each option up with find, takes its value from behind '=' or from the next
// argument, and stops at the first fault, leaving what it gathered before that in the result. Help
// and version set a flag and are also listed like other options; acting on them is left to the
// caller.
constexpr std::array<OptionSpec, 2> kStandardOptions{{
    {kHelpOption, 'h', "--help", OptionValue::kNone, ""},
    {kVersionOption, 'V', "--version", OptionValue::kNone, ""},
}};

std::string formatted(const char* format, std::string_view a, std::string_view b = {},
                      std::string_view c = {}) {
  // The views need not end in a null, which %s requires, hence the copies. A format may use at
  // most three %s, filled in the order a, b, c.
  const std::string sa(a), sb(b), sc(c);
  const int size = std::snprintf(nullptr, 0, format, sa.c_str(), sb.c_str(), sc.c_str());
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  // The extra byte lets snprintf put its terminator on the string's own final null; without it the
  // last character would be cut off.
  std::snprintf(out.data(), out.size() + 1, format, sa.c_str(), sb.c_str(), sc.c_str());
  return out;
}

bool looksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

const OptionSpec* find(std::span<const OptionSpec> options, std::string_view name) {
  const auto matches = [name](const OptionSpec& o) {
    // Two characters such as -C are compared by letter, all else by the whole long name, so -Cd is
    // unknown rather than -C with the value d.
    return name.size() == 2 && name[0] == '-' && name[1] != '-'
               ? o.shortName != 0 && name[1] == o.shortName
               : !o.longName.empty() && name == o.longName;
  };
  // Searched first, so a program's own option named -h or --version would never be reached.
  for (const OptionSpec& o : kStandardOptions)
    if (matches(o)) return &o;
  for (const OptionSpec& o : options)
    if (matches(o)) return &o;
  return nullptr;
}

}  // namespace

ParsedArguments parseArguments(std::span<const OptionSpec> options,
                               std::span<const std::string> arguments) {
  ParsedArguments result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      result.operands.insert(result.operands.end(), arguments.begin() + i + 1, arguments.end());
      break;
    }
    if (!looksLikeOption(argument)) {
      result.operands.emplace_back(argument);
      continue;
    }
    // Only a name with two dashes is split, at its first '=': --directory=d=e gives the value d=e,
    // while -C=d is looked up whole and is unknown.
    const size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const OptionSpec* option = find(options, name);
    if (option == nullptr) {
      result.error = formatted(translated("unknown option '%s'"), argument);
      break;
    }
    GivenOption given{option->id, std::string(name), std::nullopt};
    if (equals != std::string_view::npos) {
      if (option->value == OptionValue::kNone) {
        result.error = formatted(translated("option '%s' takes no value"), name);
        break;
      }
      given.value = std::string(argument.substr(equals + 1));
    } else if (option->value != OptionValue::kNone && i + 1 < arguments.size() &&
               !looksLikeOption(arguments[i + 1])) {
      // Stepping i past the value keeps the loop from reading it again as an operand.
      given.value = arguments[++i];
    }
    // A missing value and an empty one fail alike here; an optional value may stay empty, as in
    // --init=.
    if (option->value == OptionValue::kRequired && given.value.value_or("").empty()) {
      result.error = formatted(translated("option '%s' needs %s"), name,
                               translatedIn(kOptionValueContext, option->valueName));
      break;
    }
    if (option->id == kHelpOption) result.help = true;
    if (option->id == kVersionOption) result.version = true;
    result.options.push_back(std::move(given));
  }
  return result;
}

ParsedArguments parseArguments(std::span<const OptionSpec> options, int argc,
                               const char* const argv[]) {
  // With argc 0 there is no program name to skip, and the range is empty.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return parseArguments(options, arguments);
}

std::string usageErrorText(std::string_view program, std::string_view error) {
  return std::string(program) + ": " + std::string(error) + "\n" +
         formatted(translated("Try '%s --help' for more information.\n"), program);
}

std::string unexpectedArgument(std::string_view argument) {
  return formatted(translated("unexpected argument '%s'"), argument);
}

std::string optionNeeds(std::string_view option, const char* what, std::string_view given) {
  return formatted(translated("option '%s' needs %s, not '%s'"), option,
                   translatedIn(kOptionValueContext, what), given);
}

}  // namespace platform
