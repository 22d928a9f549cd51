// SPDX-License-Identifier: GPL-3.0-or-later
// A scan that stops on a signal, end to end through the real capture path: ALSA's `file`
// plugin, defined in an ALSA configuration of the test's own, reads the "receiver's
// audio" from a FIFO that the test writes: noise, a tone while the scan holds a chosen
// entry (known from the frames on the pseudo-terminal line), then noise again. The scan
// holds while the tone lasts and moves on a hang time after it stops.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"
#include "scan/synthetic_audio.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kChunkMs = 20;

// Writes 20 ms chunks of noise, or of a tone 20 dB above it while `tone` is set, into
// the FIFO for as long as the console reads it. The FIFO's room is small, so that what
// the test switches reaches the console within a fifth of a second.
class AudioFeed {
 public:
  explicit AudioFeed(std::string fifo) : fifo_(std::move(fifo)) {
    thread_ = std::thread([this] { run(); });
  }
  ~AudioFeed() {
    stop_ = true;
    // A console that never opened the FIFO leaves the writer waiting in open().
    const int unblock = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (unblock >= 0) ::close(unblock);
  }
  std::atomic<bool> tone{false};

 private:
  void run() {
    const int fd = ::open(fifo_.c_str(), O_WRONLY);
    if (fd < 0) return;
    fcntl(fd, F_SETPIPE_SZ, 32768);
    pr2250::SyntheticAudio audio(kRate, -40);
    while (!stop_) {
      const std::vector<int16_t> chunk = tone ? audio.tone(kChunkMs, 20) : audio.noise(kChunkMs);
      const auto* bytes = reinterpret_cast<const char*>(chunk.data());
      if (::write(fd, bytes, chunk.size() * 2) <= 0) break;
    }
    ::close(fd);
  }

  std::string fifo_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Entry {
  int32_t hertz;
  const char* mode;
};
const Entry kEntries[] = {{3'000'000, "AM"}, {5'000'000, "AM"}, {6'000'000, "AM"}};

class AudioScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    std::vector<pr2250::fixtures::Bytes> records;
    for (const Entry& e : kEntries) records.push_back(pr2250::fixtures::Record(e.hertz, e.mode));
    console_.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(records));
    fifo_ = console_.dir().file("receiver.fifo");
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    const std::string config =
        "pcm.receiver {\n type file\n slave.pcm { type null }\n"
        " file \"/dev/null\"\n infile \"" +
        fifo_ + "\"\n format \"raw\"\n}\n";
    console_.dir().write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
    setenv("ALSA_CONFIG_PATH", console_.dir().file("asound.conf").c_str(), 1);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

  // The next frame's frequency and when it came; -1 when none came in `limit`.
  std::pair<int32_t, Clock::time_point> nextFrame(milliseconds limit) {
    const std::vector<uint8_t> bytes = console_.line().read(limit, kFrameSize);
    return {bytes.size() >= kFrameSize ? frameHertz(bytes.data()) : -1, Clock::now()};
  }

  Console console_;
  std::string fifo_;
};

TEST_F(AudioScanTest, HoldsWhileAToneLastsAndMovesOnTheHangTimeAfter) {
  AudioFeed feed(fifo_);
  TmuxSession& tmux = console_.start({"--audio=receiver"});
  ASSERT_TRUE(tmux.waitFor("3.000.000  AM")) << tmux.screenText();
  tmux.sendKeys({"M-s"});
  ASSERT_TRUE(tmux.waitFor("Stop on signal")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor("[X] Stop on signal")) << "checked at first";
  // Mark AM; the dwell time becomes 2 s; start.
  tmux.sendKeys({"Down", "Enter", "Tab", "Up", "M-s"});
  ASSERT_TRUE(tmux.waitForGone("SCAN SELECTION")) << tmux.screenText();
  EXPECT_EQ(nextFrame(milliseconds(5000)).first, 3'000'000);
  EXPECT_TRUE(tmux.waitFor("listening")) << tmux.screenText();

  // The tone starts as the scan reaches 5 MHz and lasts 5 s: no step while it lasts.
  const auto [hertz, reached] = nextFrame(milliseconds(5000));
  ASSERT_EQ(hertz, 5'000'000);
  feed.tone = true;
  EXPECT_TRUE(tmux.waitFor("held", milliseconds(3000))) << tmux.screenText();
  EXPECT_EQ(nextFrame(milliseconds(5000)).first, -1) << "stepped while the tone lasted";
  feed.tone = false;
  const auto stopped = Clock::now();

  // Then noise: the step comes at the first tick (every 2 s) after the 3 s hang time.
  const auto [after, at] = nextFrame(milliseconds(8000));
  EXPECT_EQ(after, 6'000'000);
  const auto hang = std::chrono::duration_cast<milliseconds>(at - stopped).count();
  EXPECT_GE(hang, 3000);
  EXPECT_LE(hang, 5600);
  EXPECT_TRUE(tmux.waitFor("listening")) << tmux.screenText();

  tmux.sendKeys({"Escape"});
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST_F(AudioScanTest, ADeviceThatCannotBeOpenedIsOneLineAtStart) {
  TmuxSession& tmux = console_.start({"--audio=no-such-pcm"});
  EXPECT_EQ(tmux.waitForExit(), 1);
  const std::string text = tmux.screenText();
  EXPECT_NE(text.find("pr2250rc: cannot capture audio from 'no-such-pcm': "), std::string::npos)
      << text;
}

}  // namespace
}  // namespace e2e
