// SPDX-License-Identifier: GPL-3.0-or-later
// A second user for tests of what a neighbour on the same machine may do: made with
// useradd the first time it is needed, which only root may do.
#pragma once

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

struct SecondUser {
  uid_t uid;
  gid_t gid;
};

inline constexpr const char* kSecondUserName = "pr2250rc-neighbour";

// The neighbour's ids, or none (with `*why` saying so) where tests run as another user
// than root or useradd cannot make the account.
inline std::optional<SecondUser> findOrMakeSecondUser(std::string* why) {
  if (::geteuid() != 0) {
    *why = "making a second user needs root";
    return std::nullopt;
  }
  // Test binaries running side by side may race to make it; one of them wins.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (const struct passwd* user = ::getpwnam(kSecondUserName)) {
      return SecondUser{user->pw_uid, user->pw_gid};
    }
    const std::string command = std::string("useradd --system --no-create-home --shell ") +
                                "/usr/sbin/nologin " + kSecondUserName + " >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(command.c_str());
  }
  *why = std::string("useradd could not make the user ") + kSecondUserName;
  return std::nullopt;
}

}  // namespace platform
