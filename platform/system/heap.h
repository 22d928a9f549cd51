// SPDX-License-Identifier: GPL-3.0-or-later
// The free-memory figure and the low-memory reserve. Code that grows (collections,
// new windows) asks here before it allocates, so that the program stops growing
// instead of failing when memory runs short.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The gauge in use. Until one is installed the process heap is measured.
// The installed gauge must outlive its use; nullptr goes back to the default.
void installHeapGauge(const HeapGauge* gauge);
int64_t freeHeapBytes();

inline constexpr size_t kDefaultLowMemoryReserve = 64 * 1024;
// The bytes kept free for the program's own work; tests shrink or grow it to drive
// the refusal paths.
void setLowMemoryReserve(size_t bytes);
// True when less than the reserve is free.
bool lowMemory();
// True when `bytes` can be taken without eating into the reserve.
bool mayAllocate(size_t bytes);

}  // namespace platform
