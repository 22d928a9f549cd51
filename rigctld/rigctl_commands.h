// SPDX-License-Identifier: GPL-3.0-or-later
// The rigctld commands: every command of Hamlib 4.5.4's rigctl table with its argument
// count and reply layout, and the handlers of those this receiver supports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rigctld/rig_control.h"

namespace pr2250 {

// What a command answers: labelled values (a blank label is written bare), a block of
// whole lines, or an error code.
struct Reply {
  struct Value {
    std::string_view label;
    std::string text;
  };
  int code = kRigOk;
  std::vector<Value> values{};
  std::string block{};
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

// Whether an optional VFO token (VFOA, currVFO, ...) may come before a command's
// arguments.
enum VfoToken : bool { kNoVfo = false, kTakesVfo = true };

struct Command {
  char shortName;  // a letter, or the byte above 0x7F that Hamlib gives the command
  std::string_view longName;
  int argCount;  // or kRestOfLine
  VfoToken vfo;
  Handler handler;
  unsigned form;
};

// A reply of only an error code.
inline Reply ErrorReply(int code) { return Reply{.code = code}; }

// Whether the receiver lacks the command: it takes its arguments and answers
// RPRT -11.
bool IsUnsupported(const Command& command);
// Whether a token names a VFO, which commands that take one may have before their
// arguments.
bool IsVfoName(std::string_view token);
// The answer to "M ?": the mode names a client may set.
Reply ListModes(Request& request);

// The command of a short letter or a long name; null when there is none.
const Command* FindShortCommand(char name);
const Command* FindLongCommand(std::string_view name);

// The \dump_state text: the capabilities a client reads at connection, protocol 0.
std::string DumpStateText();
// The \dump_caps text, with the "Can ..." lines that loggers scan.
std::string DumpCapsText();

}  // namespace pr2250
