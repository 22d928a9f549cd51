// SPDX-License-Identifier: GPL-3.0-or-later
// The console's options on the shared parser: --com1..--com4 PATH, -C DIR, --init [DIR],
// --demo, --rigctld, --no-restore, --audio, --record, --record-limit, --play, -h/--help,
// -V/--version.
#include "app/command_line.h"

#include <array>
#include <string_view>

#include "platform/system/command_line.h"
#include "platform/system/translation.h"

namespace pr2250 {
namespace {

// Turns argv into a CommandLine in three steps. The shared parser checks the arguments against
// kOptions, apply() then stores the options one by one in the order given, and parseCommandLine()
// last checks the operands and the rules between options. The first problem found becomes `error`
// and ends the work, so fields stored before it keep their values and later options are not looked
// at. The helpers for sizes and addresses judge the text of a value, while the meaning of a
// missing value is settled in apply().
enum Option {
  // The four COM ids must stay 0 to 3, because apply() uses them directly as indexes into comPorts
  // and comOverridden.
  kCom1,
  kCom2,
  kCom3,
  kCom4,
  kDirectory,
  kInit,
  kDemo,
  kRigctld,
  kNoRestore,
  kAudio,
  kRecord,
  kRecordLimit,
  kPlay
};

using platform::OptionValue;
using platform::translatableIn;
// Columns are id, short letter (0 for none), long name, whether a value is taken, and the words
// that describe it in errors. Keep the array size equal to the number of rows: a row too few would
// leave a zeroed entry whose id equals kCom1. The texts for [HOST:]PORT and the megabytes are
// repeated in apply() and should be changed together.
constexpr std::array<platform::OptionSpec, 13> kOptions{{
    {kCom1, 0, "--com1", OptionValue::kRequired, translatableIn("option value", "a device PATH")},
    {kCom2, 0, "--com2", OptionValue::kRequired, translatableIn("option value", "a device PATH")},
    {kCom3, 0, "--com3", OptionValue::kRequired, translatableIn("option value", "a device PATH")},
    {kCom4, 0, "--com4", OptionValue::kRequired, translatableIn("option value", "a device PATH")},
    {kDirectory, 'C', "--directory", OptionValue::kRequired,
     translatableIn("option value", "a directory DIR")},
    {kInit, 0, "--init", OptionValue::kOptional, translatableIn("option value", "a directory DIR")},
    {kDemo, 0, "--demo", OptionValue::kNone, nullptr},
    {kRigctld, 0, "--rigctld", OptionValue::kOptional,
     translatableIn("option value", "[HOST:]PORT")},
    {kNoRestore, 0, "--no-restore", OptionValue::kNone, nullptr},
    {kAudio, 0, "--audio", OptionValue::kOptional,
     translatableIn("option value", "an ALSA DEVICE")},
    {kRecord, 0, "--record", OptionValue::kOptional,
     translatableIn("option value", "a directory DIR")},
    {kRecordLimit, 0, "--record-limit", OptionValue::kRequired,
     translatableIn("option value", "a size in MB")},
    {kPlay, 0, "--play", OptionValue::kRequired, translatableIn("option value", "an ALSA DEVICE")},
}};

// The largest --record-limit: a mebibyte count whose bytes fit any file system's size.
constexpr int64_t kMaxRecordLimitMb = int64_t{1} << 30;

// A whole number of megabytes, 1 or more; false when `text` is not one.
bool parseMegabytes(std::string_view text, int64_t& megabytes) {
  if (text.empty()) return false;
  int64_t n = 0;
  for (char c : text) {
    // Digits are the whole grammar, so "1.5", "-1" and "+1" all fail here.
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Checking after each digit also prevents overflow: n is at most 2^30 before the next
    // multiplication. A long row of nines is refused at its tenth digit.
    if (n > kMaxRecordLimitMb) return false;
  }
  if (n == 0) return false;
  // Written on success alone, so a refused text leaves the caller's default in place.
  megabytes = n;
  return true;
}

// [HOST:]PORT, with an IPv6 address in brackets ([::1]:4532); an empty text is the
// loopback's 4532. False when it is not such a text.
bool parseListenAddress(std::string_view text, ListenAddress& address) {
  std::string_view port = text;
  if (text.starts_with("[")) {
    const size_t close = text.find(']');
    // A bracketed host must be closed and followed by a colon, so "[::1]" alone fails. In
    // "[::1]:4532" the bracket closes at index 4, the host is the three characters from index 1,
    // and the port starts at index 6.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return false;
    }
    address.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    address.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  }
  // Catches ":4532" and "[]:4532". An empty text passes, since the default host is still there.
  if (address.host.empty()) return false;
  // A missing port is accepted just for a wholly empty text, which leaves both defaults as they
  // are; "host:" is refused.
  if (port.empty()) return text.empty();
  unsigned long number = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned long>(c - '0');
    // Tested inside the loop so that a long row of digits cannot overflow `number` and come back
    // into range.
    if (number > 65535) return false;
  }
  if (number == 0) return false;
  address.port = static_cast<uint16_t>(number);
  return true;
}

// Stores one option; false with `result.error` when its value is not one it takes.
bool apply(const platform::GivenOption& given, CommandLine& result) {
  // From here on an option without a value is an empty text. The cases whose value is optional
  // read that as a request for their default.
  const std::string value = given.value.value_or("");
  switch (given.id) {
    case kCom1:
    case kCom2:
    case kCom3:
    case kCom4:
      // A repeated option replaces the earlier path, so the last one given wins.
      result.comPorts[static_cast<size_t>(given.id)] = value;
      // Recorded apart from the path, because a named path may equal the default and still has to
      // take precedence over a kept one.
      result.comOverridden[static_cast<size_t>(given.id)] = true;
      break;
    case kDirectory:
      result.dataDirectory = value;
      break;
    case kInit:
      result.initDirectory = value.empty() ? std::string(".") : value;
      break;
    case kDemo:
      result.demo = true;
      break;
    case kRigctld: {
      // A local address is filled first: parseListenAddress() may already have changed the host
      // when it fails on the port. result.rigctld is set after success, so it never holds a
      // half-read address.
      ListenAddress address;
      if (!parseListenAddress(value, address)) {
        result.error =
            platform::optionNeeds(given.name, translatableIn("option value", "[HOST:]PORT"), value);
        return false;
      }
      result.rigctld = address;
      break;
    }
    case kNoRestore:
      result.noRestore = true;
      break;
    case kAudio:
      result.audioDevice = value.empty() ? std::string("default") : value;
      break;
    case kRecord:
      // May be stored empty. The optional then still counts as given, which is what the checks in
      // parseCommandLine() test.
      result.recordDirectory = value;
      break;
    case kRecordLimit:
      if (!parseMegabytes(value, result.recordLimitMb)) {
        result.error = platform::optionNeeds(given.name,
                                             translatableIn("option value", "a size in MB"), value);
        return false;
      }
      // The flag is needed because --record-limit=2048 gives the same number as leaving the option
      // out.
      result.recordLimitGiven = true;
      break;
    case kPlay:
      result.playDevice = value;
      result.playGiven = true;
      break;
  }
  return true;
}

}  // namespace

// The span refers to a constant with static storage, so callers may keep it.
std::span<const platform::OptionSpec> commandLineOptions() { return kOptions; }

CommandLine parseCommandLine(int argc, const char* const argv[]) {
  const platform::ParsedArguments parsed = platform::parseArguments(kOptions, argc, argv);
  CommandLine result;
  // Copied ahead of the error return, so what the parser found out about help and version is there
  // even beside an error.
  result.help = parsed.help;
  result.version = parsed.version;
  result.error = parsed.error;
  if (!result.error.empty()) return result;
  for (const platform::GivenOption& given : parsed.options)
    if (!apply(given, result)) return result;
  // These checks wait until all options are stored, which makes their order on the command line
  // irrelevant: "--demo --init=demo" is as good as the reverse. One message is reported at most,
  // and a stray operand comes before a missing partner option.
  if (!parsed.operands.empty()) {
    result.error = platform::unexpectedArgument(parsed.operands.front());
  } else if (result.demo && !result.initDirectory) {
    result.error = platform::translated("option '--demo' goes with '--init'");
  } else if (result.recordDirectory && !result.audioDevice) {
    result.error = platform::translated("option '--record' goes with '--audio'");
  } else if (result.recordLimitGiven && !result.recordDirectory) {
    result.error = platform::translated("option '--record-limit' goes with '--record'");
  } else if (result.playGiven && !result.audioDevice) {
    result.error = platform::translated("option '--play' goes with '--audio'");
  }
  return result;
}

// The defaults named in this text (port 4532, 2048 megabytes, the /dev/ttyS devices) are typed in
// by hand, so a change to the values in the header has to be repeated here.
std::string usageText() {
  return platform::translated(
      "Usage: pr2250rc [-C DIR] [--com1 PATH] [--com2 PATH] [--com3 PATH] [--com4 PATH]\n"
      "                [--rigctld[=[HOST:]PORT]] [--no-restore] [--audio[=DEVICE]]\n"
      "                [--record[=DIR]] [--record-limit=MB] [--play=DEVICE]\n"
      "       pr2250rc --init [DIR] [--demo]\n"
      "       pr2250rc --help | --version\n"
      "Remote control console for the Plessey PR 2250 HF receiver.\n"
      "\n"
      "  -C, --directory DIR\n"
      "                 use the data files in DIR instead of the current directory\n"
      "  --comN PATH    use the serial device PATH as COMN (N is 1 to 4), for example\n"
      "                 /dev/ttyUSB0 or a name under /dev/serial/by-id/;\n"
      "                 also written --comN=PATH. The path is kept for the next\n"
      "                 start; never given, COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3.\n"
      "  --init [DIR]   make a ready data directory in DIR (default: the current one):\n"
      "                 the shipped mode catalogue, an empty frequency database and\n"
      "                 the default presets; existing files are never overwritten\n"
      "  --demo         with --init: fill the new database with some forty public HF\n"
      "                 stations (time signals, weather fax, NAVTEX, VOLMET, broadcasters)\n"
      "  --rigctld[=[HOST:]PORT]\n"
      "                 serve Hamlib's rigctld protocol (\"Hamlib NET rigctl\") so that\n"
      "                 loggers and decoders follow and tune the receiver; without a\n"
      "                 value on 127.0.0.1:4532. Name a HOST to listen elsewhere.\n"
      "  --no-restore   start with the default setting, sending nothing, instead of\n"
      "                 the last run's setting, scan marks, dwell time and COM ports\n"
      "                 (kept for each data directory under $XDG_STATE_HOME/pr2250rc/),\n"
      "                 and leave what is kept there as it is\n"
      "  --audio[=DEVICE]\n"
      "                 listen to the receiver's audio on the ALSA capture DEVICE\n"
      "                 (default: \"default\"; e.g. hw:1, plughw:CARD=Device): a scan\n"
      "                 then stays on an entry while a signal is heard there\n"
      "  --record[=DIR] with --audio: keep each hold's audio as a FLAC file in DIR\n"
      "                 (default: heard/ in the data directory), from a second\n"
      "                 before the signal to the end of the hang time\n"
      "  --record-limit=MB\n"
      "                 keep the recordings' folder under MB megabytes (default\n"
      "                 2048), deleting the oldest recordings first\n"
      "  --play=DEVICE  with --audio: play recordings from the HEARD window (F4) on\n"
      "                 the ALSA playback DEVICE (default: \"default\")\n"
      "  -h, --help     show this text and exit\n"
      "  -V, --version  show the version and exit\n"
      "The keys of each window (F1 shows them too), the files and the serial line:\n"
      "man pr2250rc\n");
}

}  // namespace pr2250
