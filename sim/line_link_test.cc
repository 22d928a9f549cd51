// SPDX-License-Identifier: GPL-3.0-or-later
// The link to the pseudo-terminal: made, replaced only when it is one of ours, removed
// only while it still points at our line.
#include "sim/line_link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/temp_dir.h"

namespace pr2250::sim {
namespace {

namespace fs = std::filesystem;

TEST(LineLink, MakesReplacesAStaleOneAndRemovesItsOwn) {
  platform::TempDir dir;
  const std::string link = dir.file("COM3");
  fs::create_symlink("/dev/pts/999", link);  // left by a run that was killed
  ASSERT_EQ(makeLineLink(link, "/dev/pts/4"), "");
  EXPECT_EQ(fs::read_symlink(link), "/dev/pts/4");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"COM3"}) << "no helper name left behind";

  removeLineLink(link, "/dev/pts/5");
  EXPECT_TRUE(fs::is_symlink(link)) << "a link another run made since is left";
  removeLineLink(link, "/dev/pts/4");
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST(LineLink, LeavesWhatIsNotALinkToAPseudoTerminal) {
  // Given a file and a link to a real device at the names, should refuse and keep them.
  platform::TempDir dir;
  dir.write("file", {1, 2, 3});
  fs::create_symlink("/dev/ttyUSB0", dir.file("usb"));
  EXPECT_EQ(makeLineLink(dir.file("file"), "/dev/pts/4"),
            dir.file("file") + ": exists and is not a link to a pseudo-terminal; not replaced");
  EXPECT_NE(makeLineLink(dir.file("usb"), "/dev/pts/4"), "");
  EXPECT_EQ(dir.read("file"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs::read_symlink(dir.file("usb")), "/dev/ttyUSB0");
  removeLineLink(dir.file("file"), "/dev/pts/4");
  EXPECT_TRUE(dir.exists("file"));
}

TEST(LineLink, ReportsAFolderThatIsNotThere) {
  platform::TempDir dir;
  const std::string error = makeLineLink(dir.file("missing/COM3"), "/dev/pts/4");
  EXPECT_TRUE(error.starts_with(dir.file("missing/COM3") + ": ")) << error;
}

}  // namespace
}  // namespace pr2250::sim
