// The rigctld request language: commands by short letter or long name, several on a
// line, each with its arguments, answered in the default or the extended form.
#include "rigctld/rigctl_session.h"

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

constexpr int32_t kHighestFrequency = 29'999'990;

// What a command answers: labelled values (a blank label is written bare), a block of
// whole lines, or an error code.
struct Reply {
  struct Value {
    std::string_view label;
    std::string text;
  };
  int code = kRigOk;
  std::vector<Value> values;
  std::string block;
  bool rprtAfterBlock = false;  // a set command's list answer ends in "RPRT 0"
};

struct Request {
  RigControl& rig;
  std::vector<std::string_view> args;
  bool list;  // the only argument is "?": the command's choices are asked for
  // The mode token this client last set when it is not the one a get reports for
  // that mode (PKTUSB for USB); "" when there is none.
  std::string& modeFlavour;

  // The argument at `index`, or "" (which no handler takes) when the line had fewer.
  std::string_view arg(size_t index) const { return index < args.size() ? args[index] : ""; }
};

using Handler = Reply (*)(Request&);

// How a command's reply is laid out beyond the common rules.
enum Form : unsigned {
  kPlain = 0,
  kRprtAlways = 1,     // "RPRT 0" follows the values in the default form too
  kBare = 2,           // one line, no header and no RPRT in either form
  kValueEndsLine = 4,  // the extended value record ends in "\n" whatever the separator
  kEndsSession = 8,    // answered with RPRT alone, then the connection closes
};

// The argument count of a command that takes the rest of its line as one argument.
constexpr int kRestOfLine = -1;

struct Command {
  char shortName;  // 0: long name only
  std::string_view longName;
  int argCount;   // or kRestOfLine
  bool takesVfo;  // an optional VFO token may come before the arguments
  Handler handler;
  unsigned form;
};

Reply error(int code) { return Reply{code, {}, {}, false}; }

Reply values(std::vector<Reply::Value> v) { return Reply{kRigOk, std::move(v), {}, false}; }

// A number the whole token spells; rigctld also takes a decimal comma.
std::optional<double> parseNumber(std::string_view token) {
  std::string text(token);
  for (char& c : text)
    if (c == ',') c = '.';
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole number in [low, high] that the whole token spells ("3" or "3.000000").
std::optional<int> parseWhole(std::string_view token, int low, int high) {
  const std::optional<double> value = parseNumber(token);
  if (!value || *value != std::trunc(*value) || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

Reply withSetting(Request& r, const PanelData& setting) { return error(r.rig.apply(setting)); }

Reply getFrequency(Request& r) {
  return values({{"Frequency", std::to_string(r.rig.current().frequency)}});
}

Reply setFrequency(Request& r) {
  const std::optional<double> hertz = parseNumber(r.arg(0));
  if (!hertz) return error(kRigInvalidParameter);
  const double onGrid = std::round(*hertz / 10.0) * 10.0;
  if (onGrid < 0 || onGrid > kHighestFrequency) return error(kRigInvalidParameter);
  PanelData setting = r.rig.current();
  setting.frequency = static_cast<int32_t>(onGrid);
  return withSetting(r, setting);
}

// The client's own flavour of a mode is answered while the receiver still has that
// mode, so that it does not set it again; a mode changed elsewhere ends it.
Reply getMode(Request& r) {
  const PanelData now = r.rig.current();
  if (!r.modeFlavour.empty() && panelModeOf(r.modeFlavour) != now.mode) r.modeFlavour.clear();
  const std::string mode =
      r.modeFlavour.empty() ? std::string(hamlibModeName(now.mode)) : r.modeFlavour;
  return values({{"Mode", mode}, {"Passband", std::to_string(filterPassband(now.filter))}});
}

Reply setMode(Request& r) {
  const std::optional<uint16_t> mode = panelModeOf(r.arg(0));
  const std::optional<double> passband = parseNumber(r.arg(1));
  if (!mode || !passband || (*passband < 0 && *passband != -1)) {
    return error(kRigInvalidParameter);
  }
  PanelData setting = r.rig.current();
  setting.mode = *mode;
  if (*passband == 0) {
    setting.filter = normalFilter(*mode);
  } else if (*passband > 0) {
    setting.filter = nearestFilter(*passband);
  }
  const Reply reply = withSetting(r, setting);
  if (reply.code == kRigOk) {
    r.modeFlavour = r.arg(0) == hamlibModeName(*mode) ? "" : std::string(r.arg(0));
  }
  return reply;
}

Reply listModes(Request&) {
  return Reply{
      kRigOk, {}, "AM CW USB LSB RTTY CWR RTTYR PKTLSB PKTUSB PKTAM ISBUSB ISBLSB \n", true};
}

constexpr std::array<std::string_view, 19> kVfoNames{
    "VFOA",  "VFOB",  "VFOC", "currVFO", "MEM",  "VFO",  "TX",   "RX",       "Main",   "MainA",
    "MainB", "MainC", "Sub",  "SubA",    "SubB", "SubC", "None", "otherVFO", "AllVFOs"};
// The names that stand for the receiver's one VFO.
constexpr std::array<std::string_view, 6> kOwnVfo{"VFOA", "currVFO", "VFO", "RX", "Main", "MainA"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view token) {
  for (std::string_view n : names)
    if (n == token) return true;
  return false;
}

Reply getVfo(Request&) { return values({{"VFO", "VFOA"}}); }

Reply setVfo(Request& r) {
  if (r.arg(0) == "?") return Reply{kRigOk, {}, "VFOA \n", true};
  if (listed(kOwnVfo, r.arg(0))) return error(kRigOk);
  return error(listed(kVfoNames, r.arg(0)) ? kRigInvalidVfo : kRigInvalidParameter);
}

Reply getPtt(Request&) { return values({{"PTT", "0"}}); }

// The receiver is always receiving: asking for that succeeds, transmitting cannot be done.
Reply setPtt(Request& r) {
  const std::optional<int> ptt = parseWhole(r.arg(0), 0, 3);
  if (!ptt) return error(kRigInvalidParameter);
  return error(*ptt == 0 ? kRigOk : kRigNotAvailable);
}

Reply getInfo(Request&) {
  return values({{"Info", "Plessey PR 2250, pr2250rc " PR2250RC_VERSION}});
}

Reply notAvailable(Request&) { return error(kRigNotAvailable); }

Reply getSplit(Request&) { return values({{"Split", "0"}, {"TX VFO", "VFOA"}}); }

Reply getLevel(Request& r) {
  if (r.list) return Reply{kRigOk, {}, "AGC \n", false};
  if (r.arg(0) != "AGC") return error(kRigInvalidParameter);
  return values({{"", std::to_string(hamlibAgcLevel(r.rig.current().agc))}});
}

Reply setLevel(Request& r) {
  if (r.list) return Reply{kRigOk, {}, "AGC \n", true};
  if (r.arg(0) != "AGC") return error(kRigNotAvailable);
  // Hamlib's AGC levels are 0..9; anything else cannot name one.
  const std::optional<int> level = parseWhole(r.arg(1), 0, 9);
  if (!level) return error(kRigInvalidParameter);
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

Reply dumpState(Request&) { return Reply{kRigOk, {}, DumpStateText(), false}; }

Reply dumpCaps(Request&) { return Reply{kRigOk, {}, DumpCapsText(), false}; }

Reply quit(Request&) { return error(kRigOk); }

// Every command of Hamlib 4.5.4's rigctl table, so that the arguments of one the
// receiver lacks are read as its arguments and not run as commands.
constexpr Command kCommands[] = {
    {'f', "get_freq", 0, true, getFrequency, kPlain},
    {'F', "set_freq", 1, true, setFrequency, kPlain},
    {'m', "get_mode", 0, true, getMode, kPlain},
    {'M', "set_mode", 2, true, setMode, kPlain},
    {'v', "get_vfo", 0, true, getVfo, kPlain},
    {'V', "set_vfo", 1, false, setVfo, kPlain},
    {'t', "get_ptt", 0, true, getPtt, kPlain},
    {'T', "set_ptt", 1, true, setPtt, kPlain},
    {'s', "get_split_vfo", 0, true, getSplit, kPlain},
    {'l', "get_level", 1, true, getLevel, kPlain},
    {'L', "set_level", 2, true, setLevel, kPlain},
    {'u', "get_func", 1, true, notAvailable, kPlain},
    {'U', "set_func", 2, true, notAvailable, kPlain},
    {'1', "dump_caps", 0, false, dumpCaps, kRprtAlways},
    {'q', "quit", 0, false, quit, kEndsSession},
    {'Q', "quit", 0, false, quit, kEndsSession},
    {0, "chk_vfo", 0, false, checkVfo, kBare},
    {0, "dump_state", 0, false, dumpState, kPlain},
    {0, "get_powerstat", 0, false, getPowerStatus, kValueEndsLine},
    {0, "set_powerstat", 1, false, setPowerStatus, kPlain},
    {0, "get_lock_mode", 0, false, getLockMode, kRprtAlways},
    // What the receiver does not have: answered "not available".
    {'I', "set_split_freq", 1, true, notAvailable, kPlain},
    {'i', "get_split_freq", 0, true, notAvailable, kPlain},
    {'X', "set_split_mode", 2, true, notAvailable, kPlain},
    {'x', "get_split_mode", 0, true, notAvailable, kPlain},
    {'K', "set_split_freq_mode", 3, true, notAvailable, kPlain},
    {'k', "get_split_freq_mode", 0, true, notAvailable, kPlain},
    {'S', "set_split_vfo", 2, true, notAvailable, kPlain},
    {'N', "set_ts", 1, true, notAvailable, kPlain},
    {'n', "get_ts", 0, true, notAvailable, kPlain},
    {'P', "set_parm", 2, false, notAvailable, kPlain},
    {'p', "get_parm", 1, false, notAvailable, kPlain},
    {'G', "vfo_op", 1, true, notAvailable, kPlain},
    {'g', "scan", 2, true, notAvailable, kPlain},
    {'A', "set_trn", 1, false, notAvailable, kPlain},
    {'a', "get_trn", 0, false, notAvailable, kPlain},
    {'R', "set_rptr_shift", 1, true, notAvailable, kPlain},
    {'r', "get_rptr_shift", 0, true, notAvailable, kPlain},
    {'O', "set_rptr_offs", 1, true, notAvailable, kPlain},
    {'o', "get_rptr_offs", 0, true, notAvailable, kPlain},
    {'C', "set_ctcss_tone", 1, true, notAvailable, kPlain},
    {'c', "get_ctcss_tone", 0, true, notAvailable, kPlain},
    {'D', "set_dcs_code", 1, true, notAvailable, kPlain},
    {'d', "get_dcs_code", 0, true, notAvailable, kPlain},
    {0, "set_ctcss_sql", 1, true, notAvailable, kPlain},
    {0, "get_ctcss_sql", 0, true, notAvailable, kPlain},
    {0, "set_dcs_sql", 1, true, notAvailable, kPlain},
    {0, "get_dcs_sql", 0, true, notAvailable, kPlain},
    {'E', "set_mem", 1, true, notAvailable, kPlain},
    {'e', "get_mem", 0, true, notAvailable, kPlain},
    {'H', "set_channel", 1, true, notAvailable, kPlain},
    {'h', "get_channel", 2, true, notAvailable, kPlain},
    {'B', "set_bank", 1, true, notAvailable, kPlain},
    {'_', "get_info", 0, false, getInfo, kPlain},
    {'J', "set_rit", 1, true, notAvailable, kPlain},
    {'j', "get_rit", 0, true, notAvailable, kPlain},
    {'Z', "set_xit", 1, true, notAvailable, kPlain},
    {'z', "get_xit", 0, true, notAvailable, kPlain},
    {'Y', "set_ant", 2, true, notAvailable, kPlain},
    {'y', "get_ant", 1, true, notAvailable, kPlain},
    {0, "send_dtmf", 1, true, notAvailable, kPlain},
    {0, "recv_dtmf", 0, true, notAvailable, kPlain},
    {'*', "reset", 1, false, notAvailable, kPlain},
    {'w', "send_cmd", kRestOfLine, false, notAvailable, kPlain},
    {'W', "send_cmd_rx", 2, false, notAvailable, kPlain},
    {'b', "send_morse", kRestOfLine, false, notAvailable, kPlain},
    {0, "stop_morse", 0, true, notAvailable, kPlain},
    {0, "wait_morse", 0, true, notAvailable, kPlain},
    {0, "send_voice_mem", 1, true, notAvailable, kPlain},
    {0, "get_dcd", 0, true, notAvailable, kPlain},
    {0, "set_twiddle", 1, false, notAvailable, kPlain},
    {0, "get_twiddle", 0, false, notAvailable, kPlain},
    {0, "uplink", 1, false, notAvailable, kPlain},
    {0, "set_cache", 1, false, notAvailable, kPlain},
    {0, "get_cache", 0, false, notAvailable, kPlain},
    {'2', "power2mW", 3, false, notAvailable, kPlain},
    {'4', "mW2power", 3, false, notAvailable, kPlain},
    {'3', "dump_conf", 0, false, notAvailable, kPlain},
    {0, "set_vfo_opt", 1, false, notAvailable, kPlain},
    {0, "get_vfo_info", 1, false, notAvailable, kPlain},
    {0, "get_rig_info", 0, false, notAvailable, kPlain},
    {0, "get_vfo_list", 0, false, notAvailable, kPlain},
    {0, "get_modes", 0, false, notAvailable, kPlain},
    {0, "get_clock", 0, false, notAvailable, kPlain},
    {0, "set_clock", 1, false, notAvailable, kPlain},
    {0, "halt", 0, false, notAvailable, kPlain},
    {0, "pause", 1, false, notAvailable, kPlain},
    {0, "password", 1, false, notAvailable, kPlain},
    {0, "get_mode_bandwidths", 1, false, notAvailable, kPlain},
    {0, "set_separator", 1, false, notAvailable, kPlain},
    {0, "get_separator", 0, false, notAvailable, kPlain},
    {0, "set_lock_mode", 1, false, notAvailable, kPlain},
    {0, "send_raw", 2, false, notAvailable, kPlain},
};

const Command* findShort(char name) {
  if (name == 0) return nullptr;  // marks the commands with a long name only
  for (const Command& c : kCommands)
    if (c.shortName == name) return &c;
  return nullptr;
}

const Command* findLong(std::string_view name) {
  for (const Command& c : kCommands)
    if (c.longName == name) return &c;
  return nullptr;
}

// A punctuation character before a command asks for the extended form, with that
// character between the records ('+' stands for a line break).
std::optional<char> extendedSeparator(char c) {
  if (!std::ispunct(static_cast<unsigned char>(c))) return std::nullopt;
  for (char excluded : std::string_view("\\?_#()"))
    if (c == excluded) return std::nullopt;
  return c == '+' ? '\n' : c;
}

std::string rprt(int code) { return "RPRT " + std::to_string(code) + "\n"; }

void writeDefault(const Command& command, const Reply& reply, std::string& out) {
  if (reply.code != kRigOk) {
    out += rprt(reply.code);
    return;
  }
  for (const Reply::Value& v : reply.values) out += v.text + "\n";
  out += reply.block;
  const bool answersValues = !reply.values.empty() || !reply.block.empty();
  if ((command.form & kRprtAlways) || reply.rprtAfterBlock || !answersValues) out += rprt(kRigOk);
}

void writeExtended(const Command& command, const std::vector<std::string_view>& args,
                   const Reply& reply, char separator, std::string& out) {
  out += std::string(command.longName) + ":";
  for (std::string_view a : args) out += " " + std::string(a);
  out += separator;
  if (reply.code == kRigOk) {
    for (const Reply::Value& v : reply.values) {
      out += v.label.empty() ? v.text : std::string(v.label) + ": " + v.text;
      out += (command.form & kValueEndsLine) ? '\n' : separator;
    }
    out += reply.block;
  }
  out += rprt(reply.code);
}

void writeBare(const Reply& reply, bool extended, std::string& out) {
  const Reply::Value& v = reply.values.front();
  out += (extended ? std::string(v.label) + ": " : std::string()) + v.text + "\n";
}

// Splits a line at blanks and tabs.
std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> result;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) result.push_back(line.substr(start, i - start));
  }
  return result;
}

}  // namespace

bool RigctlSession::receive(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    if (c == '\n') {
      const std::string line = std::move(line_);
      line_.clear();
      if (!executeLine(line, out)) return false;
    } else if (c != '\r') {
      line_ += c;
      if (line_.size() > kMaxLineLength) {
        out += rprt(kRigInvalidParameter);
        return false;
      }
    }
  }
  return true;
}

bool RigctlSession::executeLine(std::string_view line, std::string& out) {
  std::vector<std::string_view> words = tokens(line);
  size_t next = 0;
  while (next < words.size()) {
    std::string_view word = words[next++];
    std::optional<char> separator = extendedSeparator(word[0]);
    if (separator) word.remove_prefix(1);
    if (word.empty()) continue;

    const Command* command = nullptr;
    std::vector<std::string_view> args;
    if (word[0] == '\\') {
      command = findLong(word.substr(1));
    } else {
      command = findShort(word[0]);
      // Short commands need no blank between them ("fm"), and a first argument may
      // follow its letter at once.
      if (word.size() > 1) {
        if (command != nullptr && command->argCount != 0) {
          args.push_back(word.substr(1));
        } else {
          words.insert(words.begin() + static_cast<std::ptrdiff_t>(next), word.substr(1));
        }
      }
    }
    if (command == nullptr) {
      out += rprt(kRigNotAvailable);
      continue;
    }
    if (args.empty() && command->takesVfo && next < words.size() &&
        listed(kVfoNames, words[next])) {
      ++next;
    }
    if (command->argCount == kRestOfLine) {
      // One argument from here to the end of the line; every word views the line.
      if (next < words.size()) {
        const char* from = args.empty() ? words[next].data() : args[0].data();
        args.assign({std::string_view(
            from, static_cast<size_t>(words.back().data() + words.back().size() - from))});
        next = words.size();
      }
    } else if (command->argCount > 0 && args.empty() && next < words.size()) {
      args.push_back(words[next++]);
    }
    // A first argument "?" asks for the choices and is the only argument.
    const bool listRequest = !args.empty() && args[0] == "?";
    const size_t wanted = listRequest || command->argCount == kRestOfLine
                              ? 1
                              : static_cast<size_t>(command->argCount);
    while (args.size() < wanted && next < words.size()) args.push_back(words[next++]);

    Reply reply = error(command->handler == notAvailable ? kRigNotAvailable : kRigInvalidParameter);
    if (args.size() == wanted) {
      Request request{rig_, args, listRequest, modeFlavour_};
      reply = (listRequest && command->shortName == 'M') ? listModes(request)
                                                         : command->handler(request);
    }
    if (command->form & kEndsSession) {
      out += rprt(kRigOk);
      return false;
    }
    if ((command->form & kBare) && reply.code == kRigOk) {
      writeBare(reply, separator.has_value(), out);
    } else if (separator) {
      writeExtended(*command, args, reply, *separator, out);
    } else {
      writeDefault(*command, reply, out);
    }
  }
  return true;
}

std::string DumpStateText() {
  char text[2048];
  const unsigned long long modes = hamlibModeMask();
  std::string filters;
  for (uint16_t mode = 0; mode < kModeCount; ++mode) {
    // The first filter of a mode is its normal one; the others follow, narrow first.
    const uint16_t normal = normalFilter(mode);
    const unsigned long long mask = hamlibModeMaskOf(mode);
    char line[64];
    std::snprintf(line, sizeof line, "0x%llx %d\n", mask, filterPassband(normal));
    filters += line;
    for (uint16_t f = 0; f < kFilterCount; ++f) {
      if (f == normal) continue;
      std::snprintf(line, sizeof line, "0x%llx %d\n", mask, filterPassband(f));
      filters += line;
    }
  }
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
