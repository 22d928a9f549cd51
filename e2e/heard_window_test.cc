// SPDX-License-Identifier: GPL-3.0-or-later
// The HEARD window end to end: holds written into heard.sqlite before the start are
// listed by F4, Enter tunes the receiver (a frame on the pseudo-terminal line), and P
// plays the hold's recording through ALSA into a `file` PCM of the test's own ALSA
// configuration, whose samples are the recording's, as libsndfile reads both.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"
#include "heard/heard_db.h"
#include "recording/flac_file.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int64_t kJan4 = 1'799'020'800'000;  // 2027-01-04T00:00:00Z
constexpr int kRate = 16000;
constexpr const char* kRecording = "20270104T031502Z_8992000_USB.flac";

// Two seconds of a falling chirp with a little noise, so that no sample repeats a pattern.
std::vector<int16_t> chirp() {
  std::vector<int16_t> samples(2 * kRate);
  uint32_t noise = 12345;
  double phase = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    phase += 2 * M_PI * (2000.0 - 1500.0 * static_cast<double>(i) / samples.size()) / kRate;
    noise = noise * 1664525u + 1013904223u;
    samples[i] = static_cast<int16_t>(8000 * std::sin(phase) + static_cast<int>(noise >> 24) - 128);
  }
  return samples;
}

// The samples libsndfile reads from `path`: a FLAC file, or raw 16-bit mono at kRate.
std::vector<int16_t> readSamples(const std::string& path, bool raw) {
  SF_INFO info{};
  if (raw) {
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<int16_t> samples(static_cast<size_t>(info.frames));
  samples.resize(static_cast<size_t>(sf_readf_short(file, samples.data(), info.frames)));
  sf_close(file);
  return samples;
}

class HeardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_.dir().write("LISTFREQ.HRD",
                         pr2250::fixtures::Concat({pr2250::fixtures::Record(5'505'000, "AM"),
                                                   pr2250::fixtures::Record(8'992'000, "USB")}));
    writeLog();
    played_ = console_.dir().file("played.raw");
    // The capture reads silence at the machine's pace; the playback goes to a file.
    const std::string config =
        "pcm.receiver {\n type null\n}\npcm.played {\n type file\n"
        " slave.pcm { type null }\n file \"" +
        played_ + "\"\n format \"raw\"\n}\n";
    console_.dir().write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
    setenv("ALSA_CONFIG_PATH", console_.dir().file("asound.conf").c_str(), 1);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

  // An older hold at 5.505.000 without a recording, and a newer one at 8.992.000 with.
  void writeLog() {
    std::string reason;
    auto log = pr2250::HeardDb::open(console_.dir().file("heard.sqlite"),
                                     pr2250::HeardDb::Access::kReadWrite, &reason);
    ASSERT_NE(log, nullptr) << reason;
    for (const bool recorded : {false, true}) {
      pr2250::HeardRow row;
      row.startUtcMs = kJan4 + (recorded ? 11'702'000 : 3'600'000);
      row.endUtcMs = row.startUtcMs + 4000;
      row.frequencyHz = recorded ? 8'992'000 : 5'505'000;
      row.mode = recorded ? "USB" : "AM";
      row.comment = recorded ? "Shannon VOLMET" : "";
      row.peakDb = 18;
      row.ended = "quiet";
      if (recorded) row.recording = kRecording;
      ASSERT_TRUE(log->insert(row));
      ASSERT_TRUE(log->complete(row));
    }
    const std::string folder = console_.dir().file("heard");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string error;
    auto flac = pr2250::FlacFile::create(folder + "/" + kRecording, kRate, error);
    ASSERT_NE(flac, nullptr) << error;
    ASSERT_TRUE(flac->write(chirp(), error)) << error;
    ASSERT_TRUE(flac->close(error)) << error;
  }

  // The frequency of the next frame on the line; none within `limit`.
  std::optional<int32_t> nextFrame(milliseconds limit) {
    const std::vector<uint8_t> bytes = console_.line().read(limit, kFrameSize);
    if (bytes.size() < kFrameSize) return std::nullopt;
    return frameHertz(bytes.data());
  }

  Console console_;
  std::string played_;
};

TEST_F(HeardWindowTest, F4ListsTheLoggedHoldsEnterTunesAndPPlaysTheRecording) {
  TmuxSession& tmux = console_.start({"--audio=receiver", "--play=played"});
  ASSERT_TRUE(tmux.waitFor("F4 Heard")) << tmux.screenText();
  tmux.sendKeys({"F4"});
  ASSERT_TRUE(tmux.waitFor("Start (UTC)")) << tmux.screenText();
  const std::string screen = tmux.screenText();
  const size_t newer = screen.find("2027-01-04 03:15:02    0:04   8.992.000  USB");
  const size_t older = screen.find("2027-01-04 01:00:00    0:04   5.505.000  AM");
  ASSERT_NE(newer, std::string::npos) << screen;
  ASSERT_NE(older, std::string::npos) << screen;
  EXPECT_LT(newer, older) << "newest first";
  EXPECT_NE(screen.find("Shannon VOLMET"), std::string::npos);

  tmux.sendKeys({"Enter"});
  EXPECT_EQ(nextFrame(kFrameWait), 8'992'000) << tmux.screenText();

  tmux.sendKeys({"p"});
  // The null device takes the samples as fast as they come, so the footer may say
  // "Playing" for a moment only: the file the device wrote tells when it is done.
  const size_t recordedBytes = chirp().size() * sizeof(int16_t);
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  const auto playedBytes = [&] {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(played_, error);
    return error ? 0 : size;
  };
  while (playedBytes() < recordedBytes && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_TRUE(tmux.waitFor("Enter tune", seconds(30))) << tmux.screenText();
  const std::vector<int16_t> recorded =
      readSamples(console_.dir().file("heard/") + kRecording, false);
  const std::vector<int16_t> played = readSamples(played_, true);
  ASSERT_EQ(recorded, chirp()) << "the recording as written";
  ASSERT_GE(played.size(), recorded.size());
  EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), played.begin()))
      << "the played samples are the recording's";
  for (size_t i = recorded.size(); i < played.size(); ++i)
    ASSERT_EQ(played[i], 0) << "only silence after it, at " << i;

  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("Start (UTC)")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
