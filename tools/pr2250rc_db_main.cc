// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db: lists, checks, exports and imports the frequency database of a data
// directory, reading and writing its files exactly as the console does.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "database/keyed_collection.h"
#include "dbtool/commands.h"
#include "platform/system/io_failure.h"
#include "platform/system/translation.h"
#include "platform/terminal/visible_text.h"

namespace {

// A failure inside a data file after it was opened: one line, and the status that says
// a file could not be read or written.
void endOnIoFailure(const platform::IoFailure& failure) {
  std::cout.flush();
  const std::string line = "pr2250rc-db: " + platform::describeIoFailure(failure) + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  _exit(pr2250::dbtool::kExitTrouble);
}

}  // namespace

int main(int argc, char** argv) {
  platform::useOperatorLanguage(platform::TextEncoding::kLocale);
  platform::setIoFailureHandler(endOnIoFailure);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return pr2250::dbtool::RunDbTool(args, platform::localeCharset(), std::cin, std::cout, std::cerr);
}
