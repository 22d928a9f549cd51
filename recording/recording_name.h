// SPDX-License-Identifier: GPL-3.0-or-later
// The file name of a hold's recording, YYYYMMDDTHHMMSSZ_HERTZ_MODE.flac: its UTC start,
// frequency and mode, so that a folder listed by name lists the recordings in the order
// they were heard.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pr2250 {

// `utcStart` in seconds since the epoch. The mode's trailing blanks are dropped; a blank,
// '/', or any byte that is not printable ASCII becomes '-' so the name stays one file
// name in every shell; an empty mode is "-".
std::string recordingFileName(std::time_t utcStart, int64_t hertz, std::string_view mode);

// The UTC start a recording's name tells; none for a name that is not a recording's.
std::optional<std::time_t> recordingStart(std::string_view fileName);

// Whether `name` may be taken for one of our recordings and removed: one entry of a folder
// (no '/', no NUL) of a recording's form. A row of the heard log is trusted no further.
bool isRecordingFileName(std::string_view name);

}  // namespace pr2250
