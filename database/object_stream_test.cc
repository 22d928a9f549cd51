// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of object streams and the collection record, byte for byte against files laid
// out by hand: the two-entry index, the empty collection, short, foreign and malformed
// files, and the sticky status.
#include "database/object_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "database/file_layout.h"
#include "database/keyed_collection.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

using Bytes = std::vector<uint8_t>;

// Puts the low byte first whatever the host's byte order: 10051 is 0x2743 and goes out as 43 27.
void append16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// An index item laid out by offset: Frequency, ModeName, ClassFlags, RecordNumber, ScanMark.
Bytes indexItem(int32_t frequency, const std::string& mode, uint16_t flags, int16_t record,
                uint16_t mark) {
  namespace at = file_layout::index_entry;
  // Starting from zeros fixes the bytes no field fills, such as the tail of a short mode name, so
  // whole items can be compared. The name is copied without a length check, so `mode` has to fit
  // its field.
  Bytes b(at::kSize, 0);
  const auto f = static_cast<uint32_t>(frequency);
  // Byte i takes bits 8i to 8i+7 of the unsigned copy: 7000000 is 0x6ACFC0 and becomes C0 CF 6A
  // 00.
  for (size_t i = 0; i < 4; ++i) b[at::kFrequency + i] = static_cast<uint8_t>(f >> (8 * i));
  b[at::kModeName] = static_cast<uint8_t>(mode.size());
  std::memcpy(b.data() + at::kModeName + 1, mode.data(), mode.size());
  b[at::kClassFlags] = static_cast<uint8_t>(flags);
  b[at::kClassFlags + 1] = static_cast<uint8_t>(flags >> 8);
  b[at::kRecordNumber] = static_cast<uint8_t>(record);
  b[at::kRecordNumber + 1] = static_cast<uint8_t>(static_cast<uint16_t>(record) >> 8);
  b[at::kScanMark] = static_cast<uint8_t>(mark);
  b[at::kScanMark + 1] = static_cast<uint8_t>(mark >> 8);
  return b;
}

// Lays out five 16-bit words, the items as they are given and one closing byte, so a file has 11
// bytes besides its items. `count` is not checked against `items`, which lets tests write headers
// that promise more than the file holds.
Bytes streamFile(uint16_t typeId, uint16_t itemSize, int16_t count, int16_t limit, int16_t delta,
                 const std::vector<Bytes>& items, uint8_t duplicates = 0) {
  Bytes b;
  append16(b, typeId);
  append16(b, itemSize);
  append16(b, static_cast<uint16_t>(count));
  append16(b, static_cast<uint16_t>(limit));
  append16(b, static_cast<uint16_t>(delta));
  for (const Bytes& item : items) b.insert(b.end(), item.begin(), item.end());
  b.push_back(duplicates);
  return b;
}

// The frequencies ascend while the record numbers run 1, 0, so a mix-up of index position and
// record number would show. The size is 10 + 2 * 31 + 1 = 73 bytes.
Bytes twoEntryIndex() {
  return streamFile(10051, 31, 2, 1000, 200,
                    {indexItem(7000000, "USB", 0, 1, 0), indexItem(14235670, "RTTY", 1, 0, 1)});
}

// gtest builds a new fixture for each test, so the folder starts empty every time. load() uses the
// name FILE and store() the name OUT, so storing a loaded object leaves its source file alone.
class ObjectStreamTest : public ::testing::Test {
 protected:
  // Reads the one object of `bytes`.
  std::unique_ptr<Streamable> load(const Bytes& bytes, int* status) {
    dir.put("FILE", bytes);
    ObjectStream s(dir, "FILE", ObjectStream::Mode::kOpenExisting);
    // The status is taken before the stream closes and so tells of the read alone. The object is
    // handed out after the stream is gone and has to stand without it.
    auto object = s.getObject();
    *status = s.streamStatus();
    return object;
  }

  // Returns what the folder holds under OUT afterwards, which is the earlier file when the new one
  // was discarded.
  Bytes store(const Streamable* object, int* status = nullptr) {
    ObjectStream s(dir, "OUT", ObjectStream::Mode::kCreate);
    s.putObject(object);
    // A created file appears only on closing, and a held-back write can fail only then, so both
    // the status and the contents are looked at after this.
    s.close();
    if (status) *status = s.streamStatus();
    return dir.contents("OUT");
  }

  platform::MemoryDataDir dir;
};

TEST_F(ObjectStreamTest, TwoEntryIndexRoundTripsByteForByte) {
  const Bytes file = twoEntryIndex();
  ASSERT_EQ(file.size(), 73u);
  // Literal bytes check the helpers too, not just the stream: 0x2743 is the type id, 0x1F the item
  // size 31, then count 2, limit 0x03E8 = 1000 and delta 0xC8 = 200.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 10),
            (Bytes{0x43, 0x27, 0x1F, 0x00, 0x02, 0x00, 0xE8, 0x03, 0xC8, 0x00}));
  // Starts at a value other than kStreamOk, so the check below proves that load() set it.
  int status = 1;
  auto object = load(file, &status);
  EXPECT_EQ(status, kStreamOk);
  auto* index = dynamic_cast<LongKeyCollection*>(object.get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->count(), 2);
  EXPECT_EQ(index->limit(), 1000);
  EXPECT_EQ(index->delta(), 200);
  EXPECT_EQ(index->itemSize(), 31);
  EXPECT_EQ(index->lastError(), 0);
  EXPECT_EQ(index->itemAt(1)->Frequency, 14235670);
  EXPECT_EQ(store(index), file);
}

// With no items, the five header words and the closing byte remain: 5 * 2 + 1 = 11. Limit and
// delta are still written, and the second collection shows that its own type id and item size go
// out.
TEST_F(ObjectStreamTest, EmptyCollectionIsElevenBytes) {
  LongKeyCollection empty(1000, 200);
  const Bytes expected = streamFile(10051, 31, 0, 1000, 200, {});
  EXPECT_EQ(store(&empty), expected);
  EXPECT_EQ(expected.size(), 11u);
  StringKeyCollection modes(7, 10, 23);
  EXPECT_EQ(store(&modes), streamFile(10052, 23, 0, 7, 10, {}));
}

TEST_F(ObjectStreamTest, FileCutShortReadsZerosAndSetsReadError) {
  Bytes file = twoEntryIndex();
  file.resize(10 + 31 + 12);  // inside the second item
  int status = 0;
  // A cut file still yields an object with the full count of 2; only the status tells that it is
  // incomplete. Callers must therefore check the status and not just the pointer, as ReadObjectOf
  // does.
  auto object = load(file, &status);
  EXPECT_EQ(status, kStreamReadError);
  auto* index = dynamic_cast<LongKeyCollection*>(object.get());
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->count(), 2);
  std::array<uint8_t, IndexEntry::kSize> stored;
  index->itemAt(1)->encode(stored);
  const Bytes second(stored.begin(), stored.end());
  Bytes expected = indexItem(14235670, "RTTY", 1, 0, 1);
  // The file kept 12 bytes of the second item, so its bytes 0 to 11 are real and those from 12 on
  // must read as zeros.
  std::fill(expected.begin() + 12, expected.end(), 0);
  EXPECT_EQ(second, expected);
}

TEST_F(ObjectStreamTest, ReadsPastTheEndDeliverWhatIsThereThenZeros) {
  dir.put("FILE", {0x11, 0x22, 0x33});
  ObjectStream s(dir, "FILE", ObjectStream::Mode::kOpenExisting);
  EXPECT_EQ(s.readWord(), 0x2211);
  // One byte is left for a two-byte read: 0x33 becomes the low byte and the missing high byte is
  // 0, giving 0x0033 along with the error status.
  EXPECT_EQ(s.readWord(), 0x0033);
  EXPECT_EQ(s.streamStatus(), kStreamReadError);
  EXPECT_EQ(s.readWord(), 0);
}

TEST_F(ObjectStreamTest, StatusStaysAndLaterReadsAreZeros) {
  Bytes file = streamFile(0x1234, 31, 1, 1, 1, {Bytes(31, 0xAB)});
  dir.put("FILE", file);
  ObjectStream s(dir, "FILE", ObjectStream::Mode::kOpenExisting);
  EXPECT_EQ(s.getObject(), nullptr);
  EXPECT_EQ(s.streamStatus(), kStreamUnregisteredType);
  EXPECT_EQ(s.readWord(), 0);  // the file holds 31 00 here
  s.error(kStreamReadError);
  EXPECT_EQ(s.streamStatus(), kStreamUnregisteredType);
}

TEST_F(ObjectStreamTest, AReadOnlyStreamReadsAReadOnlyFileAndWritesNothing) {
  const Bytes file = twoEntryIndex();
  dir.put("FILE", file, /*readOnly=*/true);
  // The mode that also asks for writing is refused on a read-only file, and ioError() keeps the
  // reason. The lower-case name still finds FILE.
  ObjectStream refused(dir, "file", ObjectStream::Mode::kOpenExisting);
  EXPECT_EQ(refused.streamStatus(), kStreamOpenFailed);
  EXPECT_EQ(refused.ioError(), EACCES);

  ObjectStream s(dir, "file", ObjectStream::Mode::kReadOnly);
  auto object = s.getObject();
  EXPECT_EQ(s.streamStatus(), kStreamOk);
  auto* index = dynamic_cast<LongKeyCollection*>(object.get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->count(), 2);
  // The same stream that read without trouble now gets a write. The status is checked after
  // close(), by which time any bytes held back have been dealt with.
  s.putObject(index);
  s.close();
  EXPECT_EQ(s.streamStatus(), kStreamWriteError);
  EXPECT_EQ(s.ioError(), platform::kNotOpenForWriting);
  EXPECT_EQ(dir.contents("FILE"), file);
}

TEST_F(ObjectStreamTest, MissingFileFailsToOpenAndGivesNoObject) {
  ObjectStream s(dir, "NONE", ObjectStream::Mode::kOpenExisting);
  EXPECT_EQ(s.streamStatus(), kStreamOpenFailed);
  // Reads on a failed stream deliver zeros, so the type id comes out as 0, which means no object;
  // the open failure remains the status.
  EXPECT_EQ(s.getObject(), nullptr);
}

// A zero type id ends the read at once: the 1F 00 behind it is not taken for an item size. Writing
// nullptr gives the same two zero bytes and no header.
TEST_F(ObjectStreamTest, FirstWordZeroIsNoObjectWithStatusZero) {
  int status = 1;
  EXPECT_EQ(load({0, 0, 0x1F, 0}, &status), nullptr);
  EXPECT_EQ(status, kStreamOk);
  EXPECT_EQ(store(nullptr), (Bytes{0, 0}));
}

// The class has a store() that would write 01 00, but with no type id to put in front of it
// nothing may reach the file. The failed status then makes close() discard the new file.
TEST_F(ObjectStreamTest, UnregisteredClassWritesNothing) {
  struct Stranger : Streamable {
    void store(ObjectStream& s) const override { s.writeWord(1); }
  } stranger;
  int status = 0;
  dir.put("OUT", {1, 2, 3});
  store(&stranger, &status);
  EXPECT_EQ(status, kStreamUnregisteredClass);
  EXPECT_EQ(dir.contents("OUT"), (Bytes{1, 2, 3}));  // the old file stays
}

TEST_F(ObjectStreamTest, TypeIdsAreRegisteredOnce) {
  StreamTypes types;
  const auto none = [](ObjectStream&) -> std::unique_ptr<Streamable> { return nullptr; };
  // The first binding takes both the id and the class. The next two calls each reuse one of them,
  // the id with another class and then the class with another id, and both must be refused.
  ASSERT_TRUE(types.add(kLongKeyCollectionTypeId, typeid(LongKeyCollection), none));
  EXPECT_FALSE(types.add(kLongKeyCollectionTypeId, typeid(int), none));
  EXPECT_FALSE(types.add(kStringKeyCollectionTypeId, typeid(LongKeyCollection), none));
  int status = 1;
  // The table above is local to the test; loading goes through streamTypes(), which still knows
  // the index.
  EXPECT_NE(load(twoEntryIndex(), &status), nullptr);
}

// Where the count is small enough the items are supplied, so a file does not fail merely for being
// short. 16381 is one more than the 16380 which the next test gets past the header checks, and an
// item of 3 bytes cannot hold the 4-byte key.
TEST_F(ObjectStreamTest, MalformedHeadersAreRejected) {
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"limit below count", streamFile(10051, 31, 2, 1, 200, {Bytes(31), Bytes(31)})},
      {"count negative", streamFile(10051, 31, -1, 10, 200, {})},
      {"count above the cap", streamFile(10051, 31, 16381, 16381, 200, {})},
      {"item size 0", streamFile(10051, 0, 1, 1, 200, {})},
      {"item size below the long key", streamFile(10051, 3, 1, 1, 200, {Bytes(3)})},
      {"limit negative", streamFile(10052, 23, 0, -4, 10, {})},
  };
  for (const Case& c : cases) {
    int status = 0;
    EXPECT_EQ(load(c.file, &status), nullptr) << c.what;
    EXPECT_EQ(status, kStreamMalformed) << c.what;
  }
}

// The header asks for 16380 * 65535 bytes, about 1 GB, from a file of 11 bytes, with the gauge set
// to 8 MB. The status shows that the header counts as well formed and that memory is the ground
// for refusal.
TEST_F(ObjectStreamTest, HugeHeaderOverATinyFileIsRefusedBeforeAllocating) {
  platform::FakeHeapGauge gauge(8 << 20);
  const platform::ScopedHeapGauge installed(gauge);
  int status = 0;
  EXPECT_EQ(load(streamFile(10052, 0xFFFF, 16380, 16380, 0, {}), &status), nullptr);
  EXPECT_EQ(status, kStreamNoMemory);
}

TEST_F(ObjectStreamTest, AFullIndexIsWrittenAndReadInOneCallEach) {
  LongKeyCollection c(kMaxCollectionSize, 10);
  // Keys rise with the position, so each insertAt() at the end keeps the index in order.
  for (int32_t k = 0; k < kMaxCollectionSize; ++k) {
    IndexEntry e;
    e.Frequency = k;
    e.ScanMark = 0x5A00;
    ASSERT_TRUE(c.insertAt(k, e));
  }
  platform::FaultyDataDir counting(&dir);
  {
    // The inner block ends the stream through its destructor, which writes the buffer and puts the
    // file in place before the size and the call count are checked.
    ObjectStream out(counting, "BIG", ObjectStream::Mode::kCreate);
    out.putObject(&c);
  }
  const Bytes file = dir.contents("BIG");
  ASSERT_EQ(file.size(), 11u + kMaxCollectionSize * 31);
  EXPECT_EQ(counting.calls(platform::FileOp::kWrite), 1);
  ObjectStream in(counting, "BIG", ObjectStream::Mode::kOpenExisting);
  auto object = in.getObject();
  EXPECT_EQ(in.streamStatus(), kStreamOk);
  EXPECT_EQ(counting.calls(platform::FileOp::kRead), 1);
  EXPECT_EQ(store(object.get()), file);
}

TEST_F(ObjectStreamTest, AFileBeyondTheBufferGoesInPieces) {
  constexpr uint16_t kItemBytes = 1000;
  constexpr int kItems = 1100;  // 1.1 MB: two pieces each way
  StringKeyCollection c(kItems, 10, kItemBytes);
  for (int k = 0; k < kItems; ++k) {
    Item item = NewItem(kItemBytes);
    // Counting from 10000 gives every key five digits, 10000 to 11099, so their text order is also
    // their number order.
    const std::string key = std::to_string(10000 + k);
    item[0] = static_cast<uint8_t>(key.size());
    std::copy(key.begin(), key.end(), item.get() + 1);
    // Marks the last byte of each item with the low byte of k (300 gives 44), so bytes lost or
    // shifted where two pieces meet would show in the comparison.
    item[kItemBytes - 1] = static_cast<uint8_t>(k);
    // Here nullptr means the item was taken, whereas insertAt() of the long-key collection returns
    // true.
    ASSERT_EQ(c.insertAt(k, std::move(item)), nullptr);
  }
  platform::FaultyDataDir counting(&dir);
  {
    ObjectStream out(counting, "BIG", ObjectStream::Mode::kCreate);
    out.putObject(&c);
  }
  const Bytes file = dir.contents("BIG");
  ASSERT_EQ(file.size(), 11u + kItems * kItemBytes);
  // The file has 1,100,011 bytes against a buffer of 1,048,576: one full piece and a second of
  // 51,435 bytes.
  EXPECT_EQ(counting.calls(platform::FileOp::kWrite), 2);
  ObjectStream in(counting, "BIG", ObjectStream::Mode::kOpenExisting);
  auto object = in.getObject();
  EXPECT_EQ(in.streamStatus(), kStreamOk);
  EXPECT_EQ(counting.calls(platform::FileOp::kRead), 2);
  EXPECT_EQ(store(object.get()), file);
}

TEST_F(ObjectStreamTest, FailedWriteKeepsTheOldFile) {
  platform::TempDir temp;
  temp.write("FREQLIST.NDX", {1, 2, 3});
  platform::RealDataDir real(temp.path());
  platform::FaultyDataDir faulty(&real);
  LongKeyCollection c(10, 10);
  ASSERT_TRUE(c.insert(IndexEntry{}));
  // The two faults strike at different moments, while the new bytes are written and while the
  // finished file is put in place; the old file has to survive both.
  for (platform::FileOp op : {platform::FileOp::kWrite, platform::FileOp::kCommit}) {
    // Clears the fault of the previous round, so that each round fails only at its own operation.
    faulty.heal();
    faulty.failOn(op, ENOSPC);
    ObjectStream s(faulty, "freqlist.ndx", ObjectStream::Mode::kCreate);
    s.putObject(&c);
    s.close();
    EXPECT_EQ(s.streamStatus(), kStreamWriteError);
    EXPECT_EQ(temp.read("FREQLIST.NDX"), (Bytes{1, 2, 3}));
    // The list of names proves that no half-written file is left in the folder beside the old one.
    EXPECT_EQ(temp.names(), std::vector<std::string>{"FREQLIST.NDX"});
  }
  // With the fault gone the same steps succeed, so the failures above came from the faults and
  // left nothing that blocks a later write. One item makes 11 + 31 bytes.
  faulty.heal();
  ObjectStream s(faulty, "freqlist.ndx", ObjectStream::Mode::kCreate);
  s.putObject(&c);
  s.close();
  EXPECT_EQ(s.streamStatus(), kStreamOk);
  EXPECT_EQ(temp.read("FREQLIST.NDX").size(), 11u + 31);
  EXPECT_EQ(temp.names(), std::vector<std::string>{"FREQLIST.NDX"});
}

}  // namespace
}  // namespace pr2250
