// SPDX-License-Identifier: GPL-3.0-or-later
// The shared parser as a table: how options take values, what stays an operand, and the
// errors, which name the option.
#include "platform/system/command_line.h"

#include <gtest/gtest.h>

#include <array>

namespace platform {
namespace {

// Runs parseArguments over a table of argument lists and compares a one-line summary of each
// result, or its error text, with the expected words. Separate checks cover help and version given
// together and the text of usageErrorText. The expected messages are in English, so they match
// only while the translation calls return their text unchanged.
enum { kDir, kInit, kFlag };
constexpr std::array<OptionSpec, 3> kOptions{{
    {kDir, 'C', "--directory", OptionValue::kRequired, "a directory DIR"},
    {kInit, 0, "--init", OptionValue::kOptional, "a directory DIR"},
    {kFlag, 0, "--flag", OptionValue::kNone, nullptr},
}};

// The options given, as "name=value" or "name", then "|" and the operands.
std::string summary(const ParsedArguments& parsed) {
  std::string out;
  // A value that is given but empty still prints '=', which keeps --init= apart from --init.
  for (const GivenOption& o : parsed.options) out += o.name + (o.value ? "=" + *o.value : "") + " ";
  out += "|";
  for (const std::string& operand : parsed.operands) out += " " + operand;
  return out;
}

TEST(CommandLineParserTest, Table) {
  // Some rows differ by little: --directory takes a lone dash as its value, while -C before --flag
  // fails because the next argument looks like an option.
  const struct {
    std::vector<std::string> args;
    std::string parsed;  // summary(), or the error
  } cases[] = {
      {{}, "|"},
      {{"-C", "d", "x"}, "-C=d | x"},
      {{"--directory=d=e"}, "--directory=d=e |"},
      {{"--directory", "-"}, "--directory=- |"},
      {{"--init", "d", "x"}, "--init=d | x"},
      {{"--init", "--flag"}, "--init --flag |"},
      {{"--init=", "-"}, "--init= | -"},
      {{"x", "--flag", "--", "--init", "-C"}, "--flag | x --init -C"},
      {{"-h", "--version"}, "-h --version |"},
      {{"-C"}, "option '-C' needs a directory DIR"},
      {{"--directory="}, "option '--directory' needs a directory DIR"},
      {{"-C", "--flag"}, "option '-C' needs a directory DIR"},
      {{"--flag=1"}, "option '--flag' takes no value"},
      {{"--fla"}, "unknown option '--fla'"},
      {{"-Cd"}, "unknown option '-Cd'"},
      {{"-x", "--bogus"}, "unknown option '-x'"},
  };
  for (const auto& c : cases) {
    const ParsedArguments parsed = parseArguments(kOptions, c.args);
    // An error takes the place of the summary, so options gathered before a fault are not
    // compared.
    EXPECT_EQ(parsed.error.empty() ? summary(parsed) : parsed.error, c.parsed)
        << (c.args.empty() ? "" : c.args[0]);
  }
  // The summary shows names and values only, so the two flags need this check of their own.
  const ParsedArguments both = parseArguments(kOptions, std::vector<std::string>{"-V", "--help"});
  EXPECT_TRUE(both.help && both.version);
}

TEST(CommandLineParserTest, AWrongCommandLineIsTwoLines) {
  EXPECT_EQ(usageErrorText("pr2250rc-x", "unknown option '--y'"),
            "pr2250rc-x: unknown option '--y'\nTry 'pr2250rc-x --help' for more information.\n");
}

}  // namespace
}  // namespace platform
