// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps each hold's audio as a FLAC file, mono at 16 kHz: the last second of the capture
// always at hand so a recording begins a second before the signal was heard, and the
// resampling, encoding and files left to a thread of the recorder's own, so the event
// loop only copies samples and never waits on the disk, and nothing is computed between
// holds. The folder's size limit is kept by deleting the oldest recordings.
//
// The writer may fall behind (a disk that stalls): at most kQueueLimitMs of audio wait
// for it. The loop never waits; what comes past that bound is left out, and the writer
// puts as much silence in its place, so that the recording keeps its length and what
// follows keeps its time, and failure() says how much was lost.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recording/flac_file.h"
#include "recording/recording_limit.h"
#include "recording/resampler.h"
#include "recording/sample_ring.h"

namespace pr2250 {

class Recorder {
 public:
  static constexpr int kRate = 16000;
  static constexpr int64_t kDefaultLimitMb = 2048;
  static constexpr int kPreRollMs = 1000;
  static constexpr int kQueueLimitMs = 10'000;
  // The loop gathers this much of a recording's audio before it hands it to the writer
  // (or the recording closes), not each read of the capture: one job, one lock and one
  // wake-up for it. A kill loses at most this much more.
  static constexpr int kWakeEveryMs = 250;

  // `folder` must exist. `write` replaces write(2) for tests.
  Recorder(std::string folder, int64_t limitBytes, WriteFunction write = nullptr);
  // Completes the recording being made and waits for the writer to finish.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The samples of one read of the capture at `rate` (8000..48000), in order; a change of
  // rate starts the resampling afresh.
  void feed(std::span<const int16_t> samples, int rate);
  // What was heard until now is not of what follows (the capture was lost, the receiver
  // retuned): no recording begins before this.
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
  // Called on the writer thread with each recording the size limit deleted; set before
  // the first recording starts.
  void onDeleted(std::function<void(const std::string&)> deleted);
  // Until the writer has written everything handed to it. For tests and benchmarks.
  void waitIdle();

 private:
  struct Job {
    enum Kind { kOpen, kSamples, kClose } kind;
    std::string name;              // kOpen
    std::vector<int16_t> samples;  // kSamples: at the capture's rate
    int rate = 0;                  // kSamples
    int64_t leftOut = 0;           // kSamples, kClose: 16 kHz samples lost just before
  };
  // Queues samples at `rate` for the recording, or leaves them out past the bound.
  void queue(std::vector<int16_t> samples, int rate);
  // Queues what the loop gathered of the recording, if anything.
  void handOver();
  void push(Job job);
  void run();
  // Writes the job's silence for what was left out, then its samples resampled.
  void writeSamples(const Job& job, RecordingLimit& limit, std::string& error,
                    std::vector<std::string>& deleted);

  const std::string folder_;
  const int64_t limitBytes_;
  const WriteFunction write_;
  int rate_ = 0;  // the capture's, of the samples in ring_
  SampleRing ring_{0};
  std::string current_;
  int64_t leftOut_ = 0;           // 16 kHz samples of the recording not queued since the last job
  std::vector<int16_t> pending_;  // of the recording, at rate_, not yet handed over

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;                             // guarded by mutex_
  int64_t queuedSamples_ = 0;                        // guarded: in jobs_, at their rates
  bool busy_ = false;                                // guarded: the writer is performing a job
  bool quit_ = false;                                // guarded
  std::string failure_;                              // guarded
  std::function<void(const std::string&)> deleted_;  // guarded

  // The writer thread's own.
  std::unique_ptr<FlacFile> file_;
  std::string fileName_;
  std::optional<Resampler> resampler_;
  std::vector<int16_t> resampled_;
  std::string fileError_;  // the first failure of the file being written
  int64_t leftOutMs_ = 0;  // of the file being written
  std::thread writer_;
};

}  // namespace pr2250
