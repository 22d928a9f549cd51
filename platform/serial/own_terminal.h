// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a device path names the terminal this process runs on, so that the
// receiver's frames are never written into the operator's screen.
#pragma once

#include <string>

namespace platform {

// The reason a refused open gives.
inline constexpr const char* kOwnTerminal = "this console's own terminal";

// True when `path` (after symbolic links) is the same character device as the
// process's controlling terminal, or as a terminal on standard input, output or
// error. /dev/tty counts whenever the process has a controlling terminal.
[[nodiscard]] bool isOwnTerminal(const std::string& path);

}  // namespace platform
