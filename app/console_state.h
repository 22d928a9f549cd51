// SPDX-License-Identifier: GPL-3.0-or-later
// What the console keeps from one run to the next for a data folder: the control panel's
// last setting, the modes marked for scanning, the scan's dwell time, and for a scan that
// listens to the receiver's audio its settings and the entries locked out of it. It lives in a
// small text file under the user's state folder, one per data folder, never in the data
// folder itself, so a copy of the folder taken back to DOS carries nothing new.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/panel_data.h"
#include "link/serial_link.h"

namespace pr2250 {

// The file's text is a header line "pr2250rc state 1", then one field a line: a tag,
// one blank, the value. Tags this version does not know are kept as read and written
// back, so a later version's fields survive a run of this one.
struct ConsoleState {
  std::string folder;                     // "folder": the data folder's canonical path
  std::optional<PanelData> panel;         // "panel": frequency bfo mode filter agc reserved
  std::vector<std::string> scanModes;     // "scan-mode", one field per marked mode
  std::optional<int16_t> dwellTime;       // "dwell-time": seconds, 1..15
  std::optional<bool> stopOnSignal;       // "audio-stop": 1 stops on a signal, 0 does not
  std::optional<int16_t> marginDb;        // "audio-margin": dB above the floor, 1..15
  std::optional<int16_t> hangSeconds;     // "audio-hang": seconds, 1..15
  std::optional<int16_t> maxHoldSeconds;  // "audio-max-hold": seconds, 0 (none) to 99
  // "scan-lockout": frequency in hertz, one blank, the mode; one field per entry.
  std::vector<std::pair<int32_t, std::string>> lockouts;
  // "com1" .. "com4": the device a --comN option last gave the COM port, any byte but NUL.
  std::array<std::optional<std::string>, 4> comPorts;
  std::vector<std::pair<std::string, std::string>> otherFields;  // unknown tags, in order
};

// The devices of COM1..COM4 for this run: each one the command line names, else the one
// kept from an earlier run, else the default.
ComPortMap ComPortsToUse(const ComPortMap& commandLine, const std::array<bool, 4>& named,
                         const ConsoleState* kept);
// What the state keeps of this run's ports: each one the command line names, and each
// one kept before that it does not name.
std::array<std::optional<std::string>, 4> ComPortsToKeep(const ComPortMap& commandLine,
                                                         const std::array<bool, 4>& named,
                                                         const ConsoleState* kept);

inline constexpr const char* kConsoleStateHeader = "pr2250rc state 1";
inline constexpr size_t kMaxConsoleStateBytes = 64 * 1024;

// True when the control panel can show and send the setting: a frequency the receiver
// takes and indices its clusters have.
bool IsRestorableSetting(const PanelData& setting);

std::string EncodeConsoleState(const ConsoleState& state);
// Decodes a file's text. Empty on success; otherwise why the text is no state file of
// this console (the whole file is then to be ignored), e.g. "line 3: bad panel".
std::string DecodeConsoleState(std::string_view text, ConsoleState* state);

// Reads the state file at `path` kept for the data folder `canonicalFolder`. None, and
// no warning, when there is no file. None with `*warning` set (one line, without the
// program's name) when it cannot be read, is damaged, or was kept for another folder.
std::optional<ConsoleState> LoadConsoleState(const std::string& path,
                                             const std::string& canonicalFolder,
                                             std::string* warning);

// The state file of the data folder at `canonicalFolder` inside `stateFolder`: a name
// made from a hash of the path, so that every data folder has its own.
std::string ConsoleStatePath(const std::string& stateFolder, const std::string& canonicalFolder);

}  // namespace pr2250
