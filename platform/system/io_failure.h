// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time I/O errors: failures on the data files for which no recovery exists.
// They end the program at once; the handler that does so is installed by main().
#pragma once

#include <functional>
#include <string>

#include "platform/system/scoped_setting.h"

namespace platform {

// The I/O error codes besides the operating system's error numbers.
inline constexpr int kShortRead = 100;
inline constexpr int kShortWrite = 101;
// A write to a file that was opened for reading only.
inline constexpr int kNotOpenForWriting = 105;
// A data file that is a FIFO, a device, a folder or anything else but a regular file.
inline constexpr int kNotRegularFile = 106;
// A symbolic link whose owner does not own the file it leads to: not written through.
inline constexpr int kForeignLink = 107;
// A state folder or file that another user owns or that group or others may write: what
// a neighbour could have planted, never read or written.
inline constexpr int kUntrustedFolder = 108;
inline constexpr int kUntrustedFile = 109;

struct IoFailure {
  std::string file;  // the file's name as the user knows it
  int code = 0;      // errno, kShortRead, kShortWrite or kNotOpenForWriting
};

// The handler must not return (main's restores the terminal, reports and exits;
// a test's throws).
using IoFailureHandler = std::function<void(const IoFailure&)>;
void setIoFailureHandler(IoFailureHandler handler);

// Installs `handler` for its own lifetime and then puts back the one it replaced: how a
// test makes run-time I/O errors throw for as long as it runs.
class ScopedIoFailureHandler : public ScopedSetting<IoFailureHandler> {
 public:
  explicit ScopedIoFailureHandler(IoFailureHandler handler);
};

[[noreturn]] void RaiseIoFailure(const IoFailure& failure);

// What the code means: the operating system's text, or "short read" / "short write" /
// "file not open for writing" / "not a regular file" / "a link to another owner's file" /
// "a folder another user owns or may write" / "a file another user owns or may write".
std::string describeIoCode(int code);

// The one-line report: "LISTFREQ.HRD: I/O error 5 (Input/output error)".
std::string describeIoFailure(const IoFailure& failure);

}  // namespace platform
