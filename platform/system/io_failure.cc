// SPDX-License-Identifier: GPL-3.0-or-later
// Delivery of run-time I/O errors to the handler main() installed.
#include "platform/system/io_failure.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {
// Installed once by main, raised from deep inside calls that are given no handler.
IoFailureHandler& handler() {
  static IoFailureHandler h;
  return h;
}
}  // namespace

void setIoFailureHandler(IoFailureHandler h) { handler() = std::move(h); }

ScopedIoFailureHandler::ScopedIoFailureHandler(IoFailureHandler h)
    : ScopedSetting(handler(), std::move(h)) {}

void RaiseIoFailure(const IoFailure& failure) {
  // A handler may leave by throwing. If none is set, or it returns, abort() keeps the [[noreturn]]
  // promise.
  if (handler()) handler()(failure);
  std::abort();
}

std::string describeIoCode(int code) {
  if (code == kShortRead) return "short read";
  if (code == kShortWrite) return "short write";
  if (code == kNotOpenForWriting) return "file not open for writing";
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kForeignLink) return "a link to another owner's file";
  if (code == kUntrustedFolder) return "a folder another user owns or may write";
  if (code == kUntrustedFile) return "a file another user owns or may write";
  return std::strerror(code);
}

std::string describeIoFailure(const IoFailure& failure) {
  return failure.file + ": I/O error " + std::to_string(failure.code) + " (" +
         describeIoCode(failure.code) + ")";
}

}  // namespace platform
