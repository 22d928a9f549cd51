// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the real data directory's safe replacement: leftovers, links planted at the
// replacement's name or made by another owner, the permission bits, folders that take no
// new file, and names that are no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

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

// Given the operator's own link that passes through a link to a folder made by another
// owner, should refuse writing as for another owner's link to the file itself: that
// folder link decides where the write goes.
TEST(RealDataDir, ALinkToAFolderMadeByAnotherOwnerIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another owner needs root";
  TempDir temp;
  TempDir elsewhere;
  elsewhere.write("victim", {1, 2, 3});
  std::filesystem::create_symlink(elsewhere.path(), temp.file("folder"));
  ASSERT_EQ(::lchown(temp.file("folder").c_str(), 65534, 65534), 0);
  std::filesystem::create_symlink("folder/victim", temp.file("Plessey.SYS"));
  RealDataDir dir(temp.path());
  std::unique_ptr<File> file;
  EXPECT_EQ(dir.openExisting("Plessey.SYS", &file).code, kForeignLink);
  EXPECT_EQ(replaceWith(dir, "Plessey.SYS", {9}).code, kForeignLink);
  EXPECT_EQ(elsewhere.read("victim"), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir.foreignLink("Plessey.SYS"),
            temp.file("Plessey.SYS") + " -> " + elsewhere.file("victim"));
}

}  // namespace
}  // namespace platform
