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

// gqrx splits a bookmark line at every ';' and drops a line that then has more than five
// fields. A ';' in a name goes out as U+037E GREEK QUESTION MARK, Unicode's equivalent
// of ';' that looks the same, and comes back as ';'.
inline constexpr char32_t kGqrxSemicolon = U'\u037E';

// gqrx tags other than the entry's mode (users tag by category: "Utility", "Broadcast")
// are kept as a later comment line "Tags: Utility,Broadcast" and go out as tags again.
inline constexpr std::string_view kGqrxTagsLine = "Tags: ";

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

// The name of an SDR++ mode number (NFM, WFM, AM, DSB, USB, CW, LSB, RAW), "" for none.
std::string SdrppModeName(int mode);
// The catalogue name that a peer's own mode name stands for where the two differ
// (AM-Sync and NAM are AM, CW-L and CWR are CW, FSK is RTTY, DSB is ISB); "" when it
// has none but its own.
std::string CatalogueNameOfPeerMode(std::string_view mode);
// Whether a peer's mode is one the receiver cannot receive: FM of every width, the
// digital voice and data modes, and no demodulation at all.
bool UnreceivablePeerMode(std::string_view mode);

}  // namespace pr2250::dbtool
