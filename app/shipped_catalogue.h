// SPDX-License-Identifier: GPL-3.0-or-later
// The mode catalogue shipped with the program, built from data/modes.txt into the
// console so that --init needs no file of its own.
#pragma once

#include <cstdint>
#include <span>

namespace pr2250 {

// The bytes of the shipped TRANSMIS.MOD.
std::span<const uint8_t> ShippedCatalogue();

}  // namespace pr2250
