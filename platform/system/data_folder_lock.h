// SPDX-License-Identifier: GPL-3.0-or-later
// The exclusive hold of a data folder, so that only one program at a time reads and
// writes its data files. It is the kernel's advisory flock on the folder itself: no file
// of its own is needed (a read-only folder can be locked, no name has to match in case)
// and it goes with the process, so a program killed with SIGKILL leaves nothing behind.
#pragma once

#include <string>

#include "platform/system/data_dir.h"

namespace platform {

class DataFolderLock {
 public:
  // Holds nothing.
  DataFolderLock() = default;
  // Releases the lock it holds.
  ~DataFolderLock();
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the exclusive lock of `folder` without waiting; on success `*lock` holds it
  // until it is destroyed or the process ends. EWOULDBLOCK when another program (or
  // another DataFolderLock of this process) holds it; otherwise the errno of opening or
  // locking the folder.
  [[nodiscard]] static IoStatus acquire(const std::string& folder, DataFolderLock* lock);

  bool held() const { return fd_ >= 0; }

 private:
  void release();

  int fd_ = -1;  // the folder's descriptor that carries the lock; -1 when none is held
};

// The process id of the flock holder of the file `device`:`inode` in the text of
// /proc/locks, or 0 when the text names none.
int lockHolderIn(const std::string& procLocks, unsigned long device, unsigned long inode);

// Who holds the lock of `folder`: "pr2250rc-db import stations.csv (process 4711)", read
// from /proc/locks and the holder's command line (program name without its folder, at
// most about 60 characters, control bytes as '?'); empty when that cannot be told.
std::string describeDataFolderLockHolder(const std::string& folder);

// The one-line refusal for a failed acquire(), without the program's name: "data folder
// /home/op/radio is in use by pr2250rc -C radio (process 4711)" ("by another program"
// when the holder cannot be told), or "cannot lock the data folder /home/op/radio:
// Permission denied". The folder is shown as an absolute path.
std::string describeDataFolderLockFailure(const std::string& folder, IoStatus status);

}  // namespace platform
