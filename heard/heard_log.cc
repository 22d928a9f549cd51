// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log's queue and its writing thread.
#include "heard/heard_log.h"

#include <algorithm>

#include "platform/terminal/cp437.h"

namespace pr2250 {
// Turns the holds of a scan into rows of the log without making the scan wait for the disk. The
// hold callbacks run on the event loop, build a row and push() it as a job; run(), on the log's
// own thread, takes the jobs in order and write() applies them to the database. mutex_ guards the
// queue and the reason for being off, while the database and the open row's id belong to the
// thread. Once a write fails, the queue is emptied and later jobs are dropped.
const char* endName(HoldEnd why) {
  switch (why) {
    case HoldEnd::Quiet:
      return "quiet";
    case HoldEnd::MaxHold:
      return "max-hold";
    case HoldEnd::Left:
      return "left";
    case HoldEnd::LockedOut:
      return "locked-out";
    case HoldEnd::AudioLost:
      return "audio-lost";
  }
  return "left";
}

HeardRow heardRowOf(const HoldInfo& hold) {
  HeardRow row;
  row.startUtcMs = hold.startUtcMs;
  // max keeps a signal time before the start from giving a negative length.
  row.endUtcMs = std::max(hold.startUtcMs, hold.lastSignalUtcMs);
  row.frequencyHz = hold.entry.frequency;
  row.mode = platform::utf8FromCp437(hold.entry.mode);
  row.comment = platform::utf8FromCp437(hold.comment);
  row.peakDb = hold.peakAboveFloorDb;
  row.meanDb = hold.meanAboveFloorDb;
  row.floorDb = hold.floorDb;
  return row;
}

// thread_ is declared last in the class, so run() starts when the other members exist.
HeardLog::HeardLog(std::unique_ptr<HeardDb> db) : db_(std::move(db)), thread_([this] { run(); }) {}

HeardLog::~HeardLog() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or run() could miss it between its test and its sleep.
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void HeardLog::holdStarted(const HoldInfo& hold) {
  lastUpdateUtcMs_ = hold.nowUtcMs;
  recording_.reset();
  if (recordingName_) {
    // Kept for holdEnded(), by when the recorder may have dropped the name.
    if (std::string name = recordingName_(); !name.empty()) recording_ = std::move(name);
  }
  HeardRow row = heardRowOf(hold);
  row.recording = recording_;
  if (recording_) row.recordingFolder = recordingFolder_;
  push(Kind::kStart, std::move(row));
}

void HeardLog::holdGoesOn(const HoldInfo& hold) {
  if (hold.nowUtcMs - lastUpdateUtcMs_ < kUpdateEveryMs) return;
  lastUpdateUtcMs_ = hold.nowUtcMs;
  push(Kind::kUpdate, heardRowOf(hold));
}

void HeardLog::holdEnded(const HoldInfo& hold, HoldEnd why) {
  HeardRow row = heardRowOf(hold);
  row.lockedOut = why == HoldEnd::LockedOut;
  row.ended = endName(why);
  row.recording = recording_;
  if (recording_) row.recordingFolder = recordingFolder_;
  push(Kind::kEnd, std::move(row));
}

void HeardLog::recordingRemoved(const std::string& name) {
  HeardRow row;
  row.recording = name;
  row.recordingFolder = recordingFolder_;
  push(Kind::kRecordingRemoved, std::move(row));
}

void HeardLog::push(Kind kind, HeardRow row) {
  {
    std::lock_guard lock(mutex_);
    if (!offReason_.empty()) return;
    queue_.push_back({kind, std::move(row)});
  }
  wake_.notify_one();
}

std::string HeardLog::offReason() const {
  std::lock_guard lock(mutex_);
  return offReason_;
}

void HeardLog::flush() {
  std::unique_lock lock(mutex_);
  // busy_ stands for the job already taken from the queue but not yet written.
  idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void HeardLog::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, all written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Unlocked while writing, so that push() does not wait for the disk; write() locks the mutex
    // itself on failure.
    lock.unlock();
    write(job);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void HeardLog::write(Job& job) {
  bool written = true;
  switch (job.kind) {
    case Kind::kStart:
      written = db_->insert(job.row);
      openId_ = written ? job.row.id : 0;
      break;
    case Kind::kUpdate:
      if (openId_ != 0)
        written = db_->updateEnd(openId_, job.row.endUtcMs, job.row.peakDb, job.row.meanDb,
                                 job.row.floorDb);
      break;
    case Kind::kEnd:
      if (openId_ != 0) {
        // The loop does not learn the row's id, so the thread fills it in.
        job.row.id = openId_;
        written = db_->complete(job.row);
      }
      openId_ = 0;
      break;
    case Kind::kRecordingRemoved:
      // recordingRemoved() has set the name, so it can be dereferenced.
      written = db_->recordingRemoved({job.row.recordingFolder, *job.row.recording});
      break;
  }
  if (written) return;
  // Nothing more is written this run: a log that failed once (a full disk, damage) would
  // otherwise hold half-written holds; the rows already complete stay as they are.
  std::lock_guard lock(mutex_);
  offReason_ = db_->lastError();
  queue_.clear();
}

}  // namespace pr2250
