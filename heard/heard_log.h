// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log as the listening scan keeps it: each hold is a row written when it starts,
// its end brought up to date every 10 s while it lasts and completed when it ends. A row
// spans the signal: from when it was first heard to when it was last heard, the hang
// time after it not counted (the recording runs on to the hold's end). The
// database is written by a thread of its own, so that a slow disk, a checkpoint's fsync or
// another program's lock (SQLite waits up to 2 s for it) never holds up the event loop:
// the loop only queues.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "heard/heard_db.h"
#include "scan/hold_events.h"

namespace pr2250 {

class HeardLog : public HoldListener {
 public:
  static constexpr int64_t kUpdateEveryMs = 10'000;

  // Takes an opened log; rows a killed run left open were completed as cut by the open.
  explicit HeardLog(std::unique_ptr<HeardDb> db);
  // Writes what is queued, then stops the thread.
  ~HeardLog() override;
  HeardLog(const HeardLog&) = delete;
  HeardLog& operator=(const HeardLog&) = delete;

  void holdStarted(const HoldInfo& hold) override;
  void holdGoesOn(const HoldInfo& hold) override;
  void holdEnded(const HoldInfo& hold, HoldEnd why) override;

  // Where the rows find their recordings: `folder` as HeardRow::recordingFolder, and
  // `current`, called on the loop in holdStarted, the name of the hold's recording (empty:
  // none is made). Set before the first hold.
  void setRecordings(std::optional<std::string> folder, std::function<std::string()> current) {
    recordingFolder_ = std::move(folder);
    recordingName_ = std::move(current);
  }
  // The recording `name` in that folder was deleted to keep the folder's size limit: its
  // row says so. Safe from any thread.
  void recordingRemoved(const std::string& name);

  // Why the log stopped writing ("disk full"); empty while it writes.
  std::string offReason() const;
  // Waits until everything queued so far is written or given up: for tests and exit.
  void flush();

 private:
  enum class Kind { kStart, kUpdate, kEnd, kRecordingRemoved };
  struct Job {
    Kind kind;
    HeardRow row;
  };
  void push(Kind kind, HeardRow row);
  void run();
  void write(Job& job);

  std::unique_ptr<HeardDb> db_;  // the thread's alone
  int64_t openId_ = 0;           // the thread's: the row of the hold that lasts, 0 for none
  int64_t lastUpdateUtcMs_ = 0;  // the loop's: when the open row's end was last queued
  std::optional<std::string> recordingFolder_;  // set before the first hold, then read only
  std::function<std::string()> recordingName_;
  std::optional<std::string> recording_;  // the loop's: the open hold's recording
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::string offReason_;
  std::thread thread_;
};

// The row a hold gives, its texts in UTF-8 (the database's CP437 comment and mode), ending
// when the signal was last heard.
HeardRow heardRowOf(const HoldInfo& hold);
const char* endName(HoldEnd why);

}  // namespace pr2250
