// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA capture from a PCM of ALSA's own `file` plugin, defined in a configuration of the
// test's: the real capture path, read by a fake clock. The plugin has no clock of its
// own, so it also shows that nothing is read faster than real time.
#include "platform/audio/alsa_audio_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/system/fake_clock.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

class AlsaAudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 48000 * 4; ++i) {
      const int16_t s = static_cast<int16_t>(i % 48 < 24 ? 1000 : -1000);
      samples.push_back(static_cast<uint8_t>(s & 0xFF));
      samples.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    dir_.write("in.raw", samples);
    const std::string config =
        "pcm.feed {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n"
        " infile \"" +
        dir_.file("in.raw") + "\"\n format \"raw\"\n}\n";
    dir_.write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
    setenv("ALSA_CONFIG_PATH", dir_.file("asound.conf").c_str(), 1);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

  TempDir dir_;
  FakeClock clock_;
};

TEST_F(AlsaAudioSourceTest, ReadsTheDevicesSamplesAtRealTimeAtMost) {
  std::string error;
  const int64_t opened = clock_.monotonicMs();
  auto source = AlsaAudioSource::open("feed", clock_, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->rate(), 48000);
  EXPECT_TRUE(source->capturing());
  std::vector<int16_t> samples;
  source->service(samples);
  // At the start, half a second is allowed; the device has its samples at once.
  EXPECT_EQ(samples.size(), 24000u);
  EXPECT_EQ(samples[0], 1000);
  EXPECT_EQ(samples[24], -1000);
  // Allowance spent: nothing polled, a deadline a period on instead.
  std::vector<pollfd> fds;
  source->appendPollFds(fds);
  EXPECT_TRUE(fds.empty());
  ASSERT_TRUE(source->dueMs().has_value());
  EXPECT_GE(*source->dueMs(), clock_.monotonicMs() + 90);
  EXPECT_LE(*source->dueMs(), clock_.monotonicMs() + 100);
  clock_.advanceMs(*source->dueMs() - clock_.monotonicMs());
  source->appendPollFds(fds);
  EXPECT_TRUE(fds.empty()) << "only service() decides";
  for (int i = 0; i < 10; ++i) {
    clock_.advanceMs(100);
    source->service(samples);
  }
  // Past the first half second, real time at the nominal rate and the few per cent of
  // allowance.
  const auto elapsed = static_cast<double>(clock_.monotonicMs() - opened);
  EXPECT_GE(static_cast<double>(samples.size()), 24000 + elapsed * 48);
  EXPECT_LE(static_cast<double>(samples.size()), 24000 + elapsed * 48 * 1.05 + 1);
}

TEST_F(AlsaAudioSourceTest, ADeviceThatCannotBeOpenedSaysWhy) {
  std::string error;
  EXPECT_EQ(AlsaAudioSource::open("no-such-device", clock_, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace platform
