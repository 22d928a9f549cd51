// SPDX-License-Identifier: GPL-3.0-or-later
// The state file's text decoded and encoded, and its reading from a real folder.
#include "app/console_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/system/io_failure.h"
#include "platform/system/state_store.h"
#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

// Tests the state file as text in memory, the choice of COM ports between command line and kept
// state, and real files under a temporary folder. The text tests encode what they decoded and
// compare it with the input, so field order and escaping are pinned as well as values. The file
// tests first write a state through the platform's state store, then change the file, its folder
// or the folder asked for, and check that nothing is loaded and what the one warning line says.
// The last group runs a single test body over a table of ownership and permission changes.
const char* const kFile =
    "pr2250rc state 1\n"
    "folder /home/op/radio\\x0Anew\n"
    "panel 14235670 200 4 1 2 0\n"
    "scan-mode RTTY\n"
    "scan-mode HF FAX\n"
    "dwell-time 15\n"
    "audio-device hw:1 , left\n";

TEST(ConsoleStateTest, DecodesEveryFieldAndEncodesTheSameText) {
  ConsoleState state;
  ASSERT_EQ(DecodeConsoleState(kFile, &state), "");
  // The C++ literal doubles the backslash, so the text holds the four characters \x0A, which
  // decode to one newline byte. That is how a path with a newline still fits on one field line.
  EXPECT_EQ(state.folder, "/home/op/radio\nnew");
  EXPECT_EQ(state.panel, (PanelData{14'235'670, 200, 4, 1, 2, 0}));
  // A value runs to the end of its line, so the blank inside HF FAX does not split it, and the
  // repeated tag keeps the order of the file.
  EXPECT_EQ(state.scanModes, (std::vector<std::string>{"RTTY", "HF FAX"}));
  EXPECT_EQ(state.dwellTime, 15);
  EXPECT_EQ(state.otherFields.size(), 1u);
  EXPECT_EQ(EncodeConsoleState(state), kFile) << "an unknown field is written back";
}

TEST(ConsoleStateTest, KeepsTheListeningScansSettingsAndLockouts) {
  const char* const text =
      "pr2250rc state 1\n"
      "folder /a\n"
      "audio-stop 0\n"
      "audio-margin 9\n"
      "audio-hang 15\n"
      "audio-max-hold 0\n"
      "scan-lockout 9500000 AM\n"
      "scan-lockout 0 HF FAX\n";
  ConsoleState state;
  ASSERT_EQ(DecodeConsoleState(text, &state), "");
  // An empty optional does not equal false, so this also proves that the field was read. The same
  // holds for the 0 expected of maxHoldSeconds.
  EXPECT_EQ(state.stopOnSignal, false);
  EXPECT_EQ(state.marginDb, 9);
  EXPECT_EQ(state.hangSeconds, 15);
  EXPECT_EQ(state.maxHoldSeconds, 0);
  // A lockout splits at its first blank only: "0 HF FAX" gives frequency 0 and mode "HF FAX".
  EXPECT_EQ(state.lockouts,
            (std::vector<std::pair<int32_t, std::string>>{{9'500'000, "AM"}, {0, "HF FAX"}}));
  EXPECT_TRUE(state.otherFields.empty());
  EXPECT_EQ(EncodeConsoleState(state), text);
}

// A field that is absent stays empty rather than taking a default, so the caller can tell "never
// kept" from a kept value.
TEST(ConsoleStateTest, OnlyTheHeaderAndTheFolderAreNeeded) {
  ConsoleState state;
  ASSERT_EQ(DecodeConsoleState("pr2250rc state 1\nfolder /a\n", &state), "");
  EXPECT_FALSE(state.panel);
  EXPECT_FALSE(state.dwellTime);
  EXPECT_TRUE(state.scanModes.empty());
}

TEST(ConsoleStateTest, RefusesDamagedOrForeignText) {
  const std::string head = "pr2250rc state 1\nfolder /a\n";
  // Range cases sit just outside the limits, such as 0 and 16 for a dwell time of 1 to 15. The 7F
  // literal is split in two because a hex escape would otherwise take the following E as one more
  // digit.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "not a complete state file"},
      {head.substr(0, head.size() - 1), "not a complete state file"},
      {"pr2250rc state 2\nfolder /a\n", "not a state file of this version"},
      {"\x7F"
       "ELF\n",
       "not a state file of this version"},
      {"pr2250rc state 1\n", "no folder"},
      {head + "panel\n", "line 3: not a field"},
      {head + " panel 1\n", "line 3: not a field"},
      {head + "panel 1 2 3 4 5\n", "line 3: bad panel"},
      {head + "panel 1 2 3 4 5 6 7\n", "line 3: bad panel"},
      {head + "panel 30000000 0 0 0 0 0\n", "line 3: bad panel"},
      {head + "panel -10 0 0 0 0 0\n", "line 3: bad panel"},
      {head + "panel 1000 256 0 0 0 0\n", "line 3: bad panel"},
      {head + "panel 1000 0 6 0 0 0\n", "line 3: bad panel"},
      {head + "panel 1000 0 0 6 0 0\n", "line 3: bad panel"},
      {head + "panel 1000 0 0 0 4 0\n", "line 3: bad panel"},
      {head + "panel 1000 0 0 0 0 65536\n", "line 3: bad panel"},
      {head + "panel 1000  0 0 0 0 0\n", "line 3: bad panel"},
      {head + "dwell-time 0\n", "line 3: bad dwell-time"},
      {head + "dwell-time 16\n", "line 3: bad dwell-time"},
      {head + "dwell-time 5s\n", "line 3: bad dwell-time"},
      {head + "scan-mode \n", "line 3: bad scan-mode"},
      {head + "audio-stop 2\n", "line 3: bad audio-stop"},
      {head + "audio-margin 0\n", "line 3: bad audio-margin"},
      {head + "audio-margin 16\n", "line 3: bad audio-margin"},
      {head + "audio-hang 0\n", "line 3: bad audio-hang"},
      {head + "audio-max-hold 100\n", "line 3: bad audio-max-hold"},
      {head + "audio-max-hold -1\n", "line 3: bad audio-max-hold"},
      {head + "scan-lockout 1000\n", "line 3: bad scan-lockout"},
      {head + "scan-lockout 1000 \n", "line 3: bad scan-lockout"},
      {head + "scan-lockout -5 AM\n", "line 3: bad scan-lockout"},
      {head + "scan-lockout 40000000 AM\n", "line 3: bad scan-lockout"},
      {head + "scan-mode A\tB\n", "line 3: not a field"},
      {"pr2250rc state 1\nfolder /a\\x4\n", "line 2: bad folder"},
      {head + "com1 \n", "line 3: bad com1"},
      {head + "com2 /dev/x\\x00y\n", "line 3: bad com2"},
      {head + "com3 /dev/\\q\n", "line 3: bad com3"},
      {"pr2250rc state 1\nfolder /a\\y41\n", "line 2: bad folder"},
  };
  for (const auto& c : cases) {
    // Each case gets a new state, so whatever a refused text left behind cannot reach the next
    // case.
    ConsoleState state;
    EXPECT_EQ(DecodeConsoleState(c.text, &state), c.why) << c.text;
  }
}

TEST(ConsoleStateTest, KeepsTheDevicesTheCommandLineGaveTheComPorts) {
  const char* const text =
      "pr2250rc state 1\n"
      "folder /a\n"
      "com1 /dev/ttyUSB0\n"
      "com4 /dev/serial/by-id/usb-FTDI odd\\x0Aname\n"
      "com5 /dev/x\n";
  ConsoleState state;
  ASSERT_EQ(DecodeConsoleState(text, &state), "");
  // Tags count from 1 and the array from 0: com1 is entry 0 and com4 is entry 3.
  EXPECT_EQ(state.comPorts[0], "/dev/ttyUSB0");
  EXPECT_FALSE(state.comPorts[1]);
  EXPECT_FALSE(state.comPorts[2]);
  EXPECT_EQ(state.comPorts[3], "/dev/serial/by-id/usb-FTDI odd\nname");
  ASSERT_EQ(state.otherFields.size(), 1u) << "com5 is no COM port of this console";
  EXPECT_EQ(EncodeConsoleState(state), text);
}

// A path given now replaces the kept one and is kept; a kept one not named is used and
// kept again; without either, the default, and nothing kept.
TEST(ConsoleStateTest, ThePortsOfARunComeFromTheCommandLineThenTheKeptState) {
  ComPortMap commandLine = defaultComPorts();
  // Entry 2 is COM3, both named now and kept below, so the two sources compete: /dev/ttyACM0 must
  // win over the kept /dev/ttyUSB0. COM1 is only kept, COM2 and COM4 are neither.
  commandLine[2] = "/dev/ttyACM0";
  const std::array<bool, 4> named{false, false, true, false};
  ConsoleState kept;
  kept.comPorts[0] = "/dev/ttyUSB1";
  kept.comPorts[2] = "/dev/ttyUSB0";
  EXPECT_EQ(ComPortsToUse(commandLine, named, &kept),
            (ComPortMap{"/dev/ttyUSB1", "/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS3"}));
  EXPECT_EQ(ComPortsToKeep(commandLine, named, &kept),
            (std::array<std::optional<std::string>, 4>{"/dev/ttyUSB1", std::nullopt, "/dev/ttyACM0",
                                                       std::nullopt}));
  EXPECT_EQ(ComPortsToUse(commandLine, named, nullptr), commandLine) << "nothing kept";
  // The unnamed entries of commandLine hold defaults, and these must not be kept as if the user
  // had given them.
  EXPECT_EQ(ComPortsToKeep(commandLine, named, nullptr),
            (std::array<std::optional<std::string>, 4>{std::nullopt, std::nullopt, "/dev/ttyACM0",
                                                       std::nullopt}));
}

TEST(ConsoleStateTest, EachDataFolderHasAFileOfItsOwn) {
  // The name must depend on nothing but its two arguments, or a state written under one name would
  // not be found again.
  EXPECT_EQ(ConsoleStatePath("/s", "/a"), ConsoleStatePath("/s", "/a"));
  EXPECT_NE(ConsoleStatePath("/s", "/a"), ConsoleStatePath("/s", "/b"));
  EXPECT_TRUE(ConsoleStatePath("/s", "/a").starts_with("/s/"));
  EXPECT_TRUE(ConsoleStatePath("/s", "/a").ends_with(".state"));
}

// Gives each test its own temporary folder and a state path two folders below it. Neither folder
// exists at the start, so the first write has to make both.
class ConsoleStateFileTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.path() + "/state/pr2250rc/x.state"; }
  // ASSERT_TRUE returns only from this helper: a failed write marks the test as failed, but the
  // calling test runs on.
  void put(const std::string& text) const {
    ASSERT_TRUE(platform::writeStateFile(path(), text).ok());
  }
  platform::TempDir dir;
  std::string warning;
};

TEST_F(ConsoleStateFileTest, NoFileIsAFirstRunWithoutAWord) {
  EXPECT_FALSE(LoadConsoleState(path(), "/a", &warning));
  EXPECT_EQ(warning, "");
}

TEST_F(ConsoleStateFileTest, AWrittenStateIsReadBackForItsFolderOnly) {
  ConsoleState state;
  state.folder = "/a";
  state.dwellTime = 4;
  put(EncodeConsoleState(state));
  const std::optional<ConsoleState> back = LoadConsoleState(path(), "/a", &warning);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dwellTime, 4);
  // Checked before the next load, which fills the same string.
  EXPECT_EQ(warning, "");
  // The file is the same and still valid. Only the folder recorded inside it differs from the one
  // asked for, and that alone refuses it.
  EXPECT_FALSE(LoadConsoleState(path(), "/b", &warning));
  EXPECT_EQ(warning,
            path() + ": the last run's state is ignored (kept for another data directory)");
}

TEST_F(ConsoleStateFileTest, DamagedTooLongOrNotAFileIsIgnoredWithOneLine) {
  put("pr2250rc state 1\nfolder /a\ndwell-time 99\n");
  EXPECT_FALSE(LoadConsoleState(path(), "/a", &warning));
  EXPECT_EQ(warning, path() + ": the last run's state is ignored (line 3: bad dwell-time)");
  // One byte over the limit, 65537 in all. The text has no valid header either, so the expected
  // reason shows that size is judged before content.
  put(std::string(kMaxConsoleStateBytes + 1, 'x'));
  EXPECT_FALSE(LoadConsoleState(path(), "/a", &warning));
  EXPECT_EQ(warning, path() + ": the last run's state is ignored (File too large)");
  // mkfifo fails on a name that exists, so the regular file has to go first.
  std::remove(path().c_str());
  // A plain open of a fifo for reading waits for a writer, and here none ever comes, so a load
  // that blocked would hang the test.
  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  EXPECT_FALSE(LoadConsoleState(path(), "/a", &warning)) << "a fifo neither blocks nor counts";
  EXPECT_EQ(warning, path() + ": the last run's state is ignored (Invalid argument)");
}

TEST_F(ConsoleStateFileTest, WritingReplacesTheFileWholeAndLeavesNothingBeside) {
  put("one\n");
  put("two\n");
  std::string text;
  ASSERT_TRUE(platform::readStateFile(path(), 100, &text).ok());
  EXPECT_EQ(text, "two\n");
  EXPECT_FALSE(std::filesystem::exists(path() + ".new"));
  // The mask drops the set-id and sticky bits, leaving the nine permission bits to compare with
  // 0700: the folder the write made is open to its owner alone.
  EXPECT_EQ(
      std::filesystem::status(dir.path() + "/state").permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_all);
}

TEST_F(ConsoleStateFileTest, AFolderThatCannotBeMadeIsAFailureNotAnEnd) {
  // An entry named "state" that is no folder takes the place where the write needs one, hence
  // ENOTDIR.
  dir.write("state", {});
  EXPECT_EQ(platform::writeStateFile(path(), "x\n").code, ENOTDIR);
}

struct PlantedStateCase {
  const char* name;
  // Set where the change gives something to another user, which takes root's rights.
  bool needsRoot;
  // Changes the folder or the file of a kept state the way a neighbour could have.
  bool (*plant)(const std::string& folder, const std::string& file);
  // Expected twice: as the reason in the load's warning and as the code of a refused write.
  int code;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PlantedStateCase& c, std::ostream* out) { *out << c.name; }

// Each function returns whether its change worked, so a set-up that failed stops the test instead
// of passing for an accepted state.
const PlantedStateCase kPlantedStates[] = {
    {"folder writable by others", false,
     [](const std::string& folder, const std::string&) {
       return ::chmod(folder.c_str(), 0777) == 0;
     },
     platform::kUntrustedFolder},
    {"sticky folder writable by others", false,
     [](const std::string& folder, const std::string&) {
       // The sticky bit stops others from removing files they do not own, but they can still add
       // names, so the folder is refused all the same.
       return ::chmod(folder.c_str(), 01777) == 0;
     },
     platform::kUntrustedFolder},
    {"folder writable by the group", false,
     [](const std::string& folder, const std::string&) {
       return ::chmod(folder.c_str(), 0770) == 0;
     },
     platform::kUntrustedFolder},
    {"file writable by others", false,
     [](const std::string&, const std::string& file) { return ::chmod(file.c_str(), 0606) == 0; },
     platform::kUntrustedFile},
    {"file writable by the group", false,
     [](const std::string&, const std::string& file) { return ::chmod(file.c_str(), 0620) == 0; },
     platform::kUntrustedFile},
    {"another user's folder", true,
     [](const std::string& folder, const std::string&) {
       return ::chown(folder.c_str(), 65534, 65534) == 0;
     },
     platform::kUntrustedFolder},
    {"another user's file", true,
     [](const std::string&, const std::string& file) {
       return ::chown(file.c_str(), 65534, 65534) == 0;
     },
     platform::kUntrustedFile},
    {"another user's link as the folder", true,
     [](const std::string& folder, const std::string&) {
       // The real folder moves aside and a link takes its name, so the path still leads to the
       // kept file.
       std::filesystem::rename(folder, folder + ".real");
       std::filesystem::create_directory_symlink(folder + ".real", folder);
       // lchown changes the link itself, where chown would follow it. The folder behind it keeps
       // its owner, so the link alone causes the refusal.
       return ::lchown(folder.c_str(), 65534, 65534) == 0;
     },
     platform::kUntrustedFolder},
};

class PlantedStateTest : public ::testing::TestWithParam<PlantedStateCase> {};

// Given a kept state that another user could have planted or may still change (its folder
// or the file another user's or writable by group or others), should ignore it with one
// line and write no state there.
TEST_P(PlantedStateTest, IsIgnoredWithOneLineAndNeverWritten) {
  const PlantedStateCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
  platform::TempDir dir;
  const std::string folder = dir.path() + "/pr2250rc";
  const std::string path = folder + "/x.state";
  ConsoleState state;
  // The same folder as the load below asks for, so a mismatch cannot be what refuses the state.
  state.folder = "/a";
  state.dwellTime = 4;
  const std::string kept = EncodeConsoleState(state);
  ASSERT_TRUE(platform::writeStateFile(path, kept).ok());
  ASSERT_TRUE(c.plant(folder, path));

  std::string warning;
  EXPECT_FALSE(LoadConsoleState(path, "/a", &warning));
  EXPECT_EQ(warning,
            path + ": the last run's state is ignored (" + platform::describeIoCode(c.code) + ")");
  // The new text names folder /b, so a write that got through would show in the comparison below.
  EXPECT_EQ(platform::writeStateFile(path, "pr2250rc state 1\nfolder /b\n").code, c.code);
  // Read with a plain stream, because the state store would refuse this file.
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

INSTANTIATE_TEST_SUITE_P(Neighbours, PlantedStateTest, ::testing::ValuesIn(kPlantedStates));

}  // namespace
}  // namespace pr2250
