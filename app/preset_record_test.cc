// Plessey.SYS: the exact bytes, short and long files, the safe rewrite.
#include "app/preset_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/system/io_failure.h"

namespace pr2250 {
namespace {

class PresetFileTest : public ::testing::Test {
 protected:
  PresetFileTest() {
    folder = std::filesystem::temp_directory_path() /
             ("presets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  ~PresetFileTest() override { std::filesystem::remove_all(folder); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> read(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path folder;
};

const std::vector<uint8_t> kDefaultBytes = {0x3F, 0x00, 0x00, 0x00, 0xD6, 0x06, 0x00, 0x00, 0x20,
                                            0x03, 0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x02, 0x00};

TEST(PresetRecordTest, DefaultsEncodeToTheKnownBytesAndRoundTrip) {
  PresetRecord r;
  const auto bytes = r.encode();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), kDefaultBytes);
  PresetRecord changed;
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

TEST_F(PresetFileTest, MissingOrShortFileFailsKeepingWhatWasRead) {
  platform::RealDataDir dir(folder.string());
  PresetRecord r;
  EXPECT_FALSE(LoadPresets(dir, r));
  write("plessey.sys", {0x07, 0x00, 0x00, 0x00, 0x10});
  EXPECT_FALSE(LoadPresets(dir, r));
  EXPECT_EQ(r.ReceiverAddress, 7);
  EXPECT_EQ(r.OffsetSSB, 1750) << "the field the file did not reach keeps its default";
}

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
  platform::SetIoFailureHandler([](const platform::IoFailure& f) { throw Raised{f}; });
  try {
    SavePresets(dir, PresetRecord{});
    ADD_FAILURE() << "no I/O error";
  } catch (const Raised& r) {
    EXPECT_EQ(r.failure.file, "Plessey.SYS");
    EXPECT_EQ(r.failure.code, ENOENT);
  }
  platform::SetIoFailureHandler(nullptr);
}

}  // namespace
}  // namespace pr2250
