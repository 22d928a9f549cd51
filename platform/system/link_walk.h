// SPDX-License-Identifier: GPL-3.0-or-later
// Following a data file's symbolic links one step at a time, each step taken from a folder
// held open, so that who made each link and what the chain ends at are judged on the very
// links and the very file that are then opened, written, renamed or deleted, whatever
// another user swaps in the folder meanwhile.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/system/data_dir.h"
#include "platform/system/unique_fd.h"

namespace platform {

// Where a chain of links ends. The chain passed the test of owners when every link in it
// (a link to a folder on the way too) was made by the owner of the file it ends at, or by
// root; for a file still to be made, by us, who would own it. Another user's link could
// otherwise make us write, truncate, replace or delete any file we may write.
struct LinkEnd {
  UniqueFd folder;           // the folder that holds the end, opened with O_PATH
  std::string name;          // the end's name in that folder
  std::string path;          // the end's path as text, for messages
  bool exists = false;       // something other than a link is there
  struct stat status {};     // the end's, when it exists
  bool foreignLink = false;  // a link on the way failed the test of owners
};

// Follows the links at `path` (whose folder is taken as given) to their end: ENOENT for a
// link to nothing at all or through a missing folder, ELOOP past 40 links, ENOTDIR where
// a name on the way is no folder. A missing end is no error: `exists` is false.
IoStatus followLinks(const std::string& path, LinkEnd* end);

// Whether `opened` (a descriptor's fstat) is the file `end` found.
bool sameFile(const struct stat& opened, const LinkEnd& end);

}  // namespace platform
