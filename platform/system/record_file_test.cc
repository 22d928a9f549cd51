// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of fixed-size record files: record addressing, buffered sequential reading, and
// the run-time I/O error that every failure after opening becomes.
#include "platform/system/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/system/faulty_data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Exercises record files over an in-memory directory, either directly or through a wrapper that
// counts calls and injects errors. The handler installed by the fixture throws the IoFailure, so a
// raised failure reaches the test as an exception, which expectIoFailure catches and compares.
// Tests put bytes into `memory`, open them through `memory` or `faulty`, then check the records
// read, the bytes left behind or the calls counted.
class RecordFileTest : public ::testing::Test {
 protected:
  const ScopedIoFailureHandler throwing{[](const IoFailure& f) { throw f; }};

  // Expects `action` to raise a run-time I/O error with `code`.
  template <typename F>
  void expectIoFailure(F action, int code) {
    try {
      action();
      // Reached only when `action` returns normally, which means that nothing was raised.
      ADD_FAILURE() << "no I/O error";
    } catch (const IoFailure& f) {
      EXPECT_EQ(f.code, code);
      EXPECT_EQ(f.file, "DATA.REC");
    }
  }

  MemoryDataDir memory;
  // Declared after `memory`, whose address it takes, so it is also destroyed first.
  FaultyDataDir faulty{&memory};
};

TEST_F(RecordFileTest, RecordsAreAddressedByNumber) {
  memory.put("data.rec", {1, 1, 1, 2, 2, 2, 3});  // two records and a partial one
  std::unique_ptr<FixedRecordFile> f;
  ASSERT_TRUE(FixedRecordFile::open(memory, "DATA.REC", 3, &f).ok());
  EXPECT_EQ(f->recordCount(), 2);
  Bytes r(3);
  f->read(1, r);
  EXPECT_EQ(r, (Bytes{2, 2, 2}));
  // Record 2 starts at byte 6, where the partial record lies, so the write replaces the odd 3 and
  // the file grows to 9 bytes.
  f->write(2, Bytes{7, 8, 9});
  EXPECT_EQ(f->recordCount(), 3);
  EXPECT_EQ(memory.contents("data.rec"), (Bytes{1, 1, 1, 2, 2, 2, 7, 8, 9}));
  f->close();
  EXPECT_FALSE(f->isOpen());
}

TEST_F(RecordFileTest, SequentialReadingGoesThroughABuffer) {
  const size_t size = 121;
  const int records = 1000;
  Bytes content(size * records);
  // The marker wraps at 256, so records 0 and 256 both start with 0; the check of `n` against
  // `seen` tells them apart.
  for (int n = 0; n < records; ++n) content[n * size] = static_cast<uint8_t>(n);
  memory.put("DATA.REC", content);
  std::unique_ptr<FixedRecordFile> f;
  ASSERT_TRUE(FixedRecordFile::open(faulty, "DATA.REC", size, &f).ok());
  int seen = 0;
  f->readSequential(0, records, [&](int64_t n, std::span<const uint8_t> r) {
    EXPECT_EQ(n, seen);
    EXPECT_EQ(r.size(), size);
    EXPECT_EQ(r[0], static_cast<uint8_t>(n));
    ++seen;
  });
  EXPECT_EQ(seen, records);
  // 32768 / 121 is 270 records per call, so 1000 records take (1000 + 269) / 270 = 4 reads, the
  // last one of 190 records.
  const int perCall = FixedRecordFile::kBufferBytes / size;
  EXPECT_EQ(faulty.calls(FileOp::kRead), (records + perCall - 1) / perCall);
}

TEST_F(RecordFileTest, ARunOfRecordsIsWrittenAndSyncedOnce) {
  memory.put("DATA.REC", {1, 1, 1});
  std::unique_ptr<FixedRecordFile> f;
  ASSERT_TRUE(FixedRecordFile::open(faulty, "DATA.REC", 3, &f).ok());
  f->writeRun(1, Bytes{2, 2, 2, 3, 3, 3});
  EXPECT_EQ(memory.contents("DATA.REC"), (Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(faulty.calls(FileOp::kWrite), 1);
  EXPECT_EQ(faulty.calls(FileOp::kSync), 1);
  expectIoFailure([&] { f->writeRun(0, Bytes{1, 2}); }, EINVAL);  // not whole records
}

TEST_F(RecordFileTest, AReadOnlyOpenReadsAndRefusesEveryWrite) {
  memory.put("data.rec", {1, 1, 1, 2, 2, 2}, /*readOnly=*/true);
  std::unique_ptr<FixedRecordFile> f;
  ASSERT_TRUE(FixedRecordFile::openReadOnly(faulty, "DATA.REC", 3, &f).ok());
  EXPECT_EQ(faulty.calls(FileOp::kOpenReadOnly), 1);
  EXPECT_EQ(f->recordCount(), 2);
  Bytes r(3);
  f->read(1, r);
  EXPECT_EQ(r, (Bytes{2, 2, 2}));
  try {
    // Caught by hand instead of through expectIoFailure, because the text of the failure is
    // checked too.
    f->write(0, Bytes{9, 9, 9});
    ADD_FAILURE() << "no I/O error";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.code, kNotOpenForWriting);
    EXPECT_EQ(describeIoFailure(failure), "DATA.REC: I/O error 105 (file not open for writing)");
  }
  // Even an empty run is refused, since the mode is checked before the early return for nothing to
  // write.
  expectIoFailure([&] { f->writeRun(2, Bytes{}); }, kNotOpenForWriting);
  EXPECT_EQ(faulty.calls(FileOp::kWrite), 0);
  EXPECT_EQ(memory.contents("DATA.REC"), (Bytes{1, 1, 1, 2, 2, 2}));
  f->close();
  faulty.failOn(FileOp::kOpenReadOnly, EIO);
  EXPECT_EQ(FixedRecordFile::openReadOnly(faulty, "DATA.REC", 3, &f).code, EIO);
  // Goes to `memory` directly, past the injected EIO, so the missing file itself decides the code.
  EXPECT_EQ(FixedRecordFile::openReadOnly(memory, "OTHER.REC", 3, &f).code, ENOENT);
}

TEST_F(RecordFileTest, OpenFailuresAreReturned) {
  std::unique_ptr<FixedRecordFile> f;
  EXPECT_EQ(FixedRecordFile::open(memory, "DATA.REC", 3, &f).code, ENOENT);
  memory.put("DATA.REC", {}, /*readOnly=*/true);
  EXPECT_EQ(FixedRecordFile::open(memory, "DATA.REC", 3, &f).code, EACCES);
  EXPECT_EQ(FixedRecordFile::create(memory, "DATA.REC", 3, &f).code, EACCES);
}

TEST_F(RecordFileTest, EveryFailureAfterOpeningIsARunTimeIoError) {
  // One whole record and one byte of the next: reading record 1 wants bytes 3 to 5 and finds only
  // byte 3.
  memory.put("DATA.REC", {1, 1, 1, 2});
  std::unique_ptr<FixedRecordFile> f;
  ASSERT_TRUE(FixedRecordFile::open(faulty, "DATA.REC", 3, &f).ok());
  Bytes r(3);
  expectIoFailure([&] { f->read(1, r); }, kShortRead);
  // Both records fall into one run of 6 bytes, of which 4 exist, so the callback gets nothing, not
  // even record 0.
  expectIoFailure([&] { f->readSequential(0, 2, [](int64_t, std::span<const uint8_t>) {}); },
                  kShortRead);
  struct Case {
    FileOp op;
    std::function<void()> action;
  };
  // The actions share one open file: a failed read, write, sync or size query leaves the handle in
  // place for the next case.
  const Case cases[] = {
      {FileOp::kRead, [&] { f->read(0, r); }},
      {FileOp::kRead, [&] { f->readSequential(0, 1, [](int64_t, std::span<const uint8_t>) {}); }},
      {FileOp::kWrite, [&] { f->write(0, r); }},
      {FileOp::kSync, [&] { f->write(0, r); }},
      {FileOp::kWrite, [&] { f->writeRun(0, r); }},
      {FileOp::kSync, [&] { f->writeRun(0, r); }},
      {FileOp::kSize, [&] { (void)f->recordCount(); }},
  };
  for (const Case& c : cases) {
    // Without this, the write fault of one case would stop the sync case after it before it
    // reached the sync, and the equal EIO would hide that.
    faulty.heal();
    faulty.failOn(c.op, EIO);
    expectIoFailure(c.action, EIO);
  }
  faulty.heal();
  faulty.failOn(FileOp::kClose, EIO);
  expectIoFailure([&] { f->close(); }, EIO);
  // The failed close above had already given up the handle, so this read finds none.
  expectIoFailure([&] { f->read(0, r); }, EBADF);  // closed
}

}  // namespace
}  // namespace platform
