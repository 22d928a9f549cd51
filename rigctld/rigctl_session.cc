// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "rigctld/rigctl_commands.h"

namespace pr2250 {
namespace {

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

    const bool longName = word[0] == '\\';
    const Command* command = longName ? FindLongCommand(word.substr(1)) : FindShortCommand(word[0]);
    if (command == nullptr) {
      // Its arguments are unknown too: the rest of the line goes with it, so that no
      // argument runs as a command.
      if (separator) {
        out += std::string(longName ? word.substr(1) : word) + ":";
        for (; next < words.size(); ++next) out += " " + std::string(words[next]);
        out += *separator;
      }
      out += rprt(kRigNotAvailable);
      return true;
    }
    std::vector<std::string_view> args;
    // Short commands need no blank between them ("fm"), and a first argument may follow
    // its letter at once.
    if (!longName && word.size() > 1) {
      if (command->argCount != 0) {
        args.push_back(word.substr(1));
      } else {
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(next), word.substr(1));
      }
    }
    if (args.empty() && command->vfo == kTakesVfo && next < words.size() &&
        IsVfoName(words[next])) {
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

    Reply reply = ErrorReply(IsUnsupported(*command) ? kRigNotAvailable : kRigInvalidParameter);
    if (args.size() == wanted) {
      Request request{rig_, args, listRequest, modeFlavour_};
      reply = (listRequest && command->shortName == 'M') ? ListModes(request)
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

}  // namespace pr2250
