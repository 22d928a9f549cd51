// SPDX-License-Identifier: GPL-3.0-or-later
// The free-memory figure: every C++ allocation of the program is counted here, so
// that the figure changes with each block taken or given back (glibc's own
// statistics keep freed small blocks in per-thread caches and do not move).
#include "platform/system/heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Counted by the replaced operator new and delete, which are given no object.
std::atomic<int64_t> bytesInUse{0};

// The plain operators pass alignment 0, which takes the malloc() branch.
void* allocate(size_t size, size_t alignment) {
  // operator new must return a non-null pointer even for 0 bytes, while malloc(0) may return null
  // and would be taken for exhaustion below.
  if (size == 0) size = 1;
  // aligned_alloc() gets a size rounded up to a multiple of the alignment: 100 bytes at alignment
  // 64 become 128.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  // Counts the block's usable size, not the requested one, because release() gets only the pointer
  // and must subtract the same figure.
  bytesInUse += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  // The size has to be read before free(), after which the block may not be touched.
  bytesInUse -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t size) { return allocate(size, 0); }
void* operator new[](size_t size) { return allocate(size, 0); }
void* operator new(size_t size, std::align_val_t a) {
  return allocate(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a) {
  return allocate(size, static_cast<size_t>(a));
}
// The nothrow form must report failure as null, so the bad_alloc from allocate() is caught here.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
// Size and alignment arguments are ignored in these forms: free() takes blocks from malloc() and
// aligned_alloc() alike.
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace platform {
namespace {

// The process heap's gauge and reserve, beside operator new's count; tests install
// others for their length.
const HeapGauge* installedGauge = nullptr;
size_t reserveBytes = kDefaultLowMemoryReserve;

const HeapGauge& gauge() {
  static const ProcessHeapGauge processGauge;
  if (installedGauge != nullptr) return *installedGauge;
  return processGauge;
}

}  // namespace

int64_t ProcessHeapGauge::freeBytes() const {
  // Relaxed order is enough, as no other data is published through this counter.
  const int64_t used = bytesInUse.load(std::memory_order_relaxed);
  // Stops at 0 once more than the budget is in use. allocate() does not enforce the budget.
  return budget_ > used ? budget_ - used : 0;
}

int64_t freeHeapBytes() { return gauge().freeBytes(); }

ScopedHeapGauge::ScopedHeapGauge(const HeapGauge& g) : ScopedSetting(installedGauge, &g) {}

ScopedLowMemoryReserve::ScopedLowMemoryReserve(size_t bytes) : ScopedSetting(reserveBytes, bytes) {}
bool lowMemory() { return freeHeapBytes() < static_cast<int64_t>(reserveBytes); }

bool mayAllocate(size_t bytes) {
  return freeHeapBytes() - static_cast<int64_t>(bytes) >= static_cast<int64_t>(reserveBytes);
}

}  // namespace platform
