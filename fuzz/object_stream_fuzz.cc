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

void check(bool ok) {
  if (!ok) std::abort();
}

void exercise(pr2250::KeyedCollection& c, const uint8_t* data, size_t size) {
  // Look-ups and edits driven by the input itself.
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    int32_t key;
    std::memcpy(&key, data + i, 4);
    if (auto* l = dynamic_cast<pr2250::LongKeyCollection*>(&c)) {
      const pr2250::FindResult r = l->find(key);
      check(r.position >= 0 && r.position <= c.count());
      pr2250::Item item = pr2250::NewItem(c.itemSize());
      std::memcpy(item.get(), &key, 4);
      (void)l->insert(std::move(item));
    } else if (auto* s = dynamic_cast<pr2250::StringKeyCollection*>(&c)) {
      const std::string_view name(reinterpret_cast<const char*>(data + i), 4);
      const pr2250::FindResult r = s->find(name);
      check(r.position >= 0 && r.position <= c.count());
    }
  }
  if (c.count() > 0) c.removeAt(data[0] % c.count());
  for (int i = 0; i < c.count(); ++i) check(c.itemAt(i) != nullptr);
  check(c.itemAt(c.count()) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (pr2250::RegisterCollectionTypes(), true);
  (void)registered;
  platform::MemoryDataDir dir;
  dir.put("FILE", std::vector<uint8_t>(data, data + size));
  pr2250::ObjectStream in(dir, "FILE", pr2250::ObjectStream::Mode::kOpenExisting);
  std::unique_ptr<pr2250::Streamable> object = in.getObject();
  in.close();
  auto* c = dynamic_cast<pr2250::KeyedCollection*>(object.get());
  if (c == nullptr) return 0;
  check(c->count() >= 0 && c->count() <= c->limit() && c->limit() <= pr2250::kMaxCollectionSize);
  if (in.streamStatus() == pr2250::kStreamOk &&
      c->limit() == static_cast<int16_t>(data[6] | (data[7] << 8))) {
    pr2250::ObjectStream out(dir, "OUT", pr2250::ObjectStream::Mode::kCreate);
    out.putObject(c);
    out.close();
    const std::vector<uint8_t> written = dir.contents("OUT");
    check(written.size() <= size);
    check(std::memcmp(written.data(), data, written.size()) == 0);
  }
  exercise(*c, data, size);
  return 0;
}
