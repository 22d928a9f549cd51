// The free-memory figure from glibc's allocator statistics.
#include "platform/system/heap.h"

#include <malloc.h>

namespace platform {
namespace {

const HeapGauge* installedGauge = nullptr;
size_t reserveBytes = kDefaultLowMemoryReserve;

const HeapGauge& gauge() {
  static const ProcessHeapGauge processGauge;
  return installedGauge != nullptr ? *installedGauge : processGauge;
}

}  // namespace

int64_t ProcessHeapGauge::freeBytes() const {
  const struct mallinfo2 info = mallinfo2();
  const int64_t used = static_cast<int64_t>(info.uordblks + info.hblkhd);
  return budget_ > used ? budget_ - used : 0;
}

void InstallHeapGauge(const HeapGauge* g) { installedGauge = g; }
int64_t FreeHeapBytes() { return gauge().freeBytes(); }
void SetLowMemoryReserve(size_t bytes) { reserveBytes = bytes; }
size_t LowMemoryReserve() { return reserveBytes; }
bool LowMemory() { return FreeHeapBytes() < static_cast<int64_t>(reserveBytes); }

bool MayAllocate(size_t bytes) {
  return FreeHeapBytes() - static_cast<int64_t>(bytes) >= static_cast<int64_t>(reserveBytes);
}

}  // namespace platform
