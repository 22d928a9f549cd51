// SPDX-License-Identifier: GPL-3.0-or-later
// The heap gauge tests set by hand, for the test library only.
#pragma once

#include <cstdint>

#include "platform/system/heap.h"

namespace platform {

// A gauge a test sets by hand.
class FakeHeapGauge : public HeapGauge {
 public:
  explicit FakeHeapGauge(int64_t freeBytes = 1 << 20) : free_(freeBytes) {}
  int64_t freeBytes() const override { return free_; }
  void setFreeBytes(int64_t bytes) { free_ = bytes; }

 private:
  int64_t free_;
};

}  // namespace platform
