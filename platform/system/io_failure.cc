// Delivery of run-time I/O errors to the handler main() installed.
#include "platform/system/io_failure.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
IoFailureHandler& handler() {
  static IoFailureHandler h;
  return h;
}
}  // namespace

void SetIoFailureHandler(IoFailureHandler h) { handler() = std::move(h); }

void RaiseIoFailure(const IoFailure& failure) {
  if (handler()) handler()(failure);
  std::abort();
}

std::string DescribeIoFailure(const IoFailure& failure) {
  std::string reason;
  if (failure.code == kShortRead) {
    reason = "short read";
  } else if (failure.code == kShortWrite) {
    reason = "short write";
  } else {
    reason = std::strerror(failure.code);
  }
  return failure.file + ": I/O error " + std::to_string(failure.code) + " (" + reason + ")";
}

}  // namespace platform
