// SPDX-License-Identifier: GPL-3.0-or-later
// The demo station list shipped with the program (data/demo-stations.csv), built into
// the console so that --init --demo needs no file of its own.
#pragma once

#include <cstdint>
#include <span>

namespace pr2250 {

// The bytes of the demo list, a CSV of pr2250rc-db's own format.
std::span<const uint8_t> ShippedDemoList();

}  // namespace pr2250
