// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's loop side (resampling, the last second, handing work over) and its
// writer thread (files, the size limit).
#include "recording/recorder.h"

#include <filesystem>
#include <utility>

#include "recording/recording_limit.h"
#include "recording/recording_name.h"

namespace pr2250 {

Recorder::Recorder(std::string folder, int64_t limitBytes, WriteFunction write)
    : folder_(std::move(folder)), limitBytes_(limitBytes), write_(write) {
  writer_ = std::thread([this] { run(); });
}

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
  if (rate != rate_) {
    rate_ = rate;
    ring_ = SampleRing(size_t(rate) * kPreRollMs / 1000);
  }
  if (samples.empty()) return;
  ring_.push(samples);
  if (!current_.empty()) push({Job::kSamples, {}, {samples.begin(), samples.end()}, rate});
}

void Recorder::gap() { ring_.clear(); }

const std::string& Recorder::start(std::time_t utcStart, int64_t hertz, std::string_view mode) {
  stop();
  current_ = recordingFileName(utcStart, hertz, mode);
  push({Job::kOpen, current_, {}, 0});
  std::vector<int16_t> before;
  ring_.copyTo(before);
  if (!before.empty()) push({Job::kSamples, {}, std::move(before), rate_});
  return current_;
}

void Recorder::stop() {
  if (current_.empty()) return;
  push({Job::kClose, {}, {}, 0});
  current_.clear();
}

std::string Recorder::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::vector<std::string> Recorder::takeDeleted() {
  std::lock_guard lock(mutex_);
  return std::exchange(deleted_, {});
}

void Recorder::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

void Recorder::push(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void Recorder::run() {
  RecordingLimit limit(folder_, limitBytes_);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();

    std::string error;
    std::vector<std::string> deleted;
    switch (job.kind) {
      case Job::kOpen:
        limit.rescan();
        fileName_ = job.name;
        file_ = FlacFile::create((std::filesystem::path(folder_) / job.name).string(), kRate, error,
                                 write_);
        if (file_ != nullptr) limit.setSize(fileName_, file_->bytes());
        // Each recording's filter starts from silence, not from the last one's end.
        resampler_.reset();
        break;
      case Job::kSamples:
        if (file_ == nullptr) break;
        if (!resampler_ || resampler_->inRate() != job.rate) resampler_.emplace(job.rate, kRate);
        resampled_.clear();
        resampler_->process(job.samples, resampled_);
        // Raw PCM's size bounds what FLAC makes of the samples.
        deleted = limit.makeRoom(fileName_, int64_t(resampled_.size() * sizeof(int16_t)));
        if (!file_->write(resampled_, error)) file_.reset();
        if (file_ != nullptr) limit.setSize(fileName_, file_->bytes());
        break;
      case Job::kClose:
        if (file_ != nullptr) {
          file_->close(error);
          limit.setSize(fileName_, file_->bytes());
          file_.reset();
        }
        break;
    }

    lock.lock();
    if (job.kind == Job::kOpen) failure_.clear();
    if (!error.empty())
      failure_ = job.name.empty() ? fileName_ + ": " + error : job.name + ": " + error;
    deleted_.insert(deleted_.end(), deleted.begin(), deleted.end());
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace pr2250
