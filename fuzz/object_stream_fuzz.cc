// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes reading an object stream: any bytes as FREQLIST.NDX or TRANSMIS.MOD must load
// without touching memory outside the collection, and a collection that loads cleanly
// must write back as the very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/keyed_collection.h"
#include "database/object_stream.h"
#include "platform/system/memory_data_dir.h"

namespace {

// Aborts instead of using assert, so a broken rule still stops the run when NDEBUG is defined.
void check(bool ok) {
  if (!ok) std::abort();
}

// Look-ups and edits driven by the input itself.
void lookUp(pr2250::LongKeyCollection& c, const uint8_t* data) {
  pr2250::IndexEntry e;
  // Copied bytewise because data + i need not be aligned for a 32-bit read.
  std::memcpy(&e.Frequency, data, 4);
  const pr2250::FindResult r = c.find(e.Frequency);
  check(r.position >= 0 && r.position <= c.count());
  (void)c.insert(e);
}

void lookUp(pr2250::StringKeyCollection& c, const uint8_t* data) {
  // The key is four raw bytes with an explicit length, so it may contain NULs and needs no
  // terminator.
  const pr2250::FindResult r = c.find(std::string_view(reinterpret_cast<const char*>(data), 4));
  check(r.position >= 0 && r.position <= c.count());
}

template <typename Collection>
void exercise(Collection& c, const uint8_t* data, size_t size) {
  // At most 16 keys are tried; writing i + 4 <= size avoids the unsigned wrap that size - 4 would
  // give on short input.
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) lookUp(c, data + i);
  if (c.count() > 0) c.removeAt(data[0] % c.count());
  for (int i = 0; i < c.count(); ++i) check(c.itemAt(i) != nullptr);
  check(c.itemAt(c.count()) == nullptr);
}

template <typename Collection>
void readBack(Collection& c, platform::MemoryDataDir& dir, pr2250::ObjectStream& in,
              const uint8_t* data, size_t size) {
  check(c.count() >= 0 && c.count() <= c.limit() && c.limit() <= pr2250::kMaxCollectionSize);
  // The round trip is compared only if the limit held equals the little-endian word at bytes 6 and
  // 7, e.g. 0x10 0x27 is 10000.
  if (in.streamStatus() == pr2250::kStreamOk &&
      c.limit() == static_cast<int16_t>(data[6] | (data[7] << 8))) {
    pr2250::ObjectStream out(dir, "OUT", pr2250::ObjectStream::Mode::kCreate);
    out.putObject(&c);
    out.close();
    const std::vector<uint8_t> written = dir.contents("OUT");
    // Input may have trailing bytes, so only a prefix must match; this bound also keeps memcmp
    // inside data.
    check(written.size() <= size);
    check(std::memcmp(written.data(), data, written.size()) == 0);
  }
  // Runs last because its inserts and removal change the collection, which would spoil the byte
  // comparison.
  exercise(c, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::MemoryDataDir dir;
  dir.put("FILE", std::vector<uint8_t>(data, data + size));
  pr2250::ObjectStream in(dir, "FILE", pr2250::ObjectStream::Mode::kOpenExisting);
  std::unique_ptr<pr2250::Streamable> object = in.getObject();
  in.close();
  // A null object fails both casts, so input that yields no collection ends here.
  if (auto* l = dynamic_cast<pr2250::LongKeyCollection*>(object.get())) {
    readBack(*l, dir, in, data, size);
  } else if (auto* s = dynamic_cast<pr2250::StringKeyCollection*>(object.get())) {
    readBack(*s, dir, in, data, size);
  }
  return 0;
}
