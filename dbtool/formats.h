// SPDX-License-Identifier: GPL-3.0-or-later
// The list formats the database tool reads and writes, and how a receiver mode is named
// in each of them. Where a format lacks a mode of the receiver the nearest one stands in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pr2250::dbtool {

enum class Format { kCsv, kGqrx, kChirp, kSdrpp, kEibi };

std::optional<Format> ParseFormat(std::string_view name);
const char* FormatName(Format format);

// A receiver mode as gqrx, CHIRP and SDR++ name it (ISB and FSK: the nearest mode).
std::string GqrxModulation(uint16_t receiverMode);
std::string ChirpMode(uint16_t receiverMode);
int SdrppMode(uint16_t receiverMode);

// The receiver mode nearest to a mode of those formats (AM for what the receiver cannot
// demodulate, such as FM).
uint16_t ReceiverModeFromGqrx(std::string_view modulation);
uint16_t ReceiverModeFromChirp(std::string_view mode);
uint16_t ReceiverModeFromSdrpp(int mode);

}  // namespace pr2250::dbtool
