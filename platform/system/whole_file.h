// SPDX-License-Identifier: GPL-3.0-or-later
// A file a program writes for other programs (an exported list): written whole, never
// over a file by mistake, and when it replaces one, the old or the new text whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/data_dir.h"

namespace platform {

// What to do with something already at the path.
enum class ExistingFile { kRefuse, kReplace };

// Writes `text` as the file at `path`. A device or a FIFO (such as /dev/stdout) is
// written in place. A regular file already there gives EEXIST with kRefuse and stays
// untouched; with kReplace it is replaced by one written beside it, forced to the disk
// and renamed over it, so a kill or a full disk leaves the old text or the new one whole
// (the new file keeps the old one's permissions). Anything else there gives EISDIR.
IoStatus writeWholeFile(const std::string& path, std::string_view text, ExistingFile existing);

}  // namespace platform
