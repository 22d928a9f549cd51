// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDatabase: the frequency database as a program has it open. The console's is owned
// by its DataFiles, filled at start-up and emptied at shutdown, and lent to the windows
// that show and change it; a test or a tool holds one of its own.
#pragma once

#include <memory>

#include "database/keyed_collection.h"

namespace pr2250 {

struct OpenDatabase {
  // The transmission-mode catalogue read from TRANSMIS.MOD; null until it is read.
  std::unique_ptr<StringKeyCollection> ModeCatalogue;
};

}  // namespace pr2250
