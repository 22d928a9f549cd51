// SPDX-License-Identifier: GPL-3.0-or-later
// A database entry as the scan knows it across runs.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace pr2250 {

// Its frequency and mode.
struct ScanEntryKey {
  int32_t frequency = 0;
  std::string mode;
  friend auto operator<=>(const ScanEntryKey&, const ScanEntryKey&) = default;
};

}  // namespace pr2250
