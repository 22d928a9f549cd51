// SPDX-License-Identifier: GPL-3.0-or-later
// A hold heard by the real squelch on the fake clock, recorded: one file per hold, named
// by the hold's UTC start, frequency and mode, as long as the burst plus the second
// before plus the hang time; nothing recorded without a hold.
#include "recording/hold_recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_clock.h"
#include "scan/audio_squelch.h"
#include "scan/synthetic_audio.h"

namespace pr2250 {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kStartUtcMs = int64_t{1799032502} * 1000;  // 2027-01-04 03:15:02 UTC

double secondsIn(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return -1;
  int16_t buffer[4096];
  int64_t total = 0;
  for (sf_count_t n; (n = sf_read_short(f, buffer, 4096)) > 0;) total += n;
  sf_close(f);
  return double(total) / info.samplerate;
}

class HoldRecorderTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hold_recorder_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(HoldRecorderTest, RecordsEachHoldFromASecondBeforeToTheHangTimesEnd) {
  const int rate = GetParam();
  platform::FakeClock clock;
  platform::FakeAudioSource source(rate);
  SyntheticAudio audio(rate, -40);
  AudioSquelch squelch(source, clock);
  squelch.setSettings({true, 6, 2, 0});
  HoldRecorder recorder(dir_.string(), int64_t{1} << 30);
  squelch.setListener(&recorder);
  squelch.tuned({14'235'670, "USB"});
  std::string name;
  auto feed = [&](int ms, bool signal) {
    for (int t = 0; t < ms; t += 20) {
      clock.advanceMs(20);
      source.queue(signal ? audio.tone(20, 20) : audio.noise(20));
      squelch.service();
      if (name.empty()) name = recorder.recordingName();
    }
  };
  feed(3000, false);
  EXPECT_TRUE(fs::is_empty(dir_));
  clock.setUtcMs(kStartUtcMs);
  feed(4000, true);
  feed(4000, false);
  EXPECT_TRUE(recorder.recordingName().empty());
  recorder.recorder().waitIdle();
  EXPECT_EQ(recorder.failure(), "");
  ASSERT_EQ(name, "20270104T031502Z_14235670_USB.flac");
  // The burst, the second before it and the hang time.
  EXPECT_NEAR(secondsIn(dir_ / name), 4 + 1 + 2, 0.3);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_P(HoldRecorderTest, BeginsNoEarlierThanTheStepThatTunedItsEntry) {
  const int rate = GetParam();
  platform::FakeClock clock;
  platform::FakeAudioSource source(rate);
  SyntheticAudio audio(rate, -40);
  AudioSquelch squelch(source, clock);
  squelch.setSettings({true, 6, 2, 0});
  HoldRecorder recorder(dir_.string(), int64_t{1} << 30);
  squelch.setListener(&recorder);
  std::string name;
  auto feed = [&](int ms, bool signal) {
    for (int t = 0; t < ms; t += 20) {
      clock.advanceMs(20);
      source.queue(signal ? audio.tone(20, 20) : audio.noise(20));
      squelch.service();
      if (name.empty()) name = recorder.recordingName();
    }
  };
  squelch.tuned({7'000'000, "LSB"});
  feed(3000, false);
  clock.setUtcMs(kStartUtcMs);
  // Heard at once, held once the receiver has settled: the second before the hold
  // reaches back past the step.
  squelch.tuned({14'235'670, "USB"});
  feed(4000, true);
  feed(4000, false);
  recorder.recorder().waitIdle();
  ASSERT_FALSE(name.empty());
  // From the step: the burst and the hang time, nothing of the entry before.
  EXPECT_NEAR(secondsIn(dir_ / name), 4 + 2, 0.2);
}

INSTANTIATE_TEST_SUITE_P(CaptureRates, HoldRecorderTest, testing::Values(8000, 44100, 48000));

}  // namespace
}  // namespace pr2250
