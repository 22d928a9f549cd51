// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's options as a table of command lines and what they give.
#include "sim/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/man_page_synopsis.h"

namespace pr2250::sim {
namespace {

// One row of the table: `args` leaves out the program name, which the test puts in front, and
// `name` becomes part of the test's name, so it must be unique and hold only letters and digits.
struct Case {
  const char* name;
  std::vector<const char*> args;
  SimCommandLine expected;
};

// The other fields stay at their defaults and are not compared, because the test stops after the
// error when one is expected.
SimCommandLine withError(const char* error) {
  SimCommandLine c;
  c.error = error;
  return c;
}

// The expected values are given by position, in the order link, device, log, address, help,
// version, error, so reordering SimCommandLine's fields breaks these rows. In
// "ValueAfterDoubleDash" the lone "-" is the log's value, "--" ends the options and "x" is left as
// an operand.
const Case kCases[] = {
    {"Nothing", {}, {}},
    {"AllValues",
     {"--link", "/tmp/line", "--address", "5", "--log=sim.log"},
     {"/tmp/line", "", "sim.log", 5, false, false, ""}},
    {"Device",
     {"--device=/dev/ttyUSB0", "--address=0"},
     {"", "/dev/ttyUSB0", "", 0, false, false, ""}},
    {"HelpAndVersion", {"--help", "--version"}, {"", "", "", 63, true, true, ""}},
    {"ShortHelpAndVersion", {"-h", "-V"}, {"", "", "", 63, true, true, ""}},
    {"ValueAfterDoubleDash", {"--log", "-", "--", "x"}, withError("unexpected argument 'x'")},
    {"OptionAsValue", {"--log", "--help"}, withError("option '--log' needs a FILE")},
    {"AddressTooHigh",
     {"--address", "64"},
     withError("option '--address' needs a receiver address 0 to 63, not '64'")},
    {"AddressNotANumber",
     {"--address=5x"},
     withError("option '--address' needs a receiver address 0 to 63, not '5x'")},
    {"MissingValue", {"--log"}, withError("option '--log' needs a FILE")},
    {"EmptyValue", {"--link="}, withError("option '--link' needs a PATH")},
    {"LinkWithDevice",
     {"--link", "a", "--device", "/dev/ttyS0"},
     withError("--link names the pseudo-terminal; it cannot go with --device")},
    {"UnknownOption", {"-x"}, withError("unknown option '-x'")},
    {"StrayArgument", {"extra"}, withError("unexpected argument 'extra'")},
    {"ValueOnAFlag", {"--help=yes"}, withError("option '--help' takes no value")},
};

class SimCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(SimCommandLineTest, Parses) {
  std::vector<const char*> argv{"pr2250rc-sim"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  const SimCommandLine got = parseSimCommandLine(static_cast<int>(argv.size()), argv.data());
  const SimCommandLine& want = GetParam().expected;
  EXPECT_EQ(got.error, want.error);
  // Only the wording of the error matters for a rejected command line, not what was filled in
  // before it.
  if (!want.error.empty()) return;
  EXPECT_EQ(got.link, want.link);
  EXPECT_EQ(got.device, want.device);
  EXPECT_EQ(got.log, want.log);
  EXPECT_EQ(got.address, want.address);
  EXPECT_EQ(got.help, want.help);
  EXPECT_EQ(got.version, want.version);
}

// Naming each case after its row makes a failure show up as, say,
// Table/SimCommandLineTest.Parses/AddressTooHigh instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Table, SimCommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimCommandLineManPageTest, TheSynopsisNamesEveryOption) {
  const std::string synopsis = platform::manPageSynopsis(PR2250RC_MAN_PAGE_SOURCE);
  // Stops here if no synopsis was found, so that the next check does not run on empty text.
  ASSERT_FALSE(synopsis.empty());
  // Comparing with an empty string, not just testing for emptiness, prints the missing options on
  // failure.
  EXPECT_EQ(platform::optionsMissingFrom(synopsis, simCommandLineOptions()), "");
}

}  // namespace
}  // namespace pr2250::sim
