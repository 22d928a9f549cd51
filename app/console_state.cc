// SPDX-License-Identifier: GPL-3.0-or-later
// The state file's text, field by field.
#include "app/console_state.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "link/command_frame.h"
#include "platform/system/io_failure.h"
#include "platform/system/state_store.h"

namespace pr2250 {
namespace {

// Converts a ConsoleState to and from a text of one header line and then "tag value" lines. On
// reading, DecodeConsoleState() splits the lines and applyField() picks a parser by tag; a known
// tag with a bad value rejects the whole text, while an unknown one is carried along and written
// back. LoadConsoleState() adds the file access and the check that the state belongs to this
// folder. The two ComPorts functions then merge kept paths with those from the command line, once
// for use and once for saving.
constexpr uint16_t kModes = 6;
constexpr uint16_t kFilters = 6;
constexpr uint16_t kAgcs = 4;
// Inclusive, unlike the three counts above: a mode may be 0 to 5, a dwell time 1 to 15.
constexpr int16_t kMaxDwellTime = 15;

// A folder path may hold any byte but NUL; the file keeps to one line a field.
std::string escapePath(const std::string& path) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, do not turn negative and pass for
  // control characters.
  for (unsigned char c : path) {
    // The backslash is escaped too; otherwise a folder whose name holds the four characters \x41
    // would be read back as "A".
    if (c == '\\' || c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Undoes escapePath(), and accepts no escape but \x with two hex digits. On failure `path` may
// hold the part read so far.
bool unescapePath(std::string_view text, std::string* path) {
  path->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *path += text[i];
      continue;
    }
    unsigned value = 0;
    // All four characters of the escape must be present: "\x0A" at the end of the text just fits,
    // "\x0" does not.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
    // from_chars stops quietly at the first character that is not a hex digit, so "\x4G" would
    // read as 4 without the test of `end`.
    if (error != std::errc() || end != text.data() + i + 4) return false;
    *path += static_cast<char>(value);
    i += 3;
  }
  return true;
}

// Blank-separated decimal numbers, exactly `out.size()` of them.
template <size_t N>
bool parseNumbers(std::string_view text, std::array<int64_t, N>& out) {
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) {
      // Exactly one blank is allowed between numbers. A second one fails in from_chars, which does
      // not skip white space.
      if (p == end || *p != ' ') return false;
      ++p;
    }
    // Accepts a leading minus but no plus, and reports a number too large for 64 bits as an error.
    const auto [next, error] = std::from_chars(p, end, out[i]);
    if (error != std::errc()) return false;
    p = next;
  }
  // Anything left over, even a trailing blank, makes the text invalid.
  return p == end;
}

// The order is frequency, bfo, mode, filter, agc, reserved, the same as in EncodeConsoleState().
// `panel` is already written when the last check fails, so callers pass a scratch one.
bool parsePanel(std::string_view text, PanelData* panel) {
  std::array<int64_t, 6> n{};
  if (!parseNumbers(text, n)) return false;
  if (n[0] < INT32_MIN || n[0] > INT32_MAX || n[1] < INT32_MIN || n[1] > INT32_MAX) return false;
  // The range is checked while the numbers are still 64 bits wide. Cast first, a mode of 65536
  // would become 0 and pass as valid.
  for (size_t i = 2; i < 6; ++i)
    if (n[i] < 0 || n[i] > UINT16_MAX) return false;
  *panel = {static_cast<int32_t>(n[0]),  static_cast<int32_t>(n[1]),  static_cast<uint16_t>(n[2]),
            static_cast<uint16_t>(n[3]), static_cast<uint16_t>(n[4]), static_cast<uint16_t>(n[5])};
  return IsRestorableSetting(*panel);
}

bool parseDwellTime(std::string_view text, int16_t* seconds) {
  std::array<int64_t, 1> n{};
  if (!parseNumbers(text, n) || n[0] < 1 || n[0] > kMaxDwellTime) return false;
  *seconds = static_cast<int16_t>(n[0]);
  return true;
}

// A whole number from `min` to `max`, nothing else.
bool parseBounded(std::string_view text, int64_t min, int64_t max, int64_t* value) {
  std::array<int64_t, 1> n{};
  if (!parseNumbers(text, n) || n[0] < min || n[0] > max) return false;
  *value = n[0];
  return true;
}

struct BoundedField {
  const char* tag;
  int64_t min, max;
};
// Both limits are inclusive, and have to fit int16_t because applyAudioField() narrows the value.
// A new row also needs its own line there, or its value is accepted and dropped.
constexpr BoundedField kAudioFields[] = {{"audio-stop", 0, 1},
                                         {"audio-margin", 1, 15},
                                         {"audio-hang", 1, 15},
                                         {"audio-max-hold", 0, 99}};

bool parseLockout(std::string_view text, std::pair<int32_t, std::string>* lockout) {
  // Splits at the first blank, so the mode's name may contain blanks itself: "1000 A B" splits
  // into 1000 and "A B".
  const size_t blank = text.find(' ');
  int64_t frequency = 0;
  if (blank == std::string_view::npos || blank + 1 == text.size() ||
      !parseBounded(text.substr(0, blank), 0, kMaxFrequencyHz, &frequency)) {
    return false;
  }
  *lockout = {static_cast<int32_t>(frequency), std::string(text.substr(blank + 1))};
  return true;
}

// Expects a value parseBounded() has accepted. It returns true so that applyField() can chain the
// two calls.
bool applyAudioField(std::string_view tag, int64_t value, ConsoleState* state) {
  const auto v = static_cast<int16_t>(value);
  if (tag == "audio-stop") state->stopOnSignal = value == 1;
  if (tag == "audio-margin") state->marginDb = v;
  if (tag == "audio-hang") state->hangSeconds = v;
  if (tag == "audio-max-hold") state->maxHoldSeconds = v;
  return true;
}

// The index of a "com1" .. "com4" tag; none for any other.
std::optional<size_t> comPortTag(std::string_view tag) {
  // The length is tested first, which makes reading tag[3] valid. "com5" gives no index and ends
  // up among the unknown fields.
  if (tag.size() != 4 || !tag.starts_with("com") || tag[3] < '1' || tag[3] > '4') {
    return std::nullopt;
  }
  return static_cast<size_t>(tag[3] - '1');
}

bool printableLine(std::string_view line) {
  for (unsigned char c : line)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// Applies one field; false when a known tag has a value it cannot take.
bool applyField(std::string_view tag, std::string_view value, ConsoleState* state) {
  // A repeated single-valued field overwrites the earlier one, whereas scan modes, lockouts and
  // unknown fields add up in file order.
  if (tag == "folder") return unescapePath(value, &state->folder);
  if (tag == "panel") {
    PanelData panel;
    if (!parsePanel(value, &panel)) return false;
    state->panel = panel;
    return true;
  }
  if (tag == "scan-mode") {
    if (value.empty()) return false;
    state->scanModes.emplace_back(value);
    return true;
  }
  if (tag == "dwell-time") {
    int16_t seconds = 0;
    if (!parseDwellTime(value, &seconds)) return false;
    state->dwellTime = seconds;
    return true;
  }
  for (const BoundedField& f : kAudioFields) {
    if (tag != f.tag) continue;
    int64_t number = 0;
    return parseBounded(value, f.min, f.max, &number) && applyAudioField(tag, number, state);
  }
  if (const std::optional<size_t> port = comPortTag(tag)) {
    std::string path;
    // An escape can spell a NUL byte, which would cut the path short wherever it is used as a C
    // string.
    if (value.empty() || !unescapePath(value, &path) || path.find('\0') != std::string::npos) {
      return false;
    }
    state->comPorts[*port] = std::move(path);
    return true;
  }
  if (tag == "scan-lockout") {
    std::pair<int32_t, std::string> lockout;
    if (!parseLockout(value, &lockout)) return false;
    state->lockouts.push_back(std::move(lockout));
    return true;
  }
  // Keeping what is not understood lets such a field survive a load followed by a save.
  state->otherFields.emplace_back(tag, value);
  return true;
}

// 64-bit FNV-1a. The result names the state file, so any change to it would leave existing files
// unfound.
uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

// Mode, filter and agc are unsigned, so an upper bound is enough for them. `reserved` is not
// checked.
bool IsRestorableSetting(const PanelData& s) {
  return s.frequency >= 0 && s.frequency <= kMaxFrequencyHz && s.bfo >= 0 && s.bfo <= 255 &&
         s.mode < kModes && s.filter < kFilters && s.agc < kAgcs;
}

std::string EncodeConsoleState(const ConsoleState& state) {
  std::string text = std::string(kConsoleStateHeader) + "\n";
  text += "folder " + escapePath(state.folder) + "\n";
  if (state.panel) {
    const PanelData& p = *state.panel;
    text += "panel " + std::to_string(p.frequency) + " " + std::to_string(p.bfo) + " " +
            std::to_string(p.mode) + " " + std::to_string(p.filter) + " " + std::to_string(p.agc) +
            " " + std::to_string(p.reserved) + "\n";
  }
  // Names that are empty or hold control characters are skipped, since DecodeConsoleState() would
  // reject the whole file over one such line.
  for (const std::string& mode : state.scanModes)
    if (!mode.empty() && printableLine(mode)) text += "scan-mode " + mode + "\n";
  if (state.dwellTime) text += "dwell-time " + std::to_string(*state.dwellTime) + "\n";
  if (state.stopOnSignal)
    text += std::string("audio-stop ") + (*state.stopOnSignal ? "1" : "0") + "\n";
  // The pairs hold references to the optionals in `state`, which outlives them, so nothing is
  // copied.
  const std::pair<const char*, const std::optional<int16_t>&> numbers[] = {
      {"audio-margin", state.marginDb},
      {"audio-hang", state.hangSeconds},
      {"audio-max-hold", state.maxHoldSeconds}};
  for (const auto& [tag, number] : numbers)
    if (number) text += std::string(tag) + " " + std::to_string(*number) + "\n";
  for (const auto& [frequency, mode] : state.lockouts)
    if (!mode.empty() && printableLine(mode))
      text += "scan-lockout " + std::to_string(frequency) + " " + mode + "\n";
  for (size_t port = 0; port < state.comPorts.size(); ++port) {
    const std::optional<std::string>& path = state.comPorts[port];
    // Leaves out the same paths that applyField() refuses, so that the text can be read back.
    if (path && !path->empty() && path->find('\0') == std::string::npos) {
      text += "com" + std::to_string(port + 1) + " " + escapePath(*path) + "\n";
    }
  }
  // Written without escaping, since DecodeConsoleState() takes these fields from printable lines.
  // An empty value still gets its blank, which the reader requires.
  for (const auto& [tag, value] : state.otherFields) text += tag + " " + value + "\n";
  return text;
}

std::string DecodeConsoleState(std::string_view text, ConsoleState* state) {
  *state = ConsoleState{};
  // Besides catching a file cut off in mid-line, this guarantees that the search for a newline
  // succeeds on each pass of the loop.
  if (!text.ends_with('\n')) return "not a complete state file";
  int lineNumber = 0;
  bool folderSeen = false;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kConsoleStateHeader) return "not a state file of this version";
      continue;
    }
    const std::string where = "line " + std::to_string(lineNumber);
    const size_t blank = line.find(' ');
    // A line needs a tag before its first blank. The printable test also refuses a carriage
    // return, so a file with CR LF line ends is not accepted.
    if (blank == 0 || blank == std::string_view::npos || !printableLine(line)) {
      return where + ": not a field";
    }
    const std::string_view tag = line.substr(0, blank);
    if (!applyField(tag, line.substr(blank + 1), state)) {
      return where + ": bad " + std::string(tag);
    }
    folderSeen = folderSeen || tag == "folder";
  }
  if (!folderSeen) return "no folder";
  return "";
}

std::optional<ConsoleState> LoadConsoleState(const std::string& path,
                                             const std::string& canonicalFolder,
                                             std::string* warning) {
  std::string text;
  const platform::IoStatus read = platform::readStateFile(path, kMaxConsoleStateBytes, &text);
  // No file is the normal first run and gives no warning; any other failure to read fills in
  // `warning`.
  if (read.code == ENOENT) return std::nullopt;
  ConsoleState state;
  std::string why =
      read.ok() ? DecodeConsoleState(text, &state) : platform::describeIoCode(read.code);
  // The file's name is just a hash of the folder, and two folders could share one, so the folder
  // stored inside decides.
  if (why.empty() && state.folder != canonicalFolder) why = "kept for another data directory";
  if (why.empty()) return state;
  *warning = path + ": the last run's state is ignored (" + why + ")";
  return std::nullopt;
}

ComPortMap ComPortsToUse(const ComPortMap& commandLine, const std::array<bool, 4>& named,
                         const ConsoleState* kept) {
  ComPortMap ports = commandLine;
  if (kept == nullptr) return ports;
  for (size_t port = 0; port < ports.size(); ++port) {
    // A path named on the command line comes first, then the kept one, then the default already in
    // `ports`.
    if (!named[port] && kept->comPorts[port]) ports[port] = *kept->comPorts[port];
  }
  return ports;
}

// Unlike ComPortsToUse(), a port neither named nor kept stays unset here, so a default device is
// not saved as though it had been chosen.
std::array<std::optional<std::string>, 4> ComPortsToKeep(const ComPortMap& commandLine,
                                                         const std::array<bool, 4>& named,
                                                         const ConsoleState* kept) {
  std::array<std::optional<std::string>, 4> ports;
  for (size_t port = 0; port < ports.size(); ++port) {
    if (named[port]) {
      ports[port] = commandLine[port];
    } else if (kept != nullptr) {
      ports[port] = kept->comPorts[port];
    }
  }
  return ports;
}

// The hash covers the exact spelling of the folder, so the same canonical form must be passed each
// time. Padding to 16 digits keeps the names equally long: with ".state" and the closing NUL they
// take 23 of the 32 bytes.
std::string ConsoleStatePath(const std::string& stateFolder, const std::string& canonicalFolder) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.state",
                static_cast<unsigned long long>(fnv1a(canonicalFolder)));
  return stateFolder + "/" + name;
}

}  // namespace pr2250
