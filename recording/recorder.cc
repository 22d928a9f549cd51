// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's loop side (resampling, the last second, handing work over) and its
// writer thread (files, the size limit).
#include "recording/recorder.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "recording/recording_name.h"

namespace pr2250 {
namespace {

// "2.4 s left out as silence: the disk fell behind".
std::string leftOutText(int64_t ms) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f s left out as silence: the disk fell behind",
                double(ms) / 1000);
  return text;
}

}  // namespace

// The thread starts in the body, once the members are constructed, since run() uses them from its
// first line.
Recorder::Recorder(std::string folder, int64_t limitBytes, WriteFunction write)
    : folder_(std::move(folder)), limitBytes_(limitBytes), write_(write) {
  writer_ = std::thread([this] { run(); });
}

// stop() queues the close of a running recording, and run() quits only on an empty queue, so the
// join waits until everything queued is written.
Recorder::~Recorder() {
  stop();
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void Recorder::feed(std::span<const int16_t> samples, int rate) {
  // Pending samples are queued under rate_, so they must leave before it changes. The new ring
  // keeps the pre-roll at a single rate.
  if (rate != rate_) {
    handOver();
    rate_ = rate;
    ring_ = SampleRing(size_t(rate) * kPreRollMs / 1000);
  }
  if (samples.empty()) return;
  // Filled between recordings too, so that start() has the audio before it.
  ring_.push(samples);
  if (current_.empty()) return;
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  if (int64_t(pending_.size()) >= int64_t(rate_) * kWakeEveryMs / 1000) handOver();
}

// The swap leaves the newly reserved buffer as pending_, so feed() can usually append the next
// batch without reallocating.
void Recorder::handOver() {
  if (pending_.empty()) return;
  std::vector<int16_t> samples;
  samples.reserve(size_t(rate_) * kWakeEveryMs / 1000 + pending_.size());
  samples.swap(pending_);
  queue(std::move(samples), rate_);
}

// Touches only the pre-roll of the next start(); samples pending for a running recording stay.
void Recorder::gap() { ring_.clear(); }

// The order of jobs is the order in the file: the old recording's close, the open, the pre-roll,
// then what feed() brings. A non-empty current_ marks a recording as running.
const std::string& Recorder::start(std::time_t utcStart, int64_t hertz, std::string_view mode) {
  stop();
  current_ = recordingFileName(utcStart, hertz, mode);
  push({Job::kOpen, current_, {}, 0, 0});
  std::vector<int16_t> before;
  ring_.copyTo(before);
  if (!before.empty()) queue(std::move(before), rate_);
  return current_;
}

void Recorder::stop() {
  if (current_.empty()) return;
  handOver();
  // Carries silence still owed at the end, and zeroes it so that it does not leak into the next
  // recording.
  push({Job::kClose, {}, {}, 0, std::exchange(leftOut_, 0)});
  current_.clear();
}

std::string Recorder::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void Recorder::onDeleted(std::function<void(const std::string&)> deleted) {
  std::lock_guard lock(mutex_);
  deleted_ = std::move(deleted);
}

void Recorder::waitIdle() {
  handOver();
  std::unique_lock lock(mutex_);
  // busy_ covers the job already off the queue but not yet finished.
  idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void Recorder::queue(std::vector<int16_t> samples, int rate) {
  {
    std::lock_guard lock(mutex_);
    if (queuedSamples_ + int64_t(samples.size()) > int64_t(rate) * kQueueLimitMs / 1000) {
      // Counted at kRate, the file's rate, whatever the input's: 4800 samples at 48000 Hz are a
      // tenth of a second and add kRate / 10. The next job accepted carries the total, so the
      // recording keeps its length.
      leftOut_ += int64_t(samples.size()) * kRate / rate;
      return;
    }
  }
  push({Job::kSamples, {}, std::move(samples), rate, std::exchange(leftOut_, 0)});
}

// Sets no limit itself; queue() does that for samples, so an open or a close is never dropped.
void Recorder::push(Job job) {
  {
    std::lock_guard lock(mutex_);
    queuedSamples_ += int64_t(job.samples.size());
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void Recorder::run() {
  RecordingLimit limit(folder_, limitBytes_);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
    // Reached with an empty queue only when quit_ is set; jobs left at that point are still done
    // first.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    queuedSamples_ -= int64_t(job.samples.size());
    busy_ = true;
    lock.unlock();

    std::string error;
    std::vector<std::string> deleted;
    switch (job.kind) {
      case Job::kOpen:
        limit.rescan();
        fileName_ = job.name;
        fileError_.clear();
        leftOutMs_ = 0;
        file_ = FlacFile::create((std::filesystem::path(folder_) / job.name).string(), kRate, error,
                                 write_);
        if (file_ != nullptr) limit.setSize(fileName_, file_->bytes());
        // Each recording's filter starts from silence, not from the last one's end.
        resampler_.reset();
        break;
      case Job::kSamples:
        writeSamples(job, limit, error, deleted);
        break;
      case Job::kClose:
        // A close has no samples, but may bring silence to write before the file is completed.
        writeSamples(job, limit, error, deleted);
        if (file_ != nullptr) {
          file_->close(error);
          limit.setSize(fileName_, file_->bytes());
          file_.reset();
        }
        break;
    }

    // The first error of a recording is kept, so a later one does not hide the cause.
    if (!error.empty() && fileError_.empty()) fileError_ = error;
    lock.lock();
    failure_ = !fileError_.empty() ? fileName_ + ": " + fileError_
               : leftOutMs_ > 0    ? fileName_ + ": " + leftOutText(leftOutMs_)
                                   : std::string();
    if (!deleted.empty() && deleted_) {
      // Called on a copy and without the lock, so that the callback may use failure() or
      // onDeleted(), which take mutex_. busy_ is still set, so waitIdle() returns only after these
      // calls.
      const std::function<void(const std::string&)> tell = deleted_;
      lock.unlock();
      for (const std::string& name : deleted) tell(name);
      lock.lock();
    }
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void Recorder::writeSamples(const Job& job, RecordingLimit& limit, std::string& error,
                            std::vector<std::string>& deleted) {
  // After a failed open or write the rest of the recording is discarded, until the next open.
  if (file_ == nullptr) return;
  resampled_.clear();
  if (job.leftOut > 0) {
    resampled_.assign(size_t(job.leftOut), 0);
    leftOutMs_ += job.leftOut * 1000 / kRate;
    // What follows the silence starts from silence too.
    if (resampler_) resampler_->reset();
  }
  if (!job.samples.empty()) {
    // Built at a recording's first samples, and again when the input rate changes within it.
    if (!resampler_ || resampler_->inRate() != job.rate) resampler_.emplace(job.rate, kRate);
    resampler_->process(job.samples, resampled_);
  }
  if (resampled_.empty()) return;
  // Raw PCM's size bounds what FLAC makes of the samples.
  const std::vector<std::string> gone =
      limit.makeRoom(fileName_, int64_t(resampled_.size() * sizeof(int16_t)));
  deleted.insert(deleted.end(), gone.begin(), gone.end());
  // Dropping the file closes it with what it holds; the write's error is already in `error`.
  if (!file_->write(resampled_, error)) file_.reset();
  if (file_ != nullptr) limit.setSize(fileName_, file_->bytes());
}

}  // namespace pr2250
