// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA capture from a PCM of ALSA's own `file` plugin, defined in a configuration of the
// test's: the real capture path. The plugin has no clock of its own, so it also shows
// that nothing is read faster than real time; on a FIFO it blocks as a stalled device
// does, which must stall neither the opening, nor the loop, nor the end.
#include "platform/audio/alsa_audio_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "platform/system/fake_clock.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

std::vector<uint8_t> squareWave(int frames) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < frames; ++i) {
    const int16_t s = static_cast<int16_t>(i % 48 < 24 ? 1000 : -1000);
    bytes.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return bytes;
}

class AlsaAudioSourceTest : public ::testing::Test {
 protected:
  // The PCM "feed" reads its samples from `infile`.
  void useInput(const std::string& infile) {
    const std::string config =
        "pcm.feed {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n"
        " infile \"" +
        infile + "\"\n format \"raw\"\n}\n";
    dir_.write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
    setenv("ALSA_CONFIG_PATH", dir_.file("asound.conf").c_str(), 1);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

  // Serves the source as the loop does, waiting in poll() for it, until `done` holds or
  // ten seconds pass.
  bool serveUntil(AlsaAudioSource& source, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::vector<pollfd> fds;
      source.appendPollFds(fds);
      poll(fds.data(), fds.size(), 100);
      source.service(samples_);
    }
    return true;
  }

  TempDir dir_;
  FakeClock clock_;
  std::vector<int16_t> samples_;
};

TEST_F(AlsaAudioSourceTest, ReadsTheDevicesSamplesAtRealTimeAtMost) {
  dir_.write("in.raw", squareWave(48000 * 8));
  useInput(dir_.file("in.raw"));
  std::string error;
  const auto opened = std::chrono::steady_clock::now();
  auto source = AlsaAudioSource::open("feed", clock_, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->rate(), 48000);
  EXPECT_TRUE(source->capturing());
  ASSERT_TRUE(serveUntil(*source, [&] { return samples_.size() >= 48000; }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  EXPECT_EQ(samples_[0], 1000);
  EXPECT_EQ(samples_[24], -1000);
  EXPECT_EQ(samples_[48], 1000);
  // Half a second at the start, then real time with its few per cent, a period late.
  EXPECT_LE(static_cast<double>(samples_.size()), 24000 + seconds * 48000 * 1.05 + 4800);
  EXPECT_TRUE(source->capturing());
}

TEST_F(AlsaAudioSourceTest, ADeviceThatCannotBeOpenedSaysWhy) {
  std::string error;
  EXPECT_EQ(AlsaAudioSource::open("no-such-device", clock_, error), nullptr);
  EXPECT_FALSE(error.empty());
}

// Given a FIFO with no writer, whose opening blocks inside the plugin, the source should
// start lost at once and end when asked; given a writer that then stalls, it should be
// lost after two seconds without samples, and capture again when the writer goes on.
TEST_F(AlsaAudioSourceTest, AStalledDeviceStallsNeitherTheOpeningNorTheLoopNorTheEnd) {
  const std::string fifo = dir_.file("in.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  useInput(fifo);
  std::string error;
  auto source = AlsaAudioSource::open("feed", clock_, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_FALSE(source->capturing());
  EXPECT_EQ(source->lostReason(), "the device does not answer");
  source.reset();  // ends though the plugin still waits for a writer

  source = AlsaAudioSource::open("feed", clock_, error);
  ASSERT_NE(source, nullptr) << error;
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::vector<uint8_t> second = squareWave(48000);
  ASSERT_GT(write(writer, second.data(), 32768), 0);
  ASSERT_TRUE(serveUntil(*source, [&] { return source->capturing() && !samples_.empty(); }));
  // The writer keeps the FIFO open and writes nothing: the plugin blocks in its read.
  ASSERT_TRUE(serveUntil(*source, [&] { return samples_.size() >= 16384; }));
  clock_.advanceMs(AlsaAudioSource::kSilenceLostMs - 1);
  source->service(samples_);
  EXPECT_TRUE(source->capturing());
  ASSERT_TRUE(source->dueMs().has_value());
  EXPECT_EQ(*source->dueMs(), clock_.monotonicMs() + 1) << "the loop wakes to say it";
  clock_.advanceMs(1);
  source->service(samples_);
  EXPECT_FALSE(source->capturing());
  EXPECT_EQ(source->lostReason(), "no sound for 2 s");
  ASSERT_GT(write(writer, second.data(), 32768), 0);
  const size_t before = samples_.size();
  EXPECT_TRUE(serveUntil(*source, [&] { return source->capturing(); }));
  EXPECT_GT(samples_.size(), before);
  source.reset();  // ends while the plugin waits in its read
  close(writer);
}

}  // namespace
}  // namespace platform
