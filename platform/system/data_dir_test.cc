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
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// One directory under test together with a way to plant and inspect its files.
struct Subject {
  virtual ~Subject() = default;
  virtual DataDir& dir() = 0;
  virtual void put(const std::string& name, const Bytes& bytes, bool readOnly = false) = 0;
  virtual Bytes contents(const std::string& name) = 0;
  virtual std::vector<std::string> names() = 0;
};

struct RealSubject : Subject {
  TempDir temp;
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

class DataDirTest : public ::testing::TestWithParam<std::function<std::unique_ptr<Subject>()>> {
 protected:
  void SetUp() override { s = GetParam()(); }
  std::unique_ptr<Subject> s;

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

TEST_P(DataDirTest, CreateTruncatesTheFileItFinds) {
  s->put("plessey.sys", {1, 2, 3, 4});
  std::unique_ptr<File> f;
  ASSERT_TRUE(s->dir().create("PLESSEY.SYS", &f).ok());
  ASSERT_TRUE(f->writeAt(0, Bytes{7}).ok());
  ASSERT_TRUE(f->close().ok());
  EXPECT_EQ(s->contents("plessey.sys"), Bytes{7});
}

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
  s->put("LISTFREQ.HRD", {7});
  for (const char* name : {"TRANSMIS.MOD", "LISTFREQ.HRD"}) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(s->dir().openReadOnly(Lower(name), &f).ok()) << name;
    const Bytes before = readAll(*f);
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
  ASSERT_TRUE(f->writeAt(4, Bytes{1, 2}).ok());
  ASSERT_TRUE(f->writeAt(0, Bytes{9}).ok());
  EXPECT_EQ(readAll(*f), (Bytes{9, 0, 0, 0, 1, 2}));
  Bytes out(4, 0xEE);
  size_t got = 0;
  ASSERT_TRUE(f->readAt(3, out, &got).ok());
  EXPECT_EQ(got, 3u);  // cut by the end of the file
  EXPECT_EQ(out, (Bytes{0, 1, 2, 0xEE}));
  ASSERT_TRUE(f->readAt(10, out, &got).ok());
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(f->close().ok());
  EXPECT_FALSE(f->close().ok());
}

TEST_P(DataDirTest, RemoveDeletesTheFileItFinds) {
  s->put("freqlist.ndx", {1});
  EXPECT_TRUE(s->dir().remove("FREQLIST.NDX").ok());
  EXPECT_FALSE(s->dir().exists("freqlist.ndx"));
  EXPECT_EQ(s->dir().remove("FREQLIST.NDX").code, ENOENT);
}

TEST_P(DataDirTest, CommittedReplacementTakesTheFoundName) {
  s->put("freqlist.ndx", {1, 2, 3, 4, 5});
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(s->dir().beginReplace("FREQLIST.NDX", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{8, 8}).ok());
  EXPECT_EQ(s->contents("freqlist.ndx"), (Bytes{1, 2, 3, 4, 5}));  // old until commit
  ASSERT_TRUE(r->commit().ok());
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
  r.reset();  // as after a failed write: never committed
  EXPECT_EQ(s->contents("FREQLIST.NDX"), (Bytes{1, 2, 3}));
  if (!s->names().empty()) {
    EXPECT_EQ(s->names(), std::vector<std::string>{"FREQLIST.NDX"});
  }
}

TEST_P(DataDirTest, ReplacementCreatesAMissingFile) {
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(s->dir().beginReplace("FREQLIST.NDX", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{4}).ok());
  ASSERT_TRUE(r->commit().ok());
  EXPECT_TRUE(s->dir().exists("FREQLIST.NDX"));
  EXPECT_EQ(s->contents("FREQLIST.NDX"), Bytes{4});
}

INSTANTIATE_TEST_SUITE_P(Real, DataDirTest, ::testing::Values([]() -> std::unique_ptr<Subject> {
                           return std::make_unique<RealSubject>();
                         }));
INSTANTIATE_TEST_SUITE_P(Memory, DataDirTest, ::testing::Values([]() -> std::unique_ptr<Subject> {
                           return std::make_unique<MemorySubject>();
                         }));

TEST(RealDataDir, LeftoverOfAnInterruptedReplacementIsOverwritten) {
  TempDir temp;
  temp.write("FREQLIST.NDX", {1});
  temp.write(std::string("FREQLIST.NDX") + kReplacementSuffix, {6, 6, 6, 6});
  RealDataDir dir(temp.path());
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(dir.beginReplace("FREQLIST.NDX", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{2}).ok());
  ASSERT_TRUE(r->commit().ok());
  EXPECT_EQ(temp.read("FREQLIST.NDX"), Bytes{2});
  EXPECT_EQ(temp.names(), std::vector<std::string>{"FREQLIST.NDX"});
}

// Replaces `name` in `dir` with `bytes` through beginReplace() and commit().
IoStatus replaceWith(DataDir& dir, const std::string& name, const Bytes& bytes) {
  std::unique_ptr<ReplacingFile> r;
  if (IoStatus s = dir.beginReplace(name, &r); !s.ok()) return s;
  if (IoStatus s = r->writeAt(0, bytes); !s.ok()) return s;
  return r->commit();
}

std::filesystem::perms modeOf(const std::string& path) {
  return std::filesystem::status(path).permissions();
}

struct PlantedLinkCase {
  const char* name;
  bool oldFilePresent;
};

void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.name; }

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLinkCase> {};

TEST_P(PlantedLinkTest, LinkAtTheReplacementNameIsNeitherFollowedNorTouched) {
  // Given a symbolic link planted at FREQLIST.NDX.new that leads to another file, the
  // replacement should still put the new contents under FREQLIST.NDX, leave that other
  // file as it was and the link where it was.
  TempDir temp;
  TempDir elsewhere;
  elsewhere.write("victim", {1, 2, 3});
  if (GetParam().oldFilePresent) temp.write("FREQLIST.NDX", {9, 9, 9, 9});
  const std::string planted = temp.file(std::string("FREQLIST.NDX") + kReplacementSuffix);
  std::filesystem::create_symlink(elsewhere.file("victim"), planted);

  RealDataDir dir(temp.path());
  ASSERT_TRUE(replaceWith(dir, "FREQLIST.NDX", {4, 5}).ok());
  EXPECT_EQ(temp.read("FREQLIST.NDX"), (Bytes{4, 5}));
  EXPECT_FALSE(std::filesystem::is_symlink(temp.file("FREQLIST.NDX")));
  EXPECT_EQ(elsewhere.read("victim"), (Bytes{1, 2, 3}));
  ASSERT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_EQ(std::filesystem::read_symlink(planted), elsewhere.file("victim"));
}

INSTANTIATE_TEST_SUITE_P(RealDataDir, PlantedLinkTest,
                         ::testing::Values(PlantedLinkCase{"OldFilePresent", true},
                                           PlantedLinkCase{"OldFileAbsent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RealDataDir, SymlinkedDataFileStaysALinkAndItsFileIsReplaced) {
  TempDir temp;
  TempDir elsewhere;
  elsewhere.write("presets", {1, 2, 3});
  std::filesystem::create_symlink(
      "../" + std::filesystem::path(elsewhere.path()).filename().string() + "/presets",
      temp.file("Plessey.SYS"));
  RealDataDir dir(temp.path());
  ASSERT_TRUE(replaceWith(dir, "PLESSEY.SYS", {7, 7}).ok());
  ASSERT_TRUE(std::filesystem::is_symlink(temp.file("Plessey.SYS")));
  EXPECT_EQ(elsewhere.read("presets"), (Bytes{7, 7}));
  EXPECT_EQ(elsewhere.names(), std::vector<std::string>{"presets"});
  EXPECT_EQ(temp.names(), std::vector<std::string>{"Plessey.SYS"});
}

TEST(RealDataDir, LinkedIndexDeletedAndWrittenAgainStaysALink) {
  // Given FREQLIST.NDX as a link to a file elsewhere, deleting it should delete that file
  // and keep the link, and the next replacement should put the file back where it leads.
  TempDir temp;
  TempDir elsewhere;
  elsewhere.write("index", {1, 2});
  std::filesystem::create_symlink(elsewhere.file("index"), temp.file("FREQLIST.NDX"));
  RealDataDir dir(temp.path());
  ASSERT_TRUE(dir.remove("freqlist.ndx").ok());
  EXPECT_FALSE(elsewhere.exists("index"));
  EXPECT_TRUE(std::filesystem::is_symlink(temp.file("FREQLIST.NDX")));
  EXPECT_FALSE(dir.exists("FREQLIST.NDX"));
  EXPECT_EQ(dir.remove("FREQLIST.NDX").code, ENOENT);

  ASSERT_TRUE(replaceWith(dir, "FREQLIST.NDX", {3}).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(temp.file("FREQLIST.NDX")));
  EXPECT_EQ(elsewhere.read("index"), Bytes{3});
  EXPECT_EQ(temp.names(), std::vector<std::string>{"FREQLIST.NDX"});
}

TEST(RealDataDir, ReplacementKeepsThePermissionBits) {
  TempDir temp;
  temp.write("Plessey.SYS", {1});
  std::filesystem::permissions(temp.file("Plessey.SYS"), std::filesystem::perms(0600));
  RealDataDir dir(temp.path());
  ASSERT_TRUE(replaceWith(dir, "Plessey.SYS", {2}).ok());
  EXPECT_EQ(modeOf(temp.file("Plessey.SYS")), std::filesystem::perms(0600));
  EXPECT_EQ(temp.read("Plessey.SYS"), Bytes{2});
}

TEST(RealDataDir, FolderThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  // Given a folder that takes no new file while its files are writable, should rewrite
  // the file itself at commit (shorter than before, mode kept), leave it alone when the
  // replacement is abandoned, and refuse a file that is not there yet.
  TempDir temp;
  temp.write("Plessey.SYS", {1, 2, 3, 4});
  std::filesystem::permissions(temp.file("Plessey.SYS"), std::filesystem::perms(0600));
  if (!temp.refuseNewFiles()) GTEST_SKIP() << "this file system cannot refuse new files";
  RealDataDir dir(temp.path());

  std::unique_ptr<ReplacingFile> abandoned;
  ASSERT_TRUE(dir.beginReplace("Plessey.SYS", &abandoned).ok());
  ASSERT_TRUE(abandoned->writeAt(0, Bytes{6}).ok());
  abandoned.reset();
  EXPECT_EQ(temp.read("Plessey.SYS"), (Bytes{1, 2, 3, 4}));

  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(dir.beginReplace("Plessey.SYS", &r).ok());
  ASSERT_TRUE(r->writeAt(0, Bytes{8, 8}).ok());
  EXPECT_EQ(temp.read("Plessey.SYS"), (Bytes{1, 2, 3, 4})) << "nothing written before commit";
  Bytes back(2);
  size_t got = 0;
  ASSERT_TRUE(r->readAt(0, back, &got).ok());
  EXPECT_EQ(back, (Bytes{8, 8}));
  ASSERT_TRUE(r->commit().ok());
  EXPECT_EQ(temp.read("Plessey.SYS"), (Bytes{8, 8}));
  EXPECT_EQ(modeOf(temp.file("Plessey.SYS")), std::filesystem::perms(0600));
  EXPECT_EQ(temp.names(), std::vector<std::string>{"Plessey.SYS"});

  std::unique_ptr<ReplacingFile> missing;
  const IoStatus refused = dir.beginReplace("FREQLIST.NDX", &missing);
  EXPECT_TRUE(refused.code == EACCES || refused.code == EPERM) << refused.code;
}

TEST(RealDataDir, SomethingElseAtTheReplacementNameIsLeftAlone) {
  // A leftover that is not a plain file of ours (here a folder) stays; the file is
  // rewritten in place.
  TempDir temp;
  temp.write("FREQLIST.NDX", {1, 2, 3});
  const std::string taken = temp.file(std::string("FREQLIST.NDX") + kReplacementSuffix);
  std::filesystem::create_directory(taken);
  RealDataDir dir(temp.path());
  ASSERT_TRUE(replaceWith(dir, "FREQLIST.NDX", {5}).ok());
  EXPECT_EQ(temp.read("FREQLIST.NDX"), Bytes{5});
  EXPECT_TRUE(std::filesystem::is_directory(taken));
}

TEST(RealDataDir, FolderAtTheDataFileNameIsNotReplaced) {
  TempDir temp;
  std::filesystem::create_directory(temp.file("FREQLIST.NDX"));
  RealDataDir dir(temp.path());
  EXPECT_EQ(replaceWith(dir, "FREQLIST.NDX", {5}).code, EISDIR);
  EXPECT_EQ(temp.names(), std::vector<std::string>{"FREQLIST.NDX"});
}

// Given a FIFO, a device or a folder at a data file's name, every way of opening it
// should refuse at once, without blocking, and leave it as it was.
TEST(RealDataDir, AnythingButARegularFileIsRefusedAtOnce) {
  TempDir temp;
  ASSERT_EQ(::mkfifo(temp.file("LISTFREQ.HRD").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", temp.file("Plessey.SYS"));
  std::filesystem::create_directory(temp.file("TRANSMIS.MOD"));
  RealDataDir dir(temp.path());
  for (const char* name : {"LISTFREQ.HRD", "Plessey.SYS", "TRANSMIS.MOD"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<File> file;
    EXPECT_EQ(dir.openReadOnly(name, &file).code, kNotRegularFile);
    EXPECT_EQ(dir.openExisting(name, &file).code, kNotRegularFile);
    EXPECT_EQ(dir.create(name, &file).code, kNotRegularFile);
    std::unique_ptr<ReplacingFile> replacing;
    const int replaced = dir.beginReplace(name, &replacing).code;
    EXPECT_TRUE(replaced == kNotRegularFile || replaced == EISDIR) << replaced;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(temp.file("LISTFREQ.HRD")));
  EXPECT_EQ(temp.names(),
            (std::vector<std::string>{"LISTFREQ.HRD", "Plessey.SYS", "TRANSMIS.MOD"}));
}

// Given a data file that is a link made by another owner than its file's (planted in a
// folder others may write), should read through it but never write, truncate, replace or
// delete through it, and name it.
TEST(RealDataDir, ALinkToAnotherOwnersFileIsReadButNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another owner needs root";
  TempDir temp;
  TempDir elsewhere;
  elsewhere.write("victim", {1, 2, 3});
  for (const char* name : {"Plessey.SYS", "FREQLIST.NDX"}) {
    std::filesystem::create_symlink(elsewhere.file("victim"), temp.file(name));
    ASSERT_EQ(::lchown(temp.file(name).c_str(), 65534, 65534), 0);
  }
  RealDataDir dir(temp.path());
  std::unique_ptr<File> file;
  ASSERT_TRUE(dir.openReadOnly("Plessey.SYS", &file).ok());
  EXPECT_EQ(dir.openExisting("Plessey.SYS", &file).code, kForeignLink);
  EXPECT_EQ(dir.create("Plessey.SYS", &file).code, kForeignLink);
  EXPECT_EQ(replaceWith(dir, "Plessey.SYS", {9}).code, kForeignLink);
  EXPECT_EQ(dir.remove("FREQLIST.NDX").code, kForeignLink);
  EXPECT_EQ(elsewhere.read("victim"), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir.foreignLink("PLESSEY.SYS"),
            temp.file("Plessey.SYS") + " -> " + elsewhere.file("victim"));

  // The operator's own link to an own file is written through as before.
  ASSERT_EQ(::lchown(temp.file("Plessey.SYS").c_str(), 0, 0), 0);
  EXPECT_EQ(dir.foreignLink("Plessey.SYS"), "");
  EXPECT_TRUE(replaceWith(dir, "Plessey.SYS", {9}).ok());
  EXPECT_EQ(elsewhere.read("victim"), Bytes{9});
}

TEST(FaultyDataDir, FailsTheChosenOperationOnTheChosenFileAfterSomeCalls) {
  MemoryDataDir memory;
  memory.put("A", {1});
  memory.put("B", {1});
  FaultyDataDir dir(&memory);
  dir.failOn(FileOp::kWrite, ENOSPC, "a", /*okCalls=*/1);
  std::unique_ptr<File> a, b;
  ASSERT_TRUE(dir.openExisting("A", &a).ok());
  ASSERT_TRUE(dir.openExisting("B", &b).ok());
  EXPECT_TRUE(a->writeAt(0, Bytes{2}).ok());
  EXPECT_EQ(a->writeAt(0, Bytes{3}).code, ENOSPC);
  EXPECT_TRUE(b->writeAt(0, Bytes{3}).ok());
  EXPECT_EQ(memory.contents("A"), Bytes{2});
  EXPECT_EQ(dir.calls(FileOp::kWrite), 3);
  dir.failOn(FileOp::kCommit, EIO);
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(dir.beginReplace("A", &r).ok());
  EXPECT_EQ(r->commit().code, EIO);
  r.reset();
  EXPECT_EQ(memory.contents("A"), Bytes{2});
  dir.heal();
  EXPECT_TRUE(a->writeAt(0, Bytes{4}).ok());
}

TEST(FaultyDataDir, FailsTheReadOnlyOpenApartFromTheOther) {
  MemoryDataDir memory;
  memory.put("A", {1}, /*readOnly=*/true);
  FaultyDataDir dir(&memory);
  std::unique_ptr<File> f;
  dir.failOn(FileOp::kOpen, EIO);
  ASSERT_TRUE(dir.openReadOnly("A", &f).ok());
  dir.heal();
  dir.failOn(FileOp::kOpenReadOnly, EROFS, "a");
  EXPECT_EQ(dir.openReadOnly("A", &f).code, EROFS);
  EXPECT_EQ(dir.openExisting("A", &f).code, EACCES);  // the directory's own refusal
  EXPECT_EQ(dir.calls(FileOp::kOpenReadOnly), 2);
}

}  // namespace
}  // namespace platform
