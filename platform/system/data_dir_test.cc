// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the data directories: case-insensitive names, the read-only rule, positioned
// access and the safe replacement, on the real folder and the in-memory one alike.
#include "platform/system/data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/system/faulty_data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Lower(std::string name) {
  // tolower() is defined only for unsigned char values and EOF, so a char that may be negative is
  // cast first.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// One directory under test together with a way to plant and inspect its files.
struct Subject {
  // The fixture owns its subject through a pointer to this base, so deleting it must reach the
  // derived destructor.
  virtual ~Subject() = default;
  virtual DataDir& dir() = 0;
  // The tests call put() through Subject, so this default applies whichever subject runs; the
  // overrides declare none of their own.
  virtual void put(const std::string& name, const Bytes& bytes, bool readOnly = false) = 0;
  virtual Bytes contents(const std::string& name) = 0;
  // An empty list means the names are not known, not that the folder is empty: the tests compare
  // names only when there are some.
  virtual std::vector<std::string> names() = 0;
};

struct RealSubject : Subject {
  TempDir temp;
  // Must stay below `temp`: members are initialised in the order they are declared, and this one
  // needs temp.path().
  RealDataDir real{temp.path()};
  DataDir& dir() override { return real; }
  void put(const std::string& name, const Bytes& bytes, bool readOnly) override {
    temp.write(name, bytes);
    if (readOnly) temp.makeReadOnly(name);
  }
  Bytes contents(const std::string& name) override { return temp.read(name); }
  std::vector<std::string> names() override { return temp.names(); }
};

struct MemorySubject : Subject {
  MemoryDataDir memory;
  std::vector<std::string> planted;
  DataDir& dir() override { return memory; }
  void put(const std::string& name, const Bytes& bytes, bool readOnly) override {
    memory.put(name, bytes, readOnly);
  }
  Bytes contents(const std::string& name) override { return memory.contents(name); }
  std::vector<std::string> names() override { return {}; }  // not tracked
};

// The parameter is a factory rather than a subject, so SetUp() can build a new one for each test
// and no test sees the files another planted.
class DataDirTest : public ::testing::TestWithParam<std::function<std::unique_ptr<Subject>()>> {
 protected:
  void SetUp() override { s = GetParam()(); }
  std::unique_ptr<Subject> s;

  // Asks for the size, reads that much from offset 0 and trims the result to what arrived. The
  // checks are EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns Bytes.
  Bytes readAll(File& f) {
    int64_t size = 0;
    EXPECT_TRUE(f.size(&size).ok());
    Bytes out(static_cast<size_t>(size));
    size_t got = 0;
    EXPECT_TRUE(f.readAt(0, out, &got).ok());
    out.resize(got);
    return out;
  }
};

// On the real folder the first spelling is found by resolve()'s lstat() and the other two by its
// scan of the folder.
TEST_P(DataDirTest, FindsNamesWhateverTheirCase) {
  s->put("plessey.sys", {1, 2, 3});
  for (const char* name : {"plessey.sys", "PLESSEY.SYS", "Plessey.SYS"}) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(s->dir().openExisting(name, &f).ok()) << name;
    EXPECT_EQ(readAll(*f), (Bytes{1, 2, 3})) << name;
    EXPECT_TRUE(s->dir().exists(name));
  }
  int64_t size = 0;
  ASSERT_TRUE(s->dir().fileSize("PLESSEY.SYS", &size).ok());
  EXPECT_EQ(size, 3);
}

// The two files differ only in name case and content, so the byte read back tells which one was
// opened.
TEST_P(DataDirTest, ExactNameIsPreferred) {
  s->put("freqlist.ndx", {1});
  s->put("FREQLIST.NDX", {2});
  std::unique_ptr<File> f;
  ASSERT_TRUE(s->dir().openExisting("FREQLIST.NDX", &f).ok());
  EXPECT_EQ(readAll(*f), Bytes{2});
}

TEST_P(DataDirTest, MissingFileDoesNotOpenAndIsCreatedUnderTheGivenName) {
  std::unique_ptr<File> f;
  EXPECT_EQ(s->dir().openExisting("LISTFREQ.HRD", &f).code, ENOENT);
  ASSERT_TRUE(s->dir().create("LISTFREQ.HRD", &f).ok());
  ASSERT_TRUE(f->writeAt(0, Bytes{9}).ok());
  ASSERT_TRUE(f->close().ok());
  EXPECT_EQ(s->contents("LISTFREQ.HRD"), Bytes{9});
}

// One byte is written over four. Without the truncation the file would read 7, 2, 3, 4, and had
// create() ignored case, the planted file would still hold its old bytes.
TEST_P(DataDirTest, CreateTruncatesTheFileItFinds) {
  s->put("plessey.sys", {1, 2, 3, 4});
  std::unique_ptr<File> f;
  ASSERT_TRUE(s->dir().create("PLESSEY.SYS", &f).ok());
  ASSERT_TRUE(f->writeAt(0, Bytes{7}).ok());
  ASSERT_TRUE(f->close().ok());
  EXPECT_EQ(s->contents("plessey.sys"), Bytes{7});
}

// Covers the calls that could change a file. remove() matters most on a real folder: unlink() asks
// for write permission on the folder, not on the file, so only the explicit check of the mode bits
// refuses it. The lower-case name shows that the rule applies to the file found, not to the name
// as typed.
TEST_P(DataDirTest, ReadOnlyFileIsNeitherOpenedNorChanged) {
  s->put("TRANSMIS.MOD", {5}, /*readOnly=*/true);
  std::unique_ptr<File> f;
  std::unique_ptr<ReplacingFile> r;
  EXPECT_EQ(s->dir().openExisting("transmis.mod", &f).code, EACCES);
  EXPECT_EQ(s->dir().create("TRANSMIS.MOD", &f).code, EACCES);
  EXPECT_EQ(s->dir().beginReplace("TRANSMIS.MOD", &r).code, EACCES);
  EXPECT_EQ(s->dir().remove("TRANSMIS.MOD").code, EACCES);
  EXPECT_EQ(s->contents("TRANSMIS.MOD"), Bytes{5});
}

TEST_P(DataDirTest, ReadOnlyOpenReadsAReadOnlyFileAndWritesNothing) {
  s->put("TRANSMIS.MOD", {5, 6}, /*readOnly=*/true);
  // This file is writable, so the EBADF below must come from how it was opened and not from its
  // permission bits.
  s->put("LISTFREQ.HRD", {7});
  for (const char* name : {"TRANSMIS.MOD", "LISTFREQ.HRD"}) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(s->dir().openReadOnly(Lower(name), &f).ok()) << name;
    const Bytes before = readAll(*f);
    // Two empty results would compare equal and make the checks below prove nothing.
    EXPECT_FALSE(before.empty()) << name;
    EXPECT_EQ(f->writeAt(0, Bytes{9}).code, EBADF) << name;
    EXPECT_EQ(readAll(*f), before) << name;
    EXPECT_EQ(s->contents(name), before) << name;
    EXPECT_TRUE(f->close().ok()) << name;
  }
  std::unique_ptr<File> f;
  EXPECT_EQ(s->dir().openReadOnly("FREQLIST.NDX", &f).code, ENOENT);
}

TEST_P(DataDirTest, PositionedReadAndWrite) {
  std::unique_ptr<File> f;
  ASSERT_TRUE(s->dir().create("X", &f).ok());
  // Writing past the end leaves a gap at offsets 0 to 3 that must read as zeros. The next write
  // fills only the first of them, giving 9, 0, 0, 0, 1, 2.
  ASSERT_TRUE(f->writeAt(4, Bytes{1, 2}).ok());
  ASSERT_TRUE(f->writeAt(0, Bytes{9}).ok());
  EXPECT_EQ(readAll(*f), (Bytes{9, 0, 0, 0, 1, 2}));
  // The filler shows which bytes a read touches: from offset 3 of six bytes only three arrive, so
  // the fourth must still be 0xEE.
  Bytes out(4, 0xEE);
  size_t got = 0;
  ASSERT_TRUE(f->readAt(3, out, &got).ok());
  EXPECT_EQ(got, 3u);  // cut by the end of the file
  EXPECT_EQ(out, (Bytes{0, 1, 2, 0xEE}));
  // Starting beyond the end is a success with nothing read, not an error.
  ASSERT_TRUE(f->readAt(10, out, &got).ok());
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(f->close().ok());
  // The first close gave up the descriptor, so a second one must report failure rather than close
  // a number that may since belong to another file.
  EXPECT_FALSE(f->close().ok());
}

TEST_P(DataDirTest, RemoveDeletesTheFileItFinds) {
  s->put("freqlist.ndx", {1});
  EXPECT_TRUE(s->dir().remove("FREQLIST.NDX").ok());
  EXPECT_FALSE(s->dir().exists("freqlist.ndx"));
  EXPECT_EQ(s->dir().remove("FREQLIST.NDX").code, ENOENT);
}

// Five bytes give way to two, so a tail left from the old contents would show. The name asked for
// is upper case, yet the file keeps its lower-case name.
TEST_P(DataDirTest, CommittedReplacementTakesTheFoundName) {
  s->put("freqlist.ndx", {1, 2, 3, 4, 5});
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(s->dir().beginReplace("FREQLIST.NDX", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{8, 8}).ok());
  EXPECT_EQ(s->contents("freqlist.ndx"), (Bytes{1, 2, 3, 4, 5}));  // old until commit
  ASSERT_TRUE(r->commit().ok());
  // Destroying a committed replacement must not undo it. The names are checked after this, when a
  // leftover NAME.new would show.
  r.reset();
  EXPECT_EQ(s->contents("freqlist.ndx"), (Bytes{8, 8}));
  if (!s->names().empty()) {
    EXPECT_EQ(s->names(), std::vector<std::string>{"freqlist.ndx"});
  }
}

TEST_P(DataDirTest, AbandonedReplacementLeavesTheOldFileAndNoTrace) {
  s->put("FREQLIST.NDX", {1, 2, 3});
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(s->dir().beginReplace("FREQLIST.NDX", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{7}).ok());
  // On the real folder the destructor closes and unlinks NAME.new, which the check of the names
  // relies on.
  r.reset();  // as after a failed write: never committed
  EXPECT_EQ(s->contents("FREQLIST.NDX"), (Bytes{1, 2, 3}));
  if (!s->names().empty()) {
    EXPECT_EQ(s->names(), std::vector<std::string>{"FREQLIST.NDX"});
  }
}

// With no old file there is no owner or mode to copy, and commit() gives the new file the name as
// asked for.
TEST_P(DataDirTest, ReplacementCreatesAMissingFile) {
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(s->dir().beginReplace("FREQLIST.NDX", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{4}).ok());
  ASSERT_TRUE(r->commit().ok());
  EXPECT_TRUE(s->dir().exists("FREQLIST.NDX"));
  EXPECT_EQ(s->contents("FREQLIST.NDX"), Bytes{4});
}

// Each suite has one factory, so every TEST_P above runs once per kind of directory. Another kind
// joins with its own Subject and one more instantiation.
INSTANTIATE_TEST_SUITE_P(Real, DataDirTest, ::testing::Values([]() -> std::unique_ptr<Subject> {
                           return std::make_unique<RealSubject>();
                         }));
INSTANTIATE_TEST_SUITE_P(Memory, DataDirTest, ::testing::Values([]() -> std::unique_ptr<Subject> {
                           return std::make_unique<MemorySubject>();
                         }));

}  // namespace
}  // namespace platform
