// SPDX-License-Identifier: GPL-3.0-or-later
// Small files of state a program keeps between runs under the user's state folder
// ($XDG_STATE_HOME, by default ~/.local/state): read whole, written whole without waiting
// for the disk, for settings whose loss costs no data.
#pragma once

#include <cstddef>
#include <string>

#include "platform/system/data_dir.h"

namespace platform {

// The folder `program` keeps its state in: $XDG_STATE_HOME/program when that variable
// holds an absolute path, else $HOME/.local/state/program; empty when neither is set.
std::string stateFolder(const std::string& program);

// Reads the whole file at `path` (absolute) into `*text`. ENOENT when there is none, EFBIG
// when it is longer than `maxBytes`; a file that is not a regular file (a link, a device)
// is refused with EINVAL and not opened for reading. As OpenSSH does with its files, the
// folder must be ours and writable by us alone (else kUntrustedFolder; a folder that is a
// link must be our link or root's), and so must the file (else kUntrustedFile).
IoStatus readStateFile(const std::string& path, size_t maxBytes, std::string* text);

// Writes `text` as the file at `path`, making its folder (mode 0700) when needed: to a
// file beside it, renamed into place, so a reader sees the old or the new file whole.
// Nothing is written into a folder readStateFile would not trust (kUntrustedFolder), nor
// over a file another user owns or that group or others may write (kUntrustedFile).
// Nothing is forced to the disk, so this never waits on a slow one; a crash right after
// may cost the new contents.
IoStatus writeStateFile(const std::string& path, const std::string& text);

}  // namespace platform
