// SPDX-License-Identifier: GPL-3.0-or-later
// Option parsing: --com1..--com4 PATH (or --comN=PATH), -C DIR, --init [DIR], --demo,
// --rigctld, --no-restore, --audio, --help, --version.
#include "app/command_line.h"

#include <string_view>

#include "platform/system/translation.h"

namespace pr2250 {
namespace {

enum class Option {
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
  kHelp,
  kVersion
};

// How an option takes its value: none, a required one (the next argument or after
// '='), or an optional one (after '=' or a next argument that is not an option).
enum class Value { kNone, kRequired, kOptional };

struct OptionName {
  std::string_view name;
  Option option;
  Value value;
  const char* valueName;
};

constexpr std::array<OptionName, 12> kOptions{{
    {"--com1", Option::kCom1, Value::kRequired, "a device PATH"},
    {"--com2", Option::kCom2, Value::kRequired, "a device PATH"},
    {"--com3", Option::kCom3, Value::kRequired, "a device PATH"},
    {"--com4", Option::kCom4, Value::kRequired, "a device PATH"},
    {"-C", Option::kDirectory, Value::kRequired, "a directory DIR"},
    {"--init", Option::kInit, Value::kOptional, "a directory DIR"},
    {"--demo", Option::kDemo, Value::kNone, ""},
    {"--rigctld", Option::kRigctld, Value::kOptional, "[HOST:]PORT"},
    {"--no-restore", Option::kNoRestore, Value::kNone, ""},
    {"--audio", Option::kAudio, Value::kOptional, "an ALSA DEVICE"},
    {"--help", Option::kHelp, Value::kNone, ""},
    {"--version", Option::kVersion, Value::kNone, ""},
}};

const OptionName* findOption(std::string_view name) {
  for (const OptionName& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// [HOST:]PORT, with an IPv6 address in brackets ([::1]:4532); an empty text is the
// loopback's 4532. False when it is not such a text.
bool parseListenAddress(std::string_view text, ListenAddress& address) {
  std::string_view port = text;
  if (text.starts_with("[")) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return false;
    }
    address.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    address.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  }
  if (address.host.empty()) return false;
  if (port.empty()) return text.empty();
  unsigned long number = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned long>(c - '0');
    if (number > 65535) return false;
  }
  if (number == 0) return false;
  address.port = static_cast<uint16_t>(number);
  return true;
}

void apply(const OptionName& option, std::string_view value, CommandLine& result) {
  switch (option.option) {
    case Option::kCom1:
    case Option::kCom2:
    case Option::kCom3:
    case Option::kCom4: {
      const auto port = static_cast<size_t>(option.option);
      result.comPorts[port] = std::string(value);
      result.comOverridden[port] = true;
      break;
    }
    case Option::kDirectory:
      result.dataDirectory = std::string(value);
      break;
    case Option::kInit:
      result.initDirectory = value.empty() ? std::string(".") : std::string(value);
      break;
    case Option::kDemo:
      result.demo = true;
      break;
    case Option::kRigctld: {
      ListenAddress address;
      if (!parseListenAddress(value, address)) {
        result.error = "option '--rigctld' needs [HOST:]PORT, not '" + std::string(value) + "'";
        break;
      }
      result.rigctld = address;
      break;
    }
    case Option::kNoRestore:
      result.noRestore = true;
      break;
    case Option::kAudio:
      result.audioDevice = value.empty() ? std::string("default") : std::string(value);
      break;
    case Option::kHelp:
      result.help = true;
      break;
    case Option::kVersion:
      result.version = true;
      break;
  }
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const argv[]) {
  CommandLine result;
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const OptionName* option = arg.starts_with("-") ? findOption(name) : nullptr;
    if (!option) {
      result.error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                          : "unexpected argument '" + std::string(arg) + "'";
      break;
    }
    const bool hasEquals = equals != std::string_view::npos;
    if (option->value == Value::kNone && hasEquals) {
      result.error = "option '" + std::string(name) + "' takes no value";
      break;
    }
    std::string_view value;
    if (hasEquals) {
      value = arg.substr(equals + 1);
    } else if (option->value != Value::kNone && i + 1 < argc &&
               !std::string_view(argv[i + 1]).starts_with("-")) {
      value = argv[++i];
    }
    if (option->value == Value::kRequired && value.empty()) {
      result.error = "option '" + std::string(name) + "' needs " + option->valueName;
      break;
    }
    apply(*option, value, result);
  }
  if (result.error.empty() && result.demo && !result.initDirectory) {
    result.error = "option '--demo' goes with '--init'";
  }
  return result;
}

std::string usageText() {
  return platform::translated(
      "Usage: pr2250rc [-C DIR] [--com1 PATH] [--com2 PATH] [--com3 PATH] [--com4 PATH]\n"
      "                [--rigctld[=[HOST:]PORT]] [--no-restore] [--audio[=DEVICE]]\n"
      "       pr2250rc --init [DIR] [--demo]\n"
      "       pr2250rc --help | --version\n"
      "Remote control console for the Plessey PR 2250 HF receiver.\n"
      "\n"
      "  -C DIR         use the data files in DIR instead of the current directory\n"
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
      "  --help         show this text and exit\n"
      "  --version      show the version and exit\n"
      "The keys of each window (F1 shows them too), the files and the serial line:\n"
      "man pr2250rc\n");
}

}  // namespace pr2250
