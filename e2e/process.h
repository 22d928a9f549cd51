// SPDX-License-Identifier: GPL-3.0-or-later
// Running a helper program (tmux, stty) and collecting what it prints, and the
// temporary folders the tests work in.
#pragma once

#include <string>
#include <vector>

#include "platform/system/temp_dir.h"

namespace e2e {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string output;
};

// Runs argv[0] with the arguments (no shell) and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv);

// The tests' data directories are the platform's temporary folders.
using TempDir = platform::TempDir;

}  // namespace e2e
