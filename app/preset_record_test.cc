// SPDX-License-Identifier: GPL-3.0-or-later
// Plessey.SYS: the exact bytes, short and long files, the safe rewrite.
#include "app/preset_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "platform/system/faulty_data_dir.h"
#include "platform/system/io_failure.h"

namespace pr2250 {
namespace {

// Checks the record's byte layout in memory, then loading and saving it as real files in a
// temporary folder. The fixture writes and reads raw bytes itself, so what a test expects on disk
// does not depend on the code under test. Each test makes its folder on construction and removes
// it on destruction.
class PresetFileTest : public ::testing::Test {
 protected:
  PresetFileTest() {
    folder = std::filesystem::temp_directory_path() /
             ("presets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name of a parameterised test contains a slash, so the path can be two levels deep and
    // both must be made.
    std::filesystem::create_directories(folder);
  }
  ~PresetFileTest() override { std::filesystem::remove_all(folder); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as an empty vector.
  std::vector<uint8_t> read(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path folder;
};

// Written out by hand, so that a mistake made alike in encode and decode still shows. Low byte
// first: 63 is 3F, 1750 is 0x06D6 and so D6 06, 800 is 20 03, 1200 is B0 04; four fields of 4
// bytes and a port of 2 make 18.
const std::vector<uint8_t> kDefaultBytes = {0x3F, 0x00, 0x00, 0x00, 0xD6, 0x06, 0x00, 0x00, 0x20,
                                            0x03, 0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x02, 0x00};

TEST(PresetRecordTest, DefaultsEncodeToTheKnownBytesAndRoundTrip) {
  PresetRecord r;
  const auto bytes = r.encode();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), kDefaultBytes);
  PresetRecord changed;
  // Both changed values differ from the defaults `back` starts with, so only decoding can produce
  // them; -1 also checks that the sign survives the unsigned shifts.
  changed.ReceiverAddress = -1;
  changed.SerialPort = 0;
  PresetRecord back;
  back.decode(changed.encode());
  EXPECT_EQ(back.ReceiverAddress, -1);
  EXPECT_EQ(back.SerialPort, 0);
  EXPECT_EQ(back.OffsetCW, 800);
}

TEST_F(PresetFileTest, LoadFindsAnyCaseAndAcceptsALongerFile) {
  std::vector<uint8_t> bytes = kDefaultBytes;
  bytes[0] = 5;
  // Two bytes past the record make 20; the load reads 18 and still succeeds.
  bytes.push_back(0xEE);
  bytes.push_back(0xEE);
  write("PLESSEY.SYS", bytes);
  platform::RealDataDir dir(folder.string());
  PresetRecord r;
  EXPECT_TRUE(LoadPresets(dir, r));
  EXPECT_EQ(r.ReceiverAddress, 5);
  SavePresets(dir, r);
  EXPECT_EQ(read("PLESSEY.SYS").size(), 18u) << "rewritten under its own name, one record";
  EXPECT_FALSE(std::filesystem::exists(folder / "Plessey.SYS"));
}

TEST_F(PresetFileTest, MissingFileFailsKeepingTheDefaults) {
  platform::RealDataDir dir(folder.string());
  PresetRecord r;
  EXPECT_FALSE(LoadPresets(dir, r));
  EXPECT_EQ(r.encode(), PresetRecord{}.encode());
}

// A short Plessey.SYS: the bytes it holds land at their offsets in the record, over the
// defaults, as a read into the record did under DOS; the rest keeps the defaults.
struct ShortFileCase {
  const char* name;
  std::vector<uint8_t> file;
  PresetRecord expected;
};

void PrintTo(const ShortFileCase& c, std::ostream* out) { *out << c.name; }

// The CW and FSK offsets are no parameters because no short case changes them: the longest one
// carries their default bytes.
PresetRecord withDefaults(int32_t address, int32_t ssb, uint16_t port = 2) {
  PresetRecord r;
  r.ReceiverAddress = address;
  r.OffsetSSB = ssb;
  r.SerialPort = port;
  return r;
}

class ShortPresetFileTest : public PresetFileTest,
                            public ::testing::WithParamInterface<ShortFileCase> {};

// A failed load still changes the record, since LoadPresets decodes what it got before judging the
// length. With five bytes, 0x10 replaces only the low byte of 0x06D6, giving 0x0610.
TEST_P(ShortPresetFileTest, BytesReadLandWhereTheRecordHasThem) {
  write("Plessey.SYS", GetParam().file);
  platform::RealDataDir dir(folder.string());
  PresetRecord r;
  EXPECT_FALSE(LoadPresets(dir, r)) << "a short file is still a failed start";
  const PresetRecord& want = GetParam().expected;
  EXPECT_EQ(r.ReceiverAddress, want.ReceiverAddress);
  EXPECT_EQ(r.OffsetSSB, want.OffsetSSB);
  EXPECT_EQ(r.OffsetCW, want.OffsetCW);
  EXPECT_EQ(r.OffsetFSK, want.OffsetFSK);
  EXPECT_EQ(r.SerialPort, want.SerialPort);
}

// The default SSB offset 1750 is D6 06 00 00, the default port 02 00.
INSTANTIATE_TEST_SUITE_P(
    PresetFile, ShortPresetFileTest,
    ::testing::Values(
        ShortFileCase{"Empty", {}, withDefaults(63, 1750)},
        ShortFileCase{"OneByte", {0x05}, withDefaults(5, 1750)},
        ShortFileCase{"ThreeBytes", {0x01, 0x02, 0x03}, withDefaults(0x030201, 1750)},
        ShortFileCase{"FiveBytes", {0x07, 0, 0, 0, 0x10}, withDefaults(7, 0x0610)},
        ShortFileCase{"SixBytes", {0x07, 0, 0, 0, 0x34, 0x12}, withDefaults(7, 0x1234)},
        ShortFileCase{"SeventeenBytes",
                      {0x07, 0, 0, 0, 0x34, 0x12, 0, 0, 0x20, 0x03, 0, 0, 0xB0, 0x04, 0, 0, 0x01},
                      withDefaults(7, 0x1234, 1)}),
    [](const ::testing::TestParamInfo<ShortFileCase>& info) { return info.param.name; });

TEST_F(PresetFileTest, SaveCreatesAMissingFileWithTheDefaults) {
  platform::RealDataDir dir(folder.string());
  SavePresets(dir, PresetRecord{});
  EXPECT_EQ(read("Plessey.SYS"), kDefaultBytes);
}

TEST_F(PresetFileTest, SaveFailureIsARunTimeIoError) {
  platform::RealDataDir dir((folder / "missing-folder").string());
  struct Raised {
    platform::IoFailure failure;
  };
  // Throwing brings control back to the test and keeps SavePresets from going on without a file.
  const platform::ScopedIoFailureHandler throwing(
      [](const platform::IoFailure& f) { throw Raised{f}; });
  try {
    SavePresets(dir, PresetRecord{});
    ADD_FAILURE() << "no I/O error";
  } catch (const Raised& r) {
    EXPECT_EQ(r.failure.file, "Plessey.SYS");
    EXPECT_EQ(r.failure.code, ENOENT);
  }
}

// The run-time I/O error ends the program on the spot, without unwinding: whatever the
// save leaves must already be cleared away when the error is raised.
TEST_F(PresetFileTest, FailedSaveLeavesNoReplacementBehind) {
  // Both failures come after beginReplace, when there is a replacement to clear away.
  for (platform::FileOp op : {platform::FileOp::kWrite, platform::FileOp::kCommit}) {
    platform::RealDataDir real(folder.string());
    platform::FaultyDataDir dir(&real);
    dir.failOn(op, ENOSPC);
    // Starts as true, so the test also fails if the handler is never called.
    bool leftBehind = true;
    {
      const platform::ScopedIoFailureHandler throwing([&](const platform::IoFailure&) {
        // Looked up inside the handler: once the throw unwinds SavePresets, its file pointer is
        // destroyed anyway, which would hide a missing reset.
        leftBehind = std::filesystem::exists(folder / "Plessey.SYS.new");
        throw 0;
      });
      EXPECT_THROW(SavePresets(dir, PresetRecord{}), int);
    }
    EXPECT_FALSE(leftBehind) << static_cast<int>(op);
  }
}

}  // namespace
}  // namespace pr2250
