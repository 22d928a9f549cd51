// SPDX-License-Identifier: GPL-3.0-or-later
// The rigctld command table and the handlers of the commands the receiver supports:
// frequency, mode, VFO, PTT, AGC level, power, info and the capability texts.
#include "rigctld/rigctl_commands.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "rigctld/rig_vocabulary.h"

namespace pr2250 {
namespace {

// The highest multiple of 10 Hz the receiver takes. setFrequency compares it after rounding, so
// 29999994 is accepted as 29999990 while 29999995 becomes 30000000 and is refused.
constexpr int32_t kHighestFrequency = 29'999'990;

// Also carries success: kRigOk makes a reply with code 0.
Reply error(int code) { return ErrorReply(code); }

Reply values(std::vector<Reply::Value> v) { return Reply{.values = std::move(v)}; }

// A number the whole token spells; rigctld also takes a decimal comma.
std::optional<double> parseNumber(std::string_view token) {
  // A copy, because strtod needs a terminated string, which a view does not promise, and because
  // commas are replaced. A comma is a decimal point, not a thousands mark: "7,5" is 7.5.
  std::string text(token);
  for (char& c : text)
    if (c == ',') c = '.';
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod reports a number out of range through errno but does not clear it on success, so an old
  // value would make a good number fail.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The end test refuses trailing text such as "14x". The finite test refuses "inf" and "nan",
  // which strtod reads without an error.
  if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole number in [low, high] that the whole token spells ("3" or "3.000000").
std::optional<int> parseWhole(std::string_view token, int low, int high) {
  const std::optional<double> value = parseNumber(token);
  // The range is tested before the cast, which is undefined for a double that does not fit an int.
  // "3.5" fails the whole-number test.
  if (!value || *value != std::trunc(*value) || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

// The rig is given a whole setting, so a handler starts from current() and changes its own fields;
// the others then go back as they were. A refusal's code passes straight to the client.
Reply withSetting(Request& r, const PanelData& setting) { return error(r.rig.apply(setting)); }

Reply getFrequency(Request& r) {
  return values({{"Frequency", std::to_string(r.rig.current().frequency)}});
}

Reply setFrequency(Request& r) {
  const std::optional<double> hertz = parseNumber(r.arg(0));
  if (!hertz) return error(kRigInvalidParameter);
  // The nearest 10 Hz step, halves away from zero: 7074004 gives 7074000 and 7074005 gives
  // 7074010.
  const double onGrid = std::round(*hertz / 10.0) * 10.0;
  // Tested while still a double, so a huge number is refused before the cast to int32_t could
  // overflow.
  if (onGrid < 0 || onGrid > kHighestFrequency) return error(kRigInvalidParameter);
  PanelData setting = r.rig.current();
  setting.frequency = static_cast<int32_t>(onGrid);
  return withSetting(r, setting);
}

// The client's own flavour of a mode is answered while the receiver still has that
// mode, so that it does not set it again; a mode changed elsewhere ends it.
Reply getMode(Request& r) {
  const PanelData now = r.rig.current();
  // After PKTUSB was set the answer stays PKTUSB while the panel is in USB; once it is found in
  // LSB the flavour is dropped and LSB is reported.
  if (!r.modeFlavour.empty() && panelModeOf(r.modeFlavour) != now.mode) r.modeFlavour.clear();
  const std::string mode =
      r.modeFlavour.empty() ? std::string(hamlibModeName(now.mode)) : r.modeFlavour;
  // The width is that of the filter in use, not the one the client asked for: after a request for
  // 500 Hz, filter 2 answers 1200.
  return values({{"Mode", mode}, {"Passband", std::to_string(filterPassband(now.filter))}});
}

// The passband has three meanings: 0 selects the mode's normal filter, -1 leaves the filter alone,
// and a positive width selects the narrowest filter that holds it. So "CW 0" gives 300 Hz and "USB
// 2400" gives 8000 Hz, 1200 being too narrow.
Reply setMode(Request& r) {
  const std::optional<uint16_t> mode = panelModeOf(r.arg(0));
  const std::optional<double> passband = parseNumber(r.arg(1));
  // Both arguments are checked before anything is changed, so a bad passband does not leave the
  // mode half set. -1 is the one negative number accepted.
  if (!mode || !passband || (*passband < 0 && *passband != -1)) {
    return error(kRigInvalidParameter);
  }
  PanelData setting = r.rig.current();
  setting.mode = *mode;
  if (*passband == 0) {
    setting.filter = normalFilter(*mode);
  } else if (*passband > 0) {
    setting.filter = filterForPassband(*passband);
  }
  const Reply reply = withSetting(r, setting);
  // The flavour changes only once the rig has accepted the setting; after a refusal the earlier
  // one still describes the receiver.
  if (reply.code == kRigOk) {
    // A token that getMode would report anyway needs no memory, so it clears the flavour. ISBLSB
    // is kept, since the plain answer for that mode is ISBUSB.
    r.modeFlavour = r.arg(0) == hamlibModeName(*mode) ? "" : std::string(r.arg(0));
  }
  return reply;
}

// Fixed text naming the twelve tokens panelModeOf accepts; a token added to or taken from the
// vocabulary must be changed here too.
Reply listModes(Request&) {
  return Reply{.block = "AM CW USB LSB RTTY CWR RTTYR PKTLSB PKTUSB PKTAM ISBUSB ISBLSB \n",
               .rprtAfterBlock = true};
}

// VFO names that are recognised, including ones the receiver lacks. IsVfoName and setVfo use the
// list to tell a VFO name from any other word.
constexpr std::array<std::string_view, 19> kVfoNames{
    "VFOA",  "VFOB",  "VFOC", "currVFO", "MEM",  "VFO",  "TX",   "RX",       "Main",   "MainA",
    "MainB", "MainC", "Sub",  "SubA",    "SubB", "SubC", "None", "otherVFO", "AllVFOs"};
// The names that stand for the receiver's one VFO.
constexpr std::array<std::string_view, 6> kOwnVfo{"VFOA", "currVFO", "VFO", "RX", "Main", "MainA"};

// An exact comparison in which case counts: "VFOA" is found, "vfoa" is not.
template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view token) {
  for (std::string_view n : names)
    if (n == token) return true;
  return false;
}

Reply getVfo(Request&) { return values({{"VFO", "VFOA"}}); }

Reply setVfo(Request& r) {
  // Tested first, because "?" is in neither table and would be answered as an invalid parameter.
  if (r.arg(0) == "?") return Reply{.block = "VFOA \n", .rprtAfterBlock = true};
  if (listed(kOwnVfo, r.arg(0))) return error(kRigOk);
  // "VFOB" is a known name for something the receiver lacks and gives -16; a word in neither table
  // gives -1.
  return error(listed(kVfoNames, r.arg(0)) ? kRigInvalidVfo : kRigInvalidParameter);
}

Reply getPtt(Request&) { return values({{"PTT", "0"}}); }

// The receiver is always receiving: asking for that succeeds, transmitting cannot be done.
Reply setPtt(Request& r) {
  // 0 to 3 are well-formed requests, of which 0 alone succeeds. "1" therefore gives -11, while "4"
  // or "on" gives -1.
  const std::optional<int> ptt = parseWhole(r.arg(0), 0, 3);
  if (!ptt) return error(kRigInvalidParameter);
  return error(*ptt == 0 ? kRigOk : kRigNotAvailable);
}

Reply getInfo(Request&) {
  // PR2250RC_VERSION must be a string literal, as the compiler joins it to the text before it.
  return values({{"Info", "Plessey PR 2250, pr2250rc " PR2250RC_VERSION}});
}

// Its address is also the mark IsUnsupported looks for, so a table row for a missing feature must
// name this handler itself, not another that returns the same code.
Reply notAvailable(Request&) { return error(kRigNotAvailable); }

Reply getSplit(Request&) { return values({{"Split", "0"}, {"TX VFO", "VFOA"}}); }

Reply getLevel(Request& r) {
  // A list request is answered before the argument is read as a level name. Unlike setLevel's,
  // this block does not set rprtAfterBlock.
  if (r.list) return Reply{.block = "AGC \n"};
  if (r.arg(0) != "AGC") return error(kRigInvalidParameter);
  // The panel's index is translated on the way out: AGC index 1 is reported as 5.
  return values({{"", std::to_string(hamlibAgcLevel(r.rig.current().agc))}});
}

Reply setLevel(Request& r) {
  if (r.list) return Reply{.block = "AGC \n", .rprtAfterBlock = true};
  // An unknown level gets -11 here but -1 in getLevel.
  if (r.arg(0) != "AGC") return error(kRigNotAvailable);
  // Hamlib's AGC levels are 0..9; anything else cannot name one.
  const std::optional<int> level = parseWhole(r.arg(1), 0, 9);
  if (!level) return error(kRigInvalidParameter);
  // Levels 1 and 2 both select index 0, so a client that sets 1 reads back 2. Level 4 is in range
  // but has no counterpart and is refused.
  const std::optional<uint16_t> agc = panelAgcOf(*level);
  if (!agc) return error(kRigInvalidParameter);
  PanelData setting = r.rig.current();
  setting.agc = *agc;
  return withSetting(r, setting);
}

Reply getPowerStatus(Request&) { return values({{"Power Status", "1"}}); }

// The receiver is always on: asking for "on" succeeds, anything else cannot be done.
Reply setPowerStatus(Request& r) { return error(r.arg(0) == "1" ? kRigOk : kRigNotAvailable); }

Reply getLockMode(Request&) { return values({{"Locked", "0"}}); }

Reply checkVfo(Request&) { return values({{"ChkVFO", "0"}}); }

Reply dumpState(Request&) { return Reply{.block = DumpStateText()}; }

Reply dumpCaps(Request&) { return Reply{.block = DumpCapsText()}; }

// The handler just reports success; the session's end is marked by kEndsSession in its table rows.
Reply quit(Request&) { return error(kRigOk); }

// Every command of Hamlib 4.5.4's rigctl table, so that the arguments of one the
// receiver lacks are read as its arguments and not run as commands.
constexpr Command kCommands[] = {
    {'f', "get_freq", 0, kTakesVfo, getFrequency, kPlain},
    {'F', "set_freq", 1, kTakesVfo, setFrequency, kPlain},
    {'m', "get_mode", 0, kTakesVfo, getMode, kPlain},
    {'M', "set_mode", 2, kTakesVfo, setMode, kPlain},
    {'v', "get_vfo", 0, kTakesVfo, getVfo, kPlain},
    {'V', "set_vfo", 1, kNoVfo, setVfo, kPlain},
    {'t', "get_ptt", 0, kTakesVfo, getPtt, kPlain},
    {'T', "set_ptt", 1, kTakesVfo, setPtt, kPlain},
    {'s', "get_split_vfo", 0, kTakesVfo, getSplit, kPlain},
    {'l', "get_level", 1, kTakesVfo, getLevel, kPlain},
    {'L', "set_level", 2, kTakesVfo, setLevel, kPlain},
    {'u', "get_func", 1, kTakesVfo, notAvailable, kPlain},
    {'U', "set_func", 2, kTakesVfo, notAvailable, kPlain},
    {'1', "dump_caps", 0, kNoVfo, dumpCaps, kRprtAlways},
    {'q', "quit", 0, kNoVfo, quit, kEndsSession},
    {'Q', "quit", 0, kNoVfo, quit, kEndsSession},
    {'\xf0', "chk_vfo", 0, kNoVfo, checkVfo, kBare},
    {'\x8f', "dump_state", 0, kNoVfo, dumpState, kPlain},
    {'\x88', "get_powerstat", 0, kNoVfo, getPowerStatus, kValueEndsLine},
    {'\x87', "set_powerstat", 1, kNoVfo, setPowerStatus, kPlain},
    {'\xa3', "get_lock_mode", 0, kNoVfo, getLockMode, kRprtAlways},
    // What the receiver does not have: answered "not available".
    {'I', "set_split_freq", 1, kTakesVfo, notAvailable, kPlain},
    {'i', "get_split_freq", 0, kTakesVfo, notAvailable, kPlain},
    {'X', "set_split_mode", 2, kTakesVfo, notAvailable, kPlain},
    {'x', "get_split_mode", 0, kTakesVfo, notAvailable, kPlain},
    {'K', "set_split_freq_mode", 3, kTakesVfo, notAvailable, kPlain},
    {'k', "get_split_freq_mode", 0, kTakesVfo, notAvailable, kPlain},
    {'S', "set_split_vfo", 2, kTakesVfo, notAvailable, kPlain},
    {'N', "set_ts", 1, kTakesVfo, notAvailable, kPlain},
    {'n', "get_ts", 0, kTakesVfo, notAvailable, kPlain},
    {'P', "set_parm", 2, kNoVfo, notAvailable, kPlain},
    {'p', "get_parm", 1, kNoVfo, notAvailable, kPlain},
    {'G', "vfo_op", 1, kTakesVfo, notAvailable, kPlain},
    {'g', "scan", 2, kTakesVfo, notAvailable, kPlain},
    {'A', "set_trn", 1, kNoVfo, notAvailable, kPlain},
    {'a', "get_trn", 0, kNoVfo, notAvailable, kPlain},
    {'R', "set_rptr_shift", 1, kTakesVfo, notAvailable, kPlain},
    {'r', "get_rptr_shift", 0, kTakesVfo, notAvailable, kPlain},
    {'O', "set_rptr_offs", 1, kTakesVfo, notAvailable, kPlain},
    {'o', "get_rptr_offs", 0, kTakesVfo, notAvailable, kPlain},
    {'C', "set_ctcss_tone", 1, kTakesVfo, notAvailable, kPlain},
    {'c', "get_ctcss_tone", 0, kTakesVfo, notAvailable, kPlain},
    {'D', "set_dcs_code", 1, kTakesVfo, notAvailable, kPlain},
    {'d', "get_dcs_code", 0, kTakesVfo, notAvailable, kPlain},
    {'\x90', "set_ctcss_sql", 1, kTakesVfo, notAvailable, kPlain},
    {'\x91', "get_ctcss_sql", 0, kTakesVfo, notAvailable, kPlain},
    {'\x92', "set_dcs_sql", 1, kTakesVfo, notAvailable, kPlain},
    {'\x93', "get_dcs_sql", 0, kTakesVfo, notAvailable, kPlain},
    {'E', "set_mem", 1, kTakesVfo, notAvailable, kPlain},
    {'e', "get_mem", 0, kTakesVfo, notAvailable, kPlain},
    {'H', "set_channel", 1, kTakesVfo, notAvailable, kPlain},
    {'h', "get_channel", 2, kTakesVfo, notAvailable, kPlain},
    {'B', "set_bank", 1, kTakesVfo, notAvailable, kPlain},
    {'_', "get_info", 0, kNoVfo, getInfo, kPlain},
    {'J', "set_rit", 1, kTakesVfo, notAvailable, kPlain},
    {'j', "get_rit", 0, kTakesVfo, notAvailable, kPlain},
    {'Z', "set_xit", 1, kTakesVfo, notAvailable, kPlain},
    {'z', "get_xit", 0, kTakesVfo, notAvailable, kPlain},
    {'Y', "set_ant", 2, kTakesVfo, notAvailable, kPlain},
    {'y', "get_ant", 1, kTakesVfo, notAvailable, kPlain},
    {'\x89', "send_dtmf", 1, kTakesVfo, notAvailable, kPlain},
    {'\x8a', "recv_dtmf", 0, kTakesVfo, notAvailable, kPlain},
    {'*', "reset", 1, kNoVfo, notAvailable, kPlain},
    {'w', "send_cmd", kRestOfLine, kNoVfo, notAvailable, kPlain},
    {'W', "send_cmd_rx", 2, kNoVfo, notAvailable, kPlain},
    {'b', "send_morse", kRestOfLine, kNoVfo, notAvailable, kPlain},
    {'\xbb', "stop_morse", 0, kTakesVfo, notAvailable, kPlain},
    {'\xbc', "wait_morse", 0, kTakesVfo, notAvailable, kPlain},
    {'\x94', "send_voice_mem", 1, kTakesVfo, notAvailable, kPlain},
    {'\x8b', "get_dcd", 0, kTakesVfo, notAvailable, kPlain},
    {'\x8d', "set_twiddle", 1, kNoVfo, notAvailable, kPlain},
    {'\x8e', "get_twiddle", 0, kNoVfo, notAvailable, kPlain},
    {'\x97', "uplink", 1, kNoVfo, notAvailable, kPlain},
    {'\x95', "set_cache", 1, kNoVfo, notAvailable, kPlain},
    {'\x96', "get_cache", 0, kNoVfo, notAvailable, kPlain},
    {'2', "power2mW", 3, kNoVfo, notAvailable, kPlain},
    {'4', "mW2power", 3, kNoVfo, notAvailable, kPlain},
    {'3', "dump_conf", 0, kNoVfo, notAvailable, kPlain},
    {'\xf2', "set_vfo_opt", 1, kNoVfo, notAvailable, kPlain},
    {'\xf3', "get_vfo_info", 1, kNoVfo, notAvailable, kPlain},
    {'\xf5', "get_rig_info", 0, kNoVfo, notAvailable, kPlain},
    {'\xf4', "get_vfo_list", 0, kNoVfo, notAvailable, kPlain},
    {'\xf6', "get_modes", 0, kNoVfo, notAvailable, kPlain},
    {'\xf9', "get_clock", 0, kNoVfo, notAvailable, kPlain},
    {'\xf8', "set_clock", 1, kNoVfo, notAvailable, kPlain},
    {'\xf1', "halt", 0, kNoVfo, notAvailable, kPlain},
    {'\x8c', "pause", 1, kNoVfo, notAvailable, kPlain},
    {'\x98', "password", 1, kNoVfo, notAvailable, kPlain},
    {'\xf7', "get_mode_bandwidths", 1, kNoVfo, notAvailable, kPlain},
    {'\xa0', "set_separator", 1, kNoVfo, notAvailable, kPlain},
    {'\xa1', "get_separator", 0, kNoVfo, notAvailable, kPlain},
    {'\xa2', "set_lock_mode", 1, kNoVfo, notAvailable, kPlain},
    {'\xa4', "send_raw", 2, kNoVfo, notAvailable, kPlain},
};

}  // namespace

// Goes by the handler, not by the code returned: set_ptt can answer "not available" yet counts as
// supported.
bool IsUnsupported(const Command& command) { return command.handler == notAvailable; }

bool IsVfoName(std::string_view token) { return listed(kVfoNames, token); }

// listModes has no row in the command table, so this is the way to it from outside the unnamed
// namespace.
Reply ListModes(Request& request) { return listModes(request); }

// The pointer leads into the static table and stays valid for the whole run; null means no row has
// that character.
const Command* FindShortCommand(char name) {
  for (const Command& c : kCommands)
    if (c.shortName == name) return &c;
  return nullptr;
}

// The first row wins. "quit" stands in two rows, for q and Q, which agree in everything but the
// short name.
const Command* FindLongCommand(std::string_view name) {
  for (const Command& c : kCommands)
    if (c.longName == name) return &c;
  return nullptr;
}

// Hamlib's client reads this text by position, so a line added, dropped or moved shifts the
// meaning of those after it.
std::string DumpStateText() {
  // Ample for the present tables: 6 modes by 4 filters make 24 filter lines of at most 18
  // characters, 432 in all. snprintf would cut a longer text without an error, so check this when
  // the tables grow.
  char text[2048];
  // Held as unsigned long long to match %llx, since uint64_t is unsigned long on some platforms.
  const unsigned long long modes = hamlibModeMask();
  std::string filters;
  for (uint16_t mode = 0; mode < kModeCount; ++mode) {
    // ISB has two tokens but one group of lines, its mask holding both bits: 0xc000000000.
    const unsigned long long mask = hamlibModeMaskOf(mode);
    // The order carries meaning for the client. CW lists 300, 100, 1200, 8000: normal, then
    // narrower, then wider.
    for (uint16_t f : filtersInHamlibOrder(mode)) {
      char line[64];
      std::snprintf(line, sizeof line, "0x%llx %d\n", mask, filterPassband(f));
      filters += line;
    }
  }
  // The arguments follow the placeholders: top frequency, modes of the receive range, modes of the
  // 10 Hz tuning step, filter lines. The first row of seven zeros ends the receive ranges and the
  // second is an empty transmit list. Each filter line brings its own newline, so the "0 0" that
  // ends the filters starts on a fresh line.
  std::snprintf(text, sizeof text,
                "0\n2\n0\n"
                "0.000000 %d.000000 0x%llx -1 -1 0x1 0x1\n"
                "0 0 0 0 0 0 0\n"
                "0 0 0 0 0 0 0\n"
                "0x%llx 10\n0 0\n"
                "%s0 0\n"
                "0\n0\n0\n0\n\n\n"
                "0x0\n0x0\n0x20000\n0x20000\n0x0\n0x0\n",
                kHighestFrequency, modes, modes, filters.c_str());
  return text;
}

// Unlike DumpStateText, this repeats the frequency limit, modes and filter widths as literals; a
// change to kHighestFrequency or the vocabulary tables must be made here by hand.
std::string DumpCapsText() {
  return "Caps dump for model: 2\n"
         "Model name:\tPR 2250\n"
         "Mfg name:\tPlessey\n"
         "Backend version:\t" PR2250RC_VERSION
         "\n"
         "Backend status:\tStable\n"
         "Rig type:\tReceiver\n"
         "PTT type:\tNone\n"
         "DCD type:\tNone\n"
         "Port type:\tNetwork link\n"
         "Receive ranges:\t0 Hz to 29999990 Hz, AM CW USB LSB RTTY ISBUSB ISBLSB\n"
         "Transmit ranges:\tNone\n"
         "Tuning steps:\t10 Hz\n"
         "Filters:\t100 Hz, 300 Hz, 1200 Hz, 8000 Hz\n"
         "Get level:\tAGC\n"
         "Set level:\tAGC\n"
         "Can set Frequency:\tY\n"
         "Can get Frequency:\tY\n"
         "Can set Mode:\tY\n"
         "Can get Mode:\tY\n"
         "Can set VFO:\tY\n"
         "Can get VFO:\tY\n"
         "Can set PTT:\tN\n"
         "Can get PTT:\tY\n"
         "Can get Split VFO:\tY\n"
         "Can set Power Stat:\tN\n"
         "Can get Power Stat:\tY\n"
         "Can send Morse:\tN\n"
         "Can send Voice:\tN\n";
}

}  // namespace pr2250
