// SPDX-License-Identifier: GPL-3.0-or-later
// The one command-line parser of every program: a table of options, each with a short
// or long name or both, taking no value, a required one or an optional one; -h/--help
// and -V/--version for all; errors that name the option, followed by a pointer to
// --help.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How an option takes its value. A required value is the next argument or follows '='
// (--log=FILE); an optional one only follows '=' or is a next argument that is not an
// option (--init DIR). A next argument that starts with '-' (but is not "-" alone) is
// never taken as a value: it needs the '=' form.
enum class OptionValue { kNone, kRequired, kOptional };

struct OptionSpec {
  int id;                     // the program's own name for the option; not negative
  char shortName;             // 'C' for -C, or 0
  std::string_view longName;  // "--directory", or empty
  OptionValue value;
  const char* valueName;  // what the value is, for errors ("a directory DIR")
};

// The context of the value names' translations: they are marked
// translatableIn("option value", "a directory DIR").
inline constexpr const char* kOptionValueContext = "option value";

// Every program's -h/--help and -V/--version, reported by these ids.
inline constexpr int kHelpOption = -1;
inline constexpr int kVersionOption = -2;

struct GivenOption {
  int id;
  std::string name;                  // as written, without a value: "-C", "--directory"
  std::optional<std::string> value;  // none for a flag and for an optional value not given
};

struct ParsedArguments {
  std::vector<GivenOption> options;   // in the order given
  std::vector<std::string> operands;  // the other arguments, in order; all after "--"
  bool help = false;
  bool version = false;
  std::string error;  // the first fault, naming the option; empty when none
};

// Parses the arguments after the program's name against `options`. Never prints.
ParsedArguments parseArguments(std::span<const OptionSpec> options,
                               std::span<const std::string> arguments);
ParsedArguments parseArguments(std::span<const OptionSpec> options, int argc,
                               const char* const argv[]);

// The two lines that report a wrong command line on the standard error:
// "PROGRAM: ERROR" and "Try 'PROGRAM --help' for more information.", in the operator's
// language. Such a command line ends the program with status 2.
std::string usageErrorText(std::string_view program, std::string_view error);

inline constexpr int kUsageErrorStatus = 2;

// The errors a program's own checks give, in the same words as the parser's.
std::string unexpectedArgument(std::string_view argument);
// `what` is marked as a value name.
std::string optionNeeds(std::string_view option, const char* what, std::string_view given);

}  // namespace platform
