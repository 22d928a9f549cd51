// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the database out: every index entry in frequency order, with the record it
// points at, as our CSV, gqrx bookmarks, CHIRP's generic CSV or an SDR++ export.
#pragma once

#include <string>

#include "dbtool/data_set.h"
#include "dbtool/formats.h"

namespace pr2250::dbtool {

// The header line of our CSV.
inline constexpr const char* kCsvHeader =
    "frequency_hz,mode,comment,receiver_mode,filter,agc,bfo,class,scan,record";

// The whole file; `format` is not kEibi (schedules are only read).
std::string ExportList(const DataSet& set, Format format);

}  // namespace pr2250::dbtool
