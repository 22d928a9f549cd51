// SPDX-License-Identifier: GPL-3.0-or-later
// A scan that stops on a signal, end to end through the real capture path: ALSA's `file`
// plugin, defined in an ALSA configuration of the test's own, reads the "receiver's
// audio" from a FIFO that the test keeps full: noise, a tone, or a short dip of the
// noise. The test follows what the console does, the frames on the pseudo-terminal line
// and the status line, and allows a loaded machine all the time it needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"
#include "e2e/listening_console.h"
#include "scan/synthetic_audio.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kChunkMs = 20;
// Far more than ALSA's period of 100 ms, so that every read the console makes is whole
// (the file plugin pads a short read with zeros) even while this writer waits for the
// processor; a tone switched on reaches the console this much later.
constexpr int kPipeBytes = 256 * 1024;
// Whatever a busy machine does, the console shows what it hears within this.
constexpr milliseconds kHeard{30'000};

// Keeps the FIFO full of 20 ms chunks of noise at -40 dBFS, or of a tone 20 dB above it
// while `tone` is set; dip() puts 100 ms of noise 20 dB quieter in. A silent start puts
// digital silence first, then chunks half of noise and half of zeros, as a sound card
// that starts slowly gives. The FIFO is filled
// before the console opens it and held open for writing and reading by the test, so the
// console never waits for a writer or meets the end of the file.
class AudioFeed {
 public:
  explicit AudioFeed(const std::string& fifo, int silentStartMs = 0)
      : silentChunks_(silentStartMs / kChunkMs) {
    fd_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd_ < 0) return;
    fcntl(fd_, F_SETPIPE_SZ, kPipeBytes);
    while (writeChunk()) {
    }
    thread_ = std::thread([this] { run(); });
  }
  ~AudioFeed() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool ready() const { return fd_ >= 0; }
  // 100 ms of quiet noise after what the FIFO holds; returns once it is written.
  void dip() {
    dipChunks_ = kDipMs / kChunkMs;
    while (dipChunks_ > 0) std::this_thread::sleep_for(milliseconds(kChunkMs));
  }
  std::atomic<bool> tone{false};

 private:
  static constexpr int kDipMs = 100;

  // False when the FIFO has no room for one more chunk.
  bool writeChunk() {
    const bool quiet = dipChunks_ > 0;
    std::vector<int16_t> chunk = quiet  ? quiet_.noise(kChunkMs)
                                 : tone ? audio_.tone(kChunkMs, 20)
                                        : audio_.noise(kChunkMs);
    if (silentChunks_ > 0) {
      // The first half of the silent start is all zeros, the rest half zeros.
      const bool whole = silentChunks_ > silentStartChunks_ / 2;
      std::fill(chunk.begin() + (whole ? 0 : static_cast<long>(chunk.size() / 2)), chunk.end(), 0);
    }
    // A chunk is below PIPE_BUF: it goes in whole or not at all.
    if (::write(fd_, chunk.data(), chunk.size() * 2) <= 0) return false;
    if (quiet) --dipChunks_;
    if (silentChunks_ > 0) --silentChunks_;
    return true;
  }
  void run() {
    while (!stop_) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kChunkMs) > 0) writeChunk();
    }
  }

  int fd_ = -1;
  pr2250::SyntheticAudio audio_{kRate, -40};
  pr2250::SyntheticAudio quiet_{kRate, -60, 2};
  std::atomic<int> dipChunks_{0};
  int silentChunks_;
  const int silentStartChunks_ = silentChunks_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Entry {
  int32_t hertz;
  const char* mode;
};
const Entry kEntries[] = {{3'000'000, "AM"}, {5'000'000, "AM"}, {6'000'000, "AM"}};

// The entry the scan tunes after the one on `hertz`, round the list.
int32_t entryAfter(int32_t hertz) {
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    if (kEntries[i].hertz == hertz) return kEntries[(i + 1) % std::size(kEntries)].hertz;
  }
  return -1;
}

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

  // Starts the console listening, opens SCAN SELECTION (whose listening defaults it
  // checks), marks AM and starts the scan; true once the first entry is tuned.
  [[nodiscard]] bool startScan() {
    TmuxSession& tmux = console_.start({"--audio=receiver"});
    if (!tmux.waitFor("3.000.000  AM")) return false;
    tmux.sendKeys({"M-s"});
    if (!tmux.waitFor("[X] Stop on signal")) return false;
    const std::string dialog = tmux.screenText();
    for (const char* row : {"Dwell-time  2   s.", "Hang time   5   s.", "Max hold    90  s."}) {
      EXPECT_NE(dialog.find(row), std::string::npos) << row << " in\n" << dialog;
    }
    tmux.sendKeys({"Down", "Enter", "M-s"});
    if (!tmux.waitForGone("SCAN SELECTION")) return false;
    return nextFrame(kFrameWait) == 3'000'000;
  }
  void endScan() {
    TmuxSession& tmux = console_.session();
    tmux.sendKeys({"Escape"});
    tmux.sendKeys({"M-x"});
    EXPECT_EQ(tmux.waitForExit(), 0);
  }

  // The frequency of the next frame on the line; none when none came within `limit`.
  std::optional<int32_t> nextFrame(milliseconds limit) {
    if (pending_.size() < kFrameSize) {
      const std::vector<uint8_t> bytes = console_.line().read(limit, kFrameSize - pending_.size());
      pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    }
    if (pending_.size() < kFrameSize) return std::nullopt;
    const int32_t hertz = frameHertz(pending_.data());
    pending_.erase(pending_.begin(), pending_.begin() + kFrameSize);
    return hertz;
  }
  // The last of the frames that came, once none came for a while.
  std::optional<int32_t> lastFrameSoFar() {
    std::optional<int32_t> last;
    while (const std::optional<int32_t> hertz = nextFrame(kQuiet)) last = hertz;
    return last;
  }

  Console console_;
  std::string fifo_;
  std::vector<uint8_t> pending_;
};

TEST_F(AudioScanTest, HoldsWhileAToneLastsAndMovesOnTheHangTimeAfter) {
  AudioFeed feed(fifo_);
  ASSERT_TRUE(feed.ready());
  ASSERT_TRUE(startScan()) << console_.session().screenText();
  TmuxSession& tmux = console_.session();
  EXPECT_TRUE(tmux.waitFor("listening")) << tmux.screenText();
  std::optional<int32_t> held = 3'000'000;

  feed.tone = true;
  ASSERT_TRUE(tmux.waitFor(" held ", kHeard)) << tmux.screenText();
  if (const std::optional<int32_t> later = lastFrameSoFar()) held = later;
  // Three dwell times of the tone: no step, and the status line counts the seconds.
  EXPECT_EQ(nextFrame(seconds(6)), std::nullopt) << "stepped while the tone lasted";
  const std::string during = tmux.screenText();
  EXPECT_TRUE(std::regex_search(during, std::regex(" held [0-9]+ s"))) << during;

  feed.tone = false;
  ASSERT_TRUE(tmux.waitFor("listening", kHeard)) << tmux.screenText();
  EXPECT_EQ(nextFrame(kFrameWait), entryAfter(*held)) << "the next entry once the hold ended";
  EXPECT_TRUE(nextFrame(kFrameWait).has_value()) << "and dwell stepping after it";
  endScan();
}

TEST_F(AudioScanTest, AShortDipOfTheNoiseDoesNotStopTheScan) {
  AudioFeed feed(fifo_);
  ASSERT_TRUE(feed.ready());
  ASSERT_TRUE(startScan()) << console_.session().screenText();
  TmuxSession& tmux = console_.session();
  EXPECT_TRUE(tmux.waitFor("listening")) << tmux.screenText();
  ASSERT_TRUE(nextFrame(kFrameWait).has_value()) << "stepping before the dip";

  feed.dip();
  // A dwell time of 2 s makes some 20 steps in 40 s; a hold on the noise, which ends
  // only after the 90 s maximum or a floor crept back up, leaves a few at most.
  const auto end = Clock::now() + seconds(40);
  int steps = 0;
  while (Clock::now() < end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (!nextFrame(left)) break;
    ++steps;
  }
  EXPECT_GE(steps, 8) << tmux.screenText();
  endScan();
}

TEST_F(AudioScanTest, ACaptureThatStartsSilentDoesNotStopTheScan) {
  AudioFeed feed(fifo_, 2000);
  ASSERT_TRUE(feed.ready());
  ASSERT_TRUE(startScan()) << console_.session().screenText();
  TmuxSession& tmux = console_.session();
  const auto end = Clock::now() + seconds(30);
  int steps = 0;
  while (Clock::now() < end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (!nextFrame(left)) break;
    ++steps;
  }
  EXPECT_GE(steps, 6) << tmux.screenText();
  endScan();
}

TEST_F(AudioScanTest, ADeviceThatCannotBeOpenedIsOneLineAtStart) {
  TmuxSession& tmux = console_.start({"--audio=no-such-pcm"});
  EXPECT_EQ(tmux.waitForExit(), 1);
  const std::string text = tmux.screenText();
  EXPECT_NE(text.find("pr2250rc: cannot capture audio from 'no-such-pcm': "), std::string::npos)
      << text;
}

constexpr size_t kSeconds = HeardCsv::kSeconds, kHertz = HeardCsv::kHertz, kMode = HeardCsv::kMode,
                 kState = HeardCsv::kState, kEnded = HeardCsv::kEnded;

TEST_F(AudioScanTest, EachHoldIsARowOfTheHeardLogListedWhileTheConsoleRunsAndAKillLeavesItCut) {
  AudioFeed feed(fifo_);
  ASSERT_TRUE(feed.ready());
  ASSERT_TRUE(startScan()) << console_.session().screenText();
  TmuxSession& tmux = console_.session();
  const std::string dir = console_.dir().path();
  ASSERT_TRUE(tmux.waitFor("listening")) << tmux.screenText();

  feed.tone = true;
  ASSERT_TRUE(tmux.waitFor(" held 4 s", kHeard)) << tmux.screenText();
  EXPECT_TRUE(waitForRows(dir, [](const auto& rows) {
    return rows.size() == 1 && rows[0][kState] == "open";
  })) << "the row is there from the hold's start, listed while the console writes";
  feed.tone = false;
  ASSERT_TRUE(tmux.waitFor("listening", kHeard)) << tmux.screenText();
  ASSERT_TRUE(waitForRows(
      dir, [](const auto& rows) { return rows.size() == 1 && rows[0][kState] == "done"; }));
  std::vector<std::vector<std::string>> rows = heardRows(dir);
  EXPECT_EQ(rows[0][kEnded], "quiet");
  EXPECT_EQ(rows[0][kMode], "AM");
  EXPECT_NE(entryAfter(std::stoi(rows[0][kHertz])), -1) << rows[0][kHertz];
  // The 4 s or more of tone, without the hang time of 5 s after it.
  const double heldSeconds = std::stod(rows[0][kSeconds]);
  EXPECT_GE(heldSeconds, 3.5);
  EXPECT_LE(heldSeconds, 11);

  // Killed 11 s into a hold: the row ends where its last update left it, and is cut.
  feed.tone = true;
  ASSERT_TRUE(tmux.waitFor(" held 11 s", kHeard)) << tmux.screenText();
  ASSERT_TRUE(waitForRows(dir, [](const auto& rows) {
    return rows.size() == 2 && rows[1][kState] == "open" && std::stod(rows[1][kSeconds]) >= 9.9;
  })) << "the end brought up to date after 10 s";
  ASSERT_EQ(::kill(tmux.programPid(), SIGKILL), 0);
  ASSERT_TRUE(tmux.waitForExit().has_value());
  feed.tone = false;
  TmuxSession& next = console_.start({"--audio=receiver"});
  ASSERT_TRUE(next.waitFor("Alt-X Exit")) << next.screenText();
  next.sendKeys({"M-x"});
  EXPECT_EQ(next.waitForExit(), 0);
  rows = heardRows(dir);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][kState], "done");
  EXPECT_EQ(rows[1][kState], "cut");
  EXPECT_GE(std::stod(rows[1][kSeconds]), 9.9);
  EXPECT_LE(std::stod(rows[1][kSeconds]), 12);
}

TEST_F(AudioScanTest, AHeardLogThatIsNotOursIsOneLineAndTheScanRunsWithoutIt) {
  console_.dir().write("heard.sqlite", std::vector<uint8_t>(4096, 'x'));
  AudioFeed feed(fifo_);
  ASSERT_TRUE(feed.ready());
  ASSERT_TRUE(startScan()) << console_.session().screenText();
  TmuxSession& tmux = console_.session();
  EXPECT_TRUE(tmux.waitFor(" log off", kHeard)) << tmux.screenText();
  endScan();
  EXPECT_EQ(console_.dir().read("heard.sqlite"), std::vector<uint8_t>(4096, 'x'));
}

}  // namespace
}  // namespace e2e
