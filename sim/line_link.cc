// SPDX-License-Identifier: GPL-3.0-or-later
// Making and removing the link to the pseudo-terminal.
#include "sim/line_link.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace pr2250::sim {
namespace {

namespace fs = std::filesystem;

// Keeps the simulator's symbolic link from harming what others put under the same name. Both entry
// points look at the link itself through symlink_status(), so a link whose pseudo-terminal is gone
// still counts as present. makeLineLink() replaces only a link into /dev/pts/; removeLineLink() is
// stricter and wants the exact target it is given.
bool isOurKindOfLink(const fs::path& link) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(link, error))) return false;
  const fs::path target = fs::read_symlink(link, error);
  return !error && target.string().starts_with("/dev/pts/");
}

}  // namespace

std::string makeLineLink(const std::string& link, const std::string& target) {
  std::error_code error;
  const bool taken = fs::exists(fs::symlink_status(link, error));
  if (taken && !isOurKindOfLink(link))
    return link + ": exists and is not a link to a pseudo-terminal; not replaced";
  // Made beside it and renamed over it, so the name never points nowhere.
  const std::string fresh = link + ".new-" + std::to_string(getpid());
  // Clears a leftover under the helper name, on which create_symlink() would fail.
  fs::remove(fresh, error);
  fs::create_symlink(target, fresh, error);
  if (!error) fs::rename(fresh, link, error);
  if (error) {
    // A second code, so that the clean-up does not overwrite the error reported below.
    std::error_code ignored;
    fs::remove(fresh, ignored);
    return link + ": " + error.message();
  }
  return "";
}

void removeLineLink(const std::string& link, const std::string& target) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(link, error))) return;
  if (fs::read_symlink(link, error) == fs::path(target) && !error) fs::remove(link, error);
}

}  // namespace pr2250::sim
