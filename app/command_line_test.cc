// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line parsing, as a table of argument lists and what they give.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pr2250 {
namespace {

// Runs argument lists through the real parseCommandLine(), shared parser included, and compares
// the fields of the result. parse() supplies the program name, so the tables hold just what a user
// would type after it. Error texts are compared whole and in English, which ties these tests to
// the wording in the shared parser as well as to that in the console's own code.
CommandLine parse(std::vector<const char*> args) {
  // `args` is a copy, so the insertion leaves the table row as it was, and the row can still label
  // a failure.
  args.insert(args.begin(), "pr2250rc");
  // The vector has no closing null pointer as a real argv does, so the parser has to go by the
  // count.
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

// With no arguments no port counts as named, which is what lets kept paths take the place of the
// defaults later.
TEST(CommandLine, NoArgumentsGiveTheDefaults) {
  const CommandLine c = parse({});
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.comPorts, defaultComPorts());
  EXPECT_EQ(c.comOverridden, (std::array<bool, 4>{}));
  EXPECT_FALSE(c.help || c.version);
}

// The rows cover both spellings, a value that itself contains "=", and a repeated option. The
// value is split off at the first "=", so the path in the second row keeps its own "=1". In the
// last row --com4 is given twice and /dev/pts/4 wins. Ports not named must show their default
// device.
TEST(CommandLine, ComPortOverrides) {
  const struct {
    std::vector<const char*> args;
    ComPortMap ports;
  } cases[] = {
      {{"--com3", "/dev/ttyUSB0"}, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyS3"}},
      {{"--com1=/dev/serial/by-id/usb-FTDI_A=1"},
       {"/dev/serial/by-id/usb-FTDI_A=1", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}},
      {{"--com4", "/dev/pts/3", "--com2=/dev/ttyACM0", "--com4", "/dev/pts/4"},
       {"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyS2", "/dev/pts/4"}},
  };
  for (const auto& c : cases) {
    const CommandLine result = parse(c.args);
    EXPECT_EQ(result.error, "") << c.args[0];
    EXPECT_EQ(result.comPorts, c.ports) << c.args[0];
  }
  // COM2 has index 1, and the two entries left out of the initialiser are false.
  EXPECT_EQ(parse({"--com2", "/dev/x"}).comOverridden, (std::array<bool, 4>{false, true}));
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  EXPECT_TRUE(parse({"-V"}).version);
  // Neither option stops the reading: --help is still seen after --version, and the port option
  // before them causes no error.
  const CommandLine both = parse({"--com1", "/dev/x", "--version", "--help"});
  EXPECT_TRUE(both.help && both.version && both.error.empty());
}

TEST(CommandLine, NoRestore) {
  EXPECT_FALSE(parse({}).noRestore);
  // The -C after it shows that the option does not take the next word as its value.
  EXPECT_TRUE(parse({"--no-restore", "-C", "d"}).noRestore);
  EXPECT_EQ(parse({"--no-restore=1"}).error, "option '--no-restore' takes no value");
}

// Rows ending in "not '...'" were refused by apply() after the value was read; the --com and -C
// rows fail in the shared parser before that. A following option is not taken as a required value,
// so "--com2 --help" lacks its path. After "--" even "--help" is an operand. The size of twenty
// nines checks that a number too large for 64 bits is refused and does not wrap round.
TEST(CommandLine, Errors) {
  const struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--com5", "/dev/x"}, "unknown option '--com5'"},
      {{"--helpme"}, "unknown option '--helpme'"},
      {{"/dev/ttyUSB0"}, "unexpected argument '/dev/ttyUSB0'"},
      {{"--com1"}, "option '--com1' needs a device PATH"},
      {{"--com3="}, "option '--com3' needs a device PATH"},
      {{"--com2", "--help"}, "option '--com2' needs a device PATH"},
      {{"--version=2"}, "option '--version' takes no value"},
      {{"-V=2"}, "unknown option '-V=2'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--com1", "/dev/a", "extra"}, "unexpected argument 'extra'"},
      {{"-C"}, "option '-C' needs a directory DIR"},
      {{"-C", "--init"}, "option '-C' needs a directory DIR"},
      {{"-Cdemo"}, "unknown option '-Cdemo'"},
      {{"--init", "a", "b"}, "unexpected argument 'b'"},
      {{"--demo"}, "option '--demo' goes with '--init'"},
      {{"-C", "a", "--demo"}, "option '--demo' goes with '--init'"},
      {{"--init", "--demo=yes"}, "option '--demo' takes no value"},
      {{"--record"}, "option '--record' goes with '--audio'"},
      {{"--record=rec", "-C", "d"}, "option '--record' goes with '--audio'"},
      {{"--audio", "--record-limit=10"}, "option '--record-limit' goes with '--record'"},
      {{"--audio", "--record", "--record-limit"}, "option '--record-limit' needs a size in MB"},
      {{"--audio", "--record", "--record-limit=0"},
       "option '--record-limit' needs a size in MB, not '0'"},
      {{"--audio", "--record", "--record-limit=1.5"},
       "option '--record-limit' needs a size in MB, not '1.5'"},
      {{"--audio", "--record", "--record-limit=99999999999999999999"},
       "option '--record-limit' needs a size in MB, not '99999999999999999999'"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

// An absent directory and an empty one are different results here: without --record the optional
// is unset, and with a bare --record it holds an empty text. The row with --record ahead of
// --audio shows that the order does not matter.
TEST(CommandLine, Record) {
  const struct {
    std::vector<const char*> args;
    std::optional<std::string> directory;
    int64_t limitMb;
  } cases[] = {
      {{"--audio"}, std::nullopt, 2048},
      {{"--audio", "--record"}, "", 2048},
      {{"--record=/srv/heard", "--audio=hw:1"}, "/srv/heard", 2048},
      {{"--audio", "--record", "--record-limit=500"}, "", 500},
      {{"--audio", "--record", "--record-limit", "1"}, "", 1},
  };
  for (const auto& c : cases) {
    const CommandLine result = parse(c.args);
    EXPECT_EQ(result.error, "") << c.args[1];
    EXPECT_EQ(result.recordDirectory, c.directory) << c.args[1];
    EXPECT_EQ(result.recordLimitMb, c.limitMb) << c.args[1];
  }
}

// --init leaves dataDirectory at "." whatever folder it names, since the two fields are
// independent. Its value may be the next word, but an option there is not taken, so "--init --com1
// /dev/x" makes the current directory. Of two -C options the second wins.
TEST(CommandLine, DataDirectoryAndInit) {
  const struct {
    std::vector<const char*> args;
    std::string directory;
    std::optional<std::string> init;
    // The initialiser lets rows without --demo leave this out.
    bool demo = false;
  } cases[] = {
      {{}, ".", std::nullopt},
      {{"-C", "/srv/radio"}, "/srv/radio", std::nullopt},
      {{"--directory=/srv/radio"}, "/srv/radio", std::nullopt},
      {{"--directory", "/srv/radio"}, "/srv/radio", std::nullopt},
      {{"--init"}, ".", "."},
      {{"--init", "demo"}, ".", "demo"},
      {{"--init=demo"}, ".", "demo"},
      {{"--init", "--com1", "/dev/x"}, ".", "."},
      {{"-C", "a", "-C", "b"}, "b", std::nullopt},
      {{"--init", "--demo"}, ".", ".", true},
      {{"--demo", "--init=demo"}, ".", "demo", true},
      {{"--init", "demo", "--demo"}, ".", "demo", true},
  };
  for (const auto& c : cases) {
    const CommandLine result = parse(c.args);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.dataDirectory, c.directory);
    EXPECT_EQ(result.initDirectory, c.init);
    EXPECT_EQ(result.demo, c.demo);
  }
}

// Zero and 65536 are the values just outside the port range. Refused rows expect no address at
// all, even for "host:", where the host had been read before the port was found missing.
TEST(CommandLine, RigctldAddress) {
  const struct {
    std::vector<const char*> args;
    std::optional<ListenAddress> address;
    const char* error;
  } cases[] = {
      {{}, std::nullopt, ""},
      {{"--rigctld"}, ListenAddress{"127.0.0.1", 4532}, ""},
      {{"--rigctld=4533"}, ListenAddress{"127.0.0.1", 4533}, ""},
      {{"--rigctld", "4533"}, ListenAddress{"127.0.0.1", 4533}, ""},
      {{"--rigctld=0.0.0.0:4532"}, ListenAddress{"0.0.0.0", 4532}, ""},
      {{"--rigctld=localhost:7000"}, ListenAddress{"localhost", 7000}, ""},
      {{"--rigctld=[::1]:4532"}, ListenAddress{"::1", 4532}, ""},
      {{"--rigctld", "--com1", "/dev/x"}, ListenAddress{"127.0.0.1", 4532}, ""},
      {{"--rigctld=0"}, std::nullopt, "option '--rigctld' needs [HOST:]PORT, not '0'"},
      {{"--rigctld=65536"}, std::nullopt, "option '--rigctld' needs [HOST:]PORT, not '65536'"},
      {{"--rigctld=:4532"}, std::nullopt, "option '--rigctld' needs [HOST:]PORT, not ':4532'"},
      {{"--rigctld=host:"}, std::nullopt, "option '--rigctld' needs [HOST:]PORT, not 'host:'"},
      {{"--rigctld=[::1]"}, std::nullopt, "option '--rigctld' needs [HOST:]PORT, not '[::1]'"},
      {{"--rigctld=45x"}, std::nullopt, "option '--rigctld' needs [HOST:]PORT, not '45x'"},
  };
  for (const auto& c : cases) {
    const CommandLine result = parse(c.args);
    EXPECT_EQ(result.error, c.error);
    // The first row has no arguments, so the label must not index into an empty list.
    EXPECT_EQ(result.rigctld, c.address) << (c.args.empty() ? "" : c.args[0]);
  }
}

// The words are searched for exactly as written, spacing included, so rewording the usage text can
// mean changing this list.
TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = usageText();
  for (const char* word : {"--comN PATH", "--comN=PATH", "-C, --directory DIR", "--init [DIR]",
                           "--demo", "-h, --help", "-V, --version", "/dev/ttyUSB0"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace pr2250
