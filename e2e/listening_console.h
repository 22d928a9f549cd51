// SPDX-License-Identifier: GPL-3.0-or-later
// The console scanning with --audio through ALSA's `file` plugin, defined in an ALSA
// configuration of the test's own, which reads the receiver's audio from a FIFO that the
// test keeps full: band noise, with bursts of a tone or of speech-like audio queued by the
// test when the console tunes the entry they are for. The feed counts the samples it wrote,
// so a burst's place in the audio is known to the sample whatever the machine's load; the
// test follows the console by its frames, its status line and its heard log.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"
#include "scan/synthetic_audio.h"

namespace e2e {

inline constexpr int kFeedRate = 48000;
inline constexpr int kFeedChunkMs = 20;
inline constexpr double kFeedNoiseDbfs = -40;
// Far more than ALSA's period of 100 ms, so that every read the console makes is whole
// (the file plugin pads a short read with zeros) even while the writer waits for the
// processor; a burst queued reaches the console this much later (2.7 s).
inline constexpr int kFeedPipeBytes = 256 * 1024;
// Whatever a busy machine does, the console shows what it hears within this.
inline constexpr std::chrono::milliseconds kHeardWithin{30'000};

class BurstFeed {
 public:
  enum class Kind { kTone, kSpeech };
  static constexpr double kBurstSnrDb = 20;
  static constexpr double kToneHz = 1000;

  explicit BurstFeed(const std::string& fifo) {
    fd_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd_ < 0) return;
    fcntl(fd_, F_SETPIPE_SZ, kFeedPipeBytes);
    while (writeChunk()) {
    }
    thread_ = std::thread([this] { run(); });
  }
  ~BurstFeed() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  BurstFeed(const BurstFeed&) = delete;
  BurstFeed& operator=(const BurstFeed&) = delete;

  bool ready() const { return fd_ >= 0; }
  // Queues `ms` of the burst after what is written; returns the sample it starts at.
  int64_t burst(Kind kind, int ms) {
    std::lock_guard lock(mutex_);
    std::vector<int16_t> samples = kind == Kind::kTone ? audio_.tone(ms, kBurstSnrDb, kToneHz)
                                                       : audio_.speech(ms, kBurstSnrDb);
    const int64_t at = written_ + static_cast<int64_t>(queued_.size());
    queued_.insert(queued_.end(), samples.begin(), samples.end());
    return at;
  }
  // A tone for as long as it is set, after what is queued.
  std::atomic<bool> tone{false};
  // Empties the FIFO, while no console reads it, and fills it with noise again (or the
  // tone, if set), so that what the last console left unread is not heard by the next.
  void drain() {
    std::lock_guard lock(mutex_);
    queued_.clear();
    char buffer[4096];
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
    while (writeChunkLocked()) {
    }
  }

 private:
  // False when the FIFO has no room for one more chunk.
  bool writeChunk() {
    std::lock_guard lock(mutex_);
    return writeChunkLocked();
  }
  bool writeChunkLocked() {
    constexpr size_t kChunk = kFeedRate * kFeedChunkMs / 1000;
    const size_t take = std::min(kChunk, queued_.size());
    std::vector<int16_t> chunk(queued_.begin(), queued_.begin() + static_cast<long>(take));
    if (chunk.size() < kChunk) {
      const std::vector<int16_t> rest =
          tone ? audio_.tone(kFeedChunkMs, kBurstSnrDb, kToneHz) : audio_.noise(kFeedChunkMs);
      chunk.insert(chunk.end(), rest.begin(),
                   rest.begin() + static_cast<long>(kChunk - chunk.size()));
    }
    // A chunk is below PIPE_BUF: it goes in whole or not at all.
    if (::write(fd_, chunk.data(), chunk.size() * 2) <= 0) return false;
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<long>(take));
    written_ += static_cast<int64_t>(kChunk);
    return true;
  }
  void run() {
    while (!stop_) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kFeedChunkMs) > 0) writeChunk();
    }
  }

  int fd_ = -1;
  pr2250::SyntheticAudio audio_{kFeedRate, kFeedNoiseDbfs};
  std::mutex mutex_;
  std::deque<int16_t> queued_;  // guarded, as are the FIFO and the generator
  int64_t written_ = 0;         // guarded: samples in the FIFO so far
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct ListenedEntry {
  int32_t hertz;
  const char* mode;
};

// The heard log's rows as pr2250rc-db heard --format csv gives them, split into fields
// (the tests' comments hold no commas).
struct HeardCsv {
  static constexpr size_t kStart = 0, kEnd = 1, kSeconds = 2, kHertz = 3, kMode = 4, kPeak = 6,
                          kMean = 7, kRecording = 9, kState = 11, kEnded = 12, kFields = 15;
};
using HeardRows = std::vector<std::vector<std::string>>;

inline HeardRows heardRows(const std::string& dir) {
  const ProcessResult listed =
      runProcess({PR2250RC_DB_BINARY, "-C", dir, "heard", "--format", "csv"});
  HeardRows rows;
  std::istringstream lines(listed.output);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (line.back() == ',') fields.emplace_back();
    if (fields.size() == HeardCsv::kFields) rows.push_back(fields);
  }
  return rows;
}

// Polls the listing until `done` holds for it; false when kHeardWithin passes.
inline bool waitForRows(const std::string& dir, const std::function<bool(const HeardRows&)>& done) {
  const auto end = std::chrono::steady_clock::now() + kHeardWithin;
  while (std::chrono::steady_clock::now() < end) {
    if (done(heardRows(dir))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// "2027-01-04T03:15:02.120Z" in seconds since the day began (the tests' runs are short).
inline double secondsOfDay(const std::string& iso) {
  if (iso.size() < 23) return -1;
  return std::stoi(iso.substr(11, 2)) * 3600.0 + std::stoi(iso.substr(14, 2)) * 60.0 +
         std::stod(iso.substr(17, 6));
}

// A console on a data folder holding `entries`, its audio from a FIFO.
class ListeningConsole {
 public:
  explicit ListeningConsole(const std::vector<ListenedEntry>& entries) {
    signal(SIGPIPE, SIG_IGN);
    std::vector<pr2250::fixtures::Bytes> records;
    for (const ListenedEntry& e : entries)
      records.push_back(pr2250::fixtures::Record(e.hertz, e.mode));
    console_.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(records));
    fifo_ = console_.dir().file("receiver.fifo");
    made_ = mkfifo(fifo_.c_str(), 0600) == 0;
    const std::string config =
        "pcm.receiver {\n type file\n slave.pcm { type null }\n"
        " file \"/dev/null\"\n infile \"" +
        fifo_ + "\"\n format \"raw\"\n}\n";
    console_.dir().write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
    setenv("ALSA_CONFIG_PATH", console_.dir().file("asound.conf").c_str(), 1);
  }
  ~ListeningConsole() { unsetenv("ALSA_CONFIG_PATH"); }

  bool ready() const { return made_; }
  PaneSetup pane;  // the terminal the console starts in
  const std::string& fifo() const { return fifo_; }
  std::string dir() { return console_.dir().path(); }
  Console& console() { return console_; }
  TmuxSession& tmux() { return console_.session(); }

  // Starts the console with `--audio=receiver` and `extra`, opens SCAN SELECTION, marks
  // the modes at `marks` (places in the catalogue's list, in order), sets the dwell and
  // hang times and starts the scan; true once the first entry is tuned.
  [[nodiscard]] bool startScan(const std::vector<std::string>& extra, const std::vector<int>& marks,
                               int dwellSeconds, int hangSeconds) {
    std::vector<std::string> args = {"--audio=receiver"};
    args.insert(args.end(), extra.begin(), extra.end());
    TmuxSession& tmux = console_.start(args, pane);
    if (!tmux.waitFor("Alt-X Exit")) return false;
    tmux.sendKeys({"M-s"});
    if (!tmux.waitFor("[X] Stop on signal")) return false;
    int at = 0;
    for (const int place : marks) {
      std::vector<std::string> keys(static_cast<size_t>(place - at), "Down");
      keys.push_back("Enter");
      tmux.sendKeys(keys);
      at = place;
    }
    tmux.sendKeys({"M-d"});
    tmux.sendKeys(std::vector<std::string>(static_cast<size_t>(dwellSeconds - 2), "Up"));
    if (!tmux.waitFor("Dwell-time  " + std::to_string(dwellSeconds))) return false;
    tmux.sendKeys({"M-h"});
    tmux.sendKeys(std::vector<std::string>(static_cast<size_t>(5 - hangSeconds), "Down"));
    if (!tmux.waitFor("Hang time   " + std::to_string(hangSeconds) + " ")) return false;
    tmux.sendKeys({"M-s"});
    if (!tmux.waitForGone("SCAN SELECTION")) return false;
    return nextFrame(kFrameWait).has_value();
  }
  void quit() {
    TmuxSession& tmux = console_.session();
    tmux.sendKeys({"Escape"});
    tmux.sendKeys({"M-x"});
  }

  // The frequency of the next frame on the line; none when none came within `limit`.
  std::optional<int32_t> nextFrame(std::chrono::milliseconds limit) {
    if (pending_.size() < kFrameSize) {
      const std::vector<uint8_t> bytes = console_.line().read(limit, kFrameSize - pending_.size());
      pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    }
    if (pending_.size() < kFrameSize) return std::nullopt;
    const int32_t hertz = frameHertz(pending_.data());
    pending_.erase(pending_.begin(), pending_.begin() + kFrameSize);
    return hertz;
  }
  // The frames first tuned to, each once, until `hertz` is tuned; false when none comes
  // for `limit`.
  bool waitForTuned(int32_t hertz, std::chrono::milliseconds limit) {
    for (;;) {
      const std::optional<int32_t> tuned = nextFrame(limit);
      if (!tuned) return false;
      if (*tuned == hertz) return true;
    }
  }

 private:
  Console console_;
  std::string fifo_;
  bool made_ = false;
  std::vector<uint8_t> pending_;
};

}  // namespace e2e
