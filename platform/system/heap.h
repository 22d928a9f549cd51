// SPDX-License-Identifier: GPL-3.0-or-later
// The free-memory figure and the low-memory reserve. Code that grows (collections,
// new windows) asks here before it allocates, so that the program stops growing
// instead of failing when memory runs short.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/scoped_setting.h"

namespace platform {

class HeapGauge {
 public:
  virtual ~HeapGauge() = default;
  // Bytes still free in the program's heap; changes whenever memory is
  // allocated or freed.
  virtual int64_t freeBytes() const = 0;
};

// The real heap: a fixed budget minus the bytes the program's C++ allocations hold.
class ProcessHeapGauge : public HeapGauge {
 public:
  explicit ProcessHeapGauge(int64_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
  int64_t freeBytes() const override;

  static constexpr int64_t kDefaultBudget = 64 * 1024 * 1024;

 private:
  int64_t budget_;
};

// What the gauge in use says is free. Until one is installed the process heap is measured.
int64_t freeHeapBytes();

// Installs `gauge`, which must outlive it, for its own lifetime and then puts back the
// gauge it replaced: how a test sets the free memory the program sees.
class ScopedHeapGauge : public ScopedSetting<const HeapGauge*> {
 public:
  explicit ScopedHeapGauge(const HeapGauge& gauge);
};

// The bytes kept free for the program's own work.
inline constexpr size_t kDefaultLowMemoryReserve = 64 * 1024;
// Sets the reserve for its own lifetime and then puts back the one it replaced: tests
// shrink or grow it to drive the refusal paths.
class ScopedLowMemoryReserve : public ScopedSetting<size_t> {
 public:
  explicit ScopedLowMemoryReserve(size_t bytes);
};
// True when less than the reserve is free.
bool lowMemory();
// True when `bytes` can be taken without eating into the reserve.
bool mayAllocate(size_t bytes);

}  // namespace platform
