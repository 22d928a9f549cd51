// SPDX-License-Identifier: GPL-3.0-or-later
// The step-by-step walk along a chain of symbolic links, with O_PATH and O_NOFOLLOW.
#include "platform/system/link_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Resolves a path by hand, one name at a time, each opened relative to a folder descriptor already
// held, so a rename elsewhere cannot redirect steps already taken. A queue of pending names drives
// the walk: a link puts its target's names at the front, a folder becomes the next base, and the
// last name that is no link fills the result.
constexpr int kMaxLinks = 40;  // as the kernel's own limit

// The names of `path` between its slashes, "." and empty ones left out.
std::deque<std::string> partsOf(const std::string& path) {
  // ".." stays in the list and is left to openat(), so "a//./../b/" gives "a", "..", "b".
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

std::string joined(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder).append("/").append(name);
  return path;
}

// Reads the link that `node` (an O_PATH descriptor of it) is.
IoStatus readLink(int node, std::string* target) {
  char text[PATH_MAX];
  const ssize_t n = ::readlinkat(node, "", text, sizeof text);
  if (n < 0) return {errno};
  if (n == 0) return {ENOENT};
  // A full buffer may mean a cut-off target, so it counts as too long.
  if (static_cast<size_t>(n) == sizeof text) return {ENAMETOOLONG};
  target->assign(text, static_cast<size_t>(n));
  return {};
}

}  // namespace

IoStatus followLinks(const std::string& path, LinkEnd* end) {
  const size_t slash = path.rfind('/');
  std::string folderText = slash == std::string::npos ? "." : path.substr(0, slash);
  if (slash == 0) folderText = "";
  // Links in this leading folder part are followed by the kernel, and their owners are not
  // recorded.
  UniqueFd folder(
      ::open(folderText.empty() ? "/" : folderText.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return {errno};
  std::deque<std::string> parts = partsOf(slash == std::string::npos ? path : path.substr(slash));
  if (parts.empty()) return {EISDIR};
  std::vector<uid_t> linkOwners;
  while (true) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    UniqueFd node(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (node && ::fstat(node.get(), &st) != 0) return {errno};
    // Only the last name may be missing; a link met earlier may still have led here.
    if (!node && !(errno == ENOENT && last)) return {errno};
    if (node && S_ISLNK(st.st_mode)) {
      if (linkOwners.size() == kMaxLinks) return {ELOOP};
      linkOwners.push_back(st.st_uid);
      std::string target;
      if (IoStatus s = readLink(node.get(), &target); !s.ok()) return s;
      std::deque<std::string> inner = partsOf(target);
      // With "victim" still pending, a link to "/x/y" leaves "x", "y", "victim". A relative target
      // goes on from the folder holding the link.
      parts.insert(parts.begin(), inner.begin(), inner.end());
      if (target.front() == '/') {
        folder = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) return {errno};
        folderText.clear();
      }
      if (parts.empty()) parts.push_back(".");  // a link to "/" or to its own folder
      continue;
    }
    if (!last) {
      if (!node) return {ENOENT};
      if (!S_ISDIR(st.st_mode)) return {ENOTDIR};
      folder = std::move(node);
      folderText = joined(folderText, part);
      continue;
    }
    end->exists = static_cast<bool>(node);
    end->status = st;
    end->path = joined(folderText, part);
    end->name = std::move(part);
    end->folder = std::move(folder);
    const uid_t owner = end->exists ? st.st_uid : ::geteuid();
    // A foreign link is flagged, not returned as an error, so the caller must check it. For a file
    // of uid 1000, links by 1000 or 0 pass and one by 65534 fails.
    end->foreignLink = false;
    for (const uid_t linkOwner : linkOwners) {
      if (linkOwner != owner && linkOwner != 0) end->foreignLink = true;
    }
    return {};
  }
}

// Inode numbers are unique only within one device, so both must match.
bool sameFile(const struct stat& opened, const LinkEnd& end) {
  return end.exists && opened.st_dev == end.status.st_dev && opened.st_ino == end.status.st_ino;
}

}  // namespace platform
