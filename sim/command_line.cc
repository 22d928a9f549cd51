// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's options on the shared parser: --link, --device, --address, --log,
// -h/--help, -V/--version.
#include "sim/command_line.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/system/command_line.h"
#include "platform/system/translation.h"

namespace pr2250::sim {
namespace {

// These ids link a row of kOptions to the field it fills: the shared parser hands the id back with
// each option given, and parseSimCommandLine picks the field by it. Help and version have no id
// here, since the parser reports them as flags of its own. A new option needs an id, a row and a
// branch in that loop.
enum Option { kLink, kDevice, kAddress, kLog };

using platform::OptionValue;
using platform::translatableIn;
// The array's size is written out, so it has to grow with the rows. The table has static storage,
// which keeps the span from simCommandLineOptions() valid for the whole run.
constexpr std::array<platform::OptionSpec, 4> kOptions{{
    {kLink, 0, "--link", OptionValue::kRequired, translatableIn("option value", "a PATH")},
    {kDevice, 0, "--device", OptionValue::kRequired,
     translatableIn("option value", "a device PATH")},
    {kAddress, 0, "--address", OptionValue::kRequired,
     translatableIn("option value", "a receiver address N")},
    {kLog, 0, "--log", OptionValue::kRequired, translatableIn("option value", "a FILE")},
}};

// Takes the text only if the number fills it: for "5x" from_chars stops at the x, short of the
// end, so the result is false. Empty text, a leading space or plus sign and a number too large for
// an int fail too. `address` is written only on success.
bool parseAddress(std::string_view text, int& address) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 63)
    return false;
  address = value;
  return true;
}

}  // namespace

std::span<const platform::OptionSpec> simCommandLineOptions() { return kOptions; }

SimCommandLine parseSimCommandLine(int argc, const char* const argv[]) {
  const platform::ParsedArguments parsed = platform::parseArguments(kOptions, argc, argv);
  SimCommandLine result;
  result.help = parsed.help;
  result.version = parsed.version;
  result.error = parsed.error;
  // On a parser error the link, device, log and address keep their defaults, while help and
  // version are already copied.
  if (!result.error.empty()) return result;
  for (const platform::GivenOption& given : parsed.options) {
    const std::string value = given.value.value_or("");
    // When an option is repeated, the later entry in parsed.options overwrites the earlier one.
    if (given.id == kLink) result.link = value;
    if (given.id == kDevice) result.device = value;
    if (given.id == kLog) result.log = value;
    // A bad address ends the loop at once, even if a good one follows; fields set by earlier
    // options stay set beside the error.
    if (given.id == kAddress && !parseAddress(value, result.address)) {
      result.error = platform::optionNeeds(
          given.name, translatableIn("option value", "a receiver address 0 to 63"), value);
      return result;
    }
  }
  // A stray operand is reported before the clash of --link with --device, and only the first
  // operand is named.
  if (!parsed.operands.empty()) {
    result.error = platform::unexpectedArgument(parsed.operands.front());
  } else if (!result.link.empty() && !result.device.empty()) {
    result.error = "--link names the pseudo-terminal; it cannot go with --device";
  }
  return result;
}

// The options, the address range and its default are spelled out by hand here, so a change to
// kOptions, parseAddress or kDefaultAddress has to be repeated in this text.
std::string simUsageText() {
  return platform::translated(
      "Usage: pr2250rc-sim [--link PATH | --device PATH] [--address N] [--log FILE]\n"
      "       pr2250rc-sim --help | --version\n"
      "Plays a Plessey PR 2250 receiver at the far end of the console's serial line:\n"
      "decodes every command frame and shows the receiver's setting.\n"
      "\n"
      "Without --device it opens a pseudo-terminal, set up like the receiver's port\n"
      "(4800 bit/s, 8 data bits, odd parity, 2 stop bits), and names it; start the\n"
      "console with --comN set to that name.\n"
      "\n"
      "  --link PATH    also make a symbolic link to the pseudo-terminal at PATH\n"
      "                 (an existing link to a pseudo-terminal is replaced)\n"
      "  --device PATH  listen on the serial device PATH instead, for a null-modem\n"
      "                 or loop-back cable test\n"
      "  --address N    the receiver's address, 0 to 63 (default 63); frames for\n"
      "                 other addresses are counted apart\n"
      "  --log FILE     write one line per frame to FILE\n"
      "  -h, --help     show this text and exit\n"
      "  -V, --version  show the version and exit\n"
      "\n"
      "On a terminal it shows a live front panel (q ends it); otherwise, or with\n"
      "--log, it writes one line per frame: time, bytes in hex, decoded setting or\n"
      "the reason the input is malformed. SIGINT, SIGTERM and SIGHUP end it.\n"
      "The front panel, the log and examples: man pr2250rc-sim\n");
}

}  // namespace pr2250::sim
