// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps each hold's audio as a FLAC file, mono at 16 kHz: the last second of the capture
// always at hand so a recording begins a second before the signal was heard, and the
// resampling, encoding and files left to a thread of the recorder's own, so the event
// loop only copies samples and never waits on the disk, and nothing is computed between
// holds. The folder's size limit is kept by deleting the oldest recordings.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recording/flac_file.h"
#include "recording/resampler.h"
#include "recording/sample_ring.h"

namespace pr2250 {

class Recorder {
 public:
  static constexpr int kRate = 16000;
  static constexpr int64_t kDefaultLimitMb = 2048;
  static constexpr int kPreRollMs = 1000;

  // `folder` must exist. `write` replaces write(2) for tests.
  Recorder(std::string folder, int64_t limitBytes, WriteFunction write = nullptr);
  // Completes the recording being made and waits for the writer to finish.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The samples of one read of the capture at `rate` (8000..48000), in order; a change of
  // rate starts the resampling afresh.
  void feed(std::span<const int16_t> samples, int rate);
  // The capture was lost: what is before it is no longer just before.
  void gap();
  // Starts a recording with the last second heard, named by `utcStart`, `hertz` and
  // `mode`; a recording still open is completed first. Returns its file name.
  const std::string& start(std::time_t utcStart, int64_t hertz, std::string_view mode);
  // Completes the recording being made, if any.
  void stop();
  // The recording being made; empty when none.
  const std::string& currentName() const { return current_; }
  // Why the latest recording could not be made or was cut short; empty when all went well.
  std::string failure() const;
  // The recordings the size limit deleted since the last call.
  std::vector<std::string> takeDeleted();
  // Until the writer has written everything handed to it. For tests and benchmarks.
  void waitIdle();

 private:
  struct Job {
    enum Kind { kOpen, kSamples, kClose } kind;
    std::string name;              // kOpen
    std::vector<int16_t> samples;  // kSamples: at the capture's rate
    int rate = 0;                  // kSamples
  };
  void push(Job job);
  void run();

  const std::string folder_;
  const int64_t limitBytes_;
  const WriteFunction write_;
  int rate_ = 0;  // the capture's, of the samples in ring_
  SampleRing ring_{0};
  std::string current_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;              // guarded by mutex_
  bool busy_ = false;                 // guarded: the writer is performing a job
  bool quit_ = false;                 // guarded
  std::string failure_;               // guarded
  std::vector<std::string> deleted_;  // guarded

  // The writer thread's own.
  std::unique_ptr<FlacFile> file_;
  std::string fileName_;
  std::optional<Resampler> resampler_;
  std::vector<int16_t> resampled_;
  std::thread writer_;
};

}  // namespace pr2250
