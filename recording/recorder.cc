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
    : folder_(std::move(folder)),
      limitBytes_(limitBytes),
      write_(write),
      ring_(size_t{kRate} * kPreRollMs / 1000) {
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
  if (!resampler_ || resampler_->inRate() != rate) {
    resampler_.emplace(rate, kRate);
  }
  resampled_.clear();
  resampler_->process(samples, resampled_);
  if (resampled_.empty()) return;
  ring_.push(resampled_);
  if (!current_.empty()) push({Job::kSamples, {}, resampled_});
}

void Recorder::gap() {
  ring_.clear();
  if (resampler_) resampler_->reset();
}

const std::string& Recorder::start(std::time_t utcStart, int64_t hertz, std::string_view mode) {
  stop();
  current_ = recordingFileName(utcStart, hertz, mode);
  push({Job::kOpen, current_, {}});
  std::vector<int16_t> before;
  ring_.copyTo(before);
  if (!before.empty()) push({Job::kSamples, {}, std::move(before)});
  return current_;
}

void Recorder::stop() {
  if (current_.empty()) return;
  push({Job::kClose, {}, {}});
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
        break;
      case Job::kSamples:
        if (file_ == nullptr) break;
        // Raw PCM's size bounds what FLAC makes of the samples.
        deleted = limit.makeRoom(fileName_, int64_t(job.samples.size() * sizeof(int16_t)));
        if (!file_->write(job.samples, error)) file_.reset();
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
