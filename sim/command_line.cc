// SPDX-License-Identifier: GPL-3.0-or-later
// Option parsing: --link, --device, --address, --log, --help, --version.
#include "sim/command_line.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/system/translation.h"

namespace pr2250::sim {
namespace {

// Turns the argument vector into a SimCommandLine, with an error text for the first argument it
// cannot take. Each argument is cut at its first '=' and looked up in kOptions, whose entry tells
// whether a value must come with it; store then puts that value into its field. A new option needs
// a place in the enum, the table, the switch in store and the usage text.
enum class Option { kLink, kDevice, kAddress, kLog, kHelp, kVersion };

// The value word also completes the error for a missing value, as in "option '--log' needs FILE".
struct OptionName {
  std::string_view name;
  Option option;
  const char* value;  // what the value is called; nullptr: the option takes none
};

constexpr std::array<OptionName, 6> kOptions{{{"--link", Option::kLink, "PATH"},
                                              {"--device", Option::kDevice, "PATH"},
                                              {"--address", Option::kAddress, "N"},
                                              {"--log", Option::kLog, "FILE"},
                                              {"--help", Option::kHelp, nullptr},
                                              {"--version", Option::kVersion, nullptr}}};

// Matches the whole name only, so a shortened --dev is not found. The pointer leads into the
// constant table and stays valid.
const OptionName* findOption(std::string_view name) {
  for (const OptionName& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

bool parseAddress(std::string_view text, int& address) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit a number, so the end test turns down
  // 5x; it does accept a minus sign, hence the lower bound. On failure address keeps its old
  // value.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 63)
    return false;
  address = value;
  return true;
}

// Stores the value of `option`; false when it is not a valid one.
bool store(SimCommandLine& result, Option option, std::string_view value) {
  switch (option) {
    case Option::kLink:
      result.link = value;
      return true;
    case Option::kDevice:
      result.device = value;
      return true;
    case Option::kLog:
      result.log = value;
      return true;
    case Option::kAddress:
      // The one option whose value can be refused, which is why the caller's error text speaks of
      // an address.
      return parseAddress(value, result.address);
    case Option::kHelp:
    case Option::kVersion:
      break;
  }
  return false;
}

}  // namespace

SimCommandLine parseSimCommandLine(int argc, const char* const argv[]) {
  SimCommandLine result;
  // The first error ends the loop; fields set by earlier arguments keep their values.
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionName* option = arg.starts_with("--") ? findOption(name) : nullptr;
    if (!option) {
      result.error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                          : "unexpected argument '" + std::string(arg) + "'";
    } else if (!option->value) {
      // The flag is set even when a value came with it, so error has to be looked at before help
      // or version.
      if (equals != std::string_view::npos)
        result.error = "option '" + std::string(name) + "' takes no value";
      (option->option == Option::kHelp ? result.help : result.version) = true;
    } else {
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        // Takes the next argument whatever it looks like: --link --help makes "--help" the link.
        value = argv[++i];
      }
      // Covers a missing last value, --link= and an empty argument alike.
      if (value.empty()) {
        result.error = "option '" + std::string(name) + "' needs " + option->value;
      } else if (!store(result, option->option, value)) {
        result.error = "option '" + std::string(name) +
                       "' needs a receiver address 0 to 63, not '" + std::string(value) + "'";
      }
    }
  }
  // Checked after the loop, so the two options clash in either order.
  if (result.error.empty() && !result.link.empty() && !result.device.empty())
    result.error = "--link names the pseudo-terminal; it cannot go with --device";
  return result;
}

std::string simUsageText() {
  // The range and the default are written out in this text and must be kept in step with
  // parseAddress and kDefaultAddress.
  return platform::translated(
      "Usage: pr2250rc-sim [--link PATH | --device PATH] [--address N] [--log FILE]\n"
      "       pr2250rc-sim --help | --version\n"
      "Plays a Plessey PR 2250 receiver at the far end of the console's serial line:\n"
      "decodes every command frame and shows the receiver's setting.\n"
      "\n"
      "Without --device it opens a pseudo-terminal, set up like the receiver's port\n"
      "(4800 bit/s, 8 data bits, odd parity, 2 stop bits), and names it; start the\n"
      "console with --comN set to that name.\n"
      "  --link PATH     also make a symbolic link to the pseudo-terminal at PATH\n"
      "                  (an existing link to a pseudo-terminal is replaced)\n"
      "  --device PATH   listen on the serial device PATH instead, for a null-modem\n"
      "                  or loop-back cable test\n"
      "  --address N     the receiver's address, 0 to 63 (default 63); frames for\n"
      "                  other addresses are counted apart\n"
      "  --log FILE      write one line per frame to FILE\n"
      "  --help          show this text and exit\n"
      "  --version       show the version and exit\n"
      "\n"
      "On a terminal it shows a live front panel (q ends it); otherwise, or with\n"
      "--log, it writes one line per frame: time, bytes in hex, decoded setting or\n"
      "the reason the input is malformed. SIGINT, SIGTERM and SIGHUP end it.\n"
      "The front panel, the log and examples: man pr2250rc-sim\n");
}

}  // namespace pr2250::sim
