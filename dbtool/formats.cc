// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of format names and of the receiver modes of the other programs.
#include "dbtool/formats.h"

#include <strings.h>

#include <array>

#include "dbtool/receiver_codes.h"

namespace pr2250::dbtool {
namespace {

// Translates receiver mode codes to and from the mode names or numbers of gqrx, CHIRP and SDR++,
// and format names to and from Format. The work is done by constant tables scanned from the top,
// plus two arrays indexed by SDR++ mode number, so nothing here keeps state. Outward lookups go
// through outward(), inward name lookups through lookUp(), and both fall back to AM. The two
// directions are not inverse: kFsk leaves for SDR++ as 4 and comes back as kUsb.
struct FormatEntry {
  Format format;
  const char* name;
};
constexpr std::array<FormatEntry, 5> kFormats = {{{Format::kCsv, "csv"},
                                                  {Format::kGqrx, "gqrx"},
                                                  {Format::kChirp, "chirp"},
                                                  {Format::kSdrpp, "sdrpp"},
                                                  {Format::kEibi, "eibi"}}};

// Receiver mode -> the name or number written, per format.
struct Outward {
  uint16_t receiverMode;
  const char* gqrx;
  const char* chirp;
  int sdrpp;  // 0 NFM, 1 WFM, 2 AM, 3 DSB, 4 USB, 5 CW, 6 LSB, 7 RAW
};
// Several receiver modes may share a peer's mode, which loses the difference on the way back: kIsb
// goes to gqrx as "USB" and returns as kUsb, while SDR++ gets 3 and returns kIsb.
constexpr std::array<Outward, 6> kOutward = {{
    {kUsb, "USB", "USB", 4},
    {kLsb, "LSB", "LSB", 6},
    {kAm, "AM", "AM", 2},
    {kIsb, "USB", "USB", 3},
    {kCw, "CW-U", "CW", 5},
    {kFsk, "USB", "FSK", 4},
}};
// Used for a code that has no row above, so the three writers always have a valid name or number.
constexpr Outward kUnknownOutward = {kAm, "AM", "AM", 2};

// The reference stays valid after the call, since both the table and the fallback have static
// storage.
const Outward& outward(uint16_t receiverMode) {
  for (const Outward& o : kOutward) {
    if (o.receiverMode == receiverMode) return o;
  }
  return kUnknownOutward;
}

struct Inward {
  const char* name;
  uint16_t receiverMode;
};
constexpr std::array<Inward, 6> kFromGqrx = {
    {{"AM", kAm}, {"AM-Sync", kAm}, {"LSB", kLsb}, {"USB", kUsb}, {"CW-L", kCw}, {"CW-U", kCw}}};
constexpr std::array<Inward, 10> kFromChirp = {{{"USB", kUsb},
                                                {"LSB", kLsb},
                                                {"AM", kAm},
                                                {"NAM", kAm},
                                                {"CW", kCw},
                                                {"CWR", kCw},
                                                {"NCW", kCw},
                                                {"FSK", kFsk},
                                                {"FSKR", kFsk},
                                                {"RTTY", kFsk}}};
// Indexed by the SDR++ mode number, so the order must match kSdrppNames and the sdrpp column
// above: 3 is "DSB" and gives kIsb.
constexpr std::array<uint16_t, 8> kFromSdrpp = {kAm, kAm, kAm, kIsb, kUsb, kCw, kLsb, kAm};
constexpr std::array<const char*, 8> kSdrppNames = {"NFM", "WFM", "AM",  "DSB",
                                                    "USB", "CW",  "LSB", "RAW"};

struct Alias {
  const char* peer;
  const char* catalogue;
};
// Only names that differ from the catalogue's have a row; "USB" has none and yields an empty
// string.
constexpr std::array<Alias, 10> kAliases = {{{"AM-Sync", "AM"},
                                             {"NAM", "AM"},
                                             {"CW-L", "CW"},
                                             {"CW-U", "CW"},
                                             {"CWR", "CW"},
                                             {"NCW", "CW"},
                                             {"FSK", "RTTY"},
                                             {"FSKR", "RTTY"},
                                             {"RTTYR", "RTTY"},
                                             {"DSB", "ISB"}}};

// Names are compared whole, so "FM" does not cover "NFM" and each spelling needs its own item.
constexpr const char* kUnreceivable[] = {
    "FM",   "NFM",       "WFM",        "DV",           "DIG",        "P25", "DMR",     "DN",
    "NXDN", "Narrow FM", "WFM (mono)", "WFM (stereo)", "WFM (oirt)", "RAW", "Raw I/Q", "Demod Off"};

// The sizes must be equal first, because strncasecmp over a.size() characters alone would take
// "CW" for "CWR".
bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

template <size_t N>
uint16_t lookUp(const std::array<Inward, N>& table, std::string_view name, uint16_t otherwise) {
  for (const Inward& i : table) {
    const std::string_view n = i.name;
    if (sameNoCase(n, name)) return i.receiverMode;
  }
  return otherwise;
}

}  // namespace

// Case counts here, unlike in the mode lookups: "csv" is found, "CSV" gives nullopt.
std::optional<Format> ParseFormat(std::string_view name) {
  for (const FormatEntry& f : kFormats) {
    if (name == f.name) return f.format;
  }
  return std::nullopt;
}

const char* FormatName(Format format) {
  for (const FormatEntry& f : kFormats) {
    if (f.format == format) return f.name;
  }
  return "";
}

std::string GqrxModulation(uint16_t receiverMode) { return outward(receiverMode).gqrx; }
std::string ChirpMode(uint16_t receiverMode) { return outward(receiverMode).chirp; }
int SdrppMode(uint16_t receiverMode) { return outward(receiverMode).sdrpp; }

// A result of kAm may mean AM or an unknown name; "FM" gives it too. UnreceivablePeerMode tells
// those names apart.
uint16_t ReceiverModeFromGqrx(std::string_view modulation) {
  return lookUp(kFromGqrx, modulation, kAm);
}

uint16_t ReceiverModeFromChirp(std::string_view mode) { return lookUp(kFromChirp, mode, kAm); }

uint16_t ReceiverModeFromSdrpp(int mode) {
  // Numbers outside 0 to 7 must not reach the array: -1 and 8 both give kAm.
  if (mode < 0 || static_cast<size_t>(mode) >= kFromSdrpp.size()) return kAm;
  return kFromSdrpp[static_cast<size_t>(mode)];
}

std::string SdrppModeName(int mode) {
  if (mode < 0 || static_cast<size_t>(mode) >= kSdrppNames.size()) return {};
  return kSdrppNames[static_cast<size_t>(mode)];
}

std::string CatalogueNameOfPeerMode(std::string_view mode) {
  for (const Alias& a : kAliases) {
    if (sameNoCase(a.peer, mode)) return a.catalogue;
  }
  return {};
}

bool UnreceivablePeerMode(std::string_view mode) {
  for (const char* m : kUnreceivable) {
    if (sameNoCase(m, mode)) return true;
  }
  return false;
}

}  // namespace pr2250::dbtool
