// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings the heard log's rows name, removed from the folder each was made in: heard/
// in the data folder, or the absolute folder --record named. A row's name is trusted only
// as a plain file name of a recording's form, inside that folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "heard/heard_db.h"

namespace pr2250 {

struct RecordingsRemoved {
  int removed = 0;
  int missing = 0;  // named by a row but not there, or named as no recording is
};

// Removes the recordings from their folders. Each name is removed as one entry of its
// folder held open (unlinkat), so that nothing outside the folder is reached and a link
// is removed, never what it points to; the default folder is never reached through a
// link, one --record named may be.
RecordingsRemoved removeRecordings(const std::string& dataFolder,
                                   const std::vector<HeardRecording>& recordings);

}  // namespace pr2250
