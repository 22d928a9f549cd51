// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes the terminal sent, read in one go, as keys and mouse reports: the key
// sequences terminfo and curses know (longest first), Esc before a key as Alt, the
// locale's multibyte characters, and the classic and SGR mouse reports. Pure, so
// that every split of the input is tested without a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_translation.h"
#include "platform/terminal/sgr_mouse.h"

namespace platform {

// One decoded piece of input.
struct TerminalInput {
  enum class Kind { kKey, kMouse };
  Kind kind = Kind::kKey;
  TerminalKey key;
  SgrMouseReport mouse;
  // A classic report's release, which does not say which button was let go.
  bool releaseOfAnyButton = false;
};

class KeyDecoder {
 public:
  // `sequence` stands for the curses key code `code`.
  void bind(std::string_view sequence, int code);
  // The classic mouse report's prefix (terminfo's kmous, \E[M), when the terminal uses
  // it; the SGR prefix \E[< is always known.
  void setClassicMousePrefix(std::string_view prefix) { classicMouse_ = prefix; }

  // Decodes the whole keys and reports at the front of `bytes` into `out` and returns
  // how many bytes they took. Unless `final`, it stops before a key the end cuts short
  // (an Esc, part of a sequence or of a character), for which more may come; with
  // `final` that key is taken as it stands (an Esc alone).
  size_t decode(std::string_view bytes, bool final, std::vector<TerminalInput>& out) const;

 private:
  enum class Match { kNone, kWhole, kPrefix };
  // The longest sequence at the front of `bytes`; kPrefix when `bytes` is all of
  // the start of a longer one.
  Match matchSequence(std::string_view bytes, size_t& length, int& code) const;
  // A mouse report at the front, or kPrefix when cut short; `valid` false for one
  // that is dropped.
  Match matchMouse(std::string_view bytes, size_t& length, TerminalInput& report,
                   bool& valid) const;

  struct Binding {
    std::string sequence;
    int code;
  };
  // The first binding of exactly `sequence`, or nullptr.
  const Binding* find(std::string_view sequence) const;

  std::vector<Binding> bindings_;   // in byte order of their sequences
  size_t longest_ = 0;              // the longest sequence's length
  std::array<bool, 256> starts_{};  // first bytes of the sequences
  std::string classicMouse_;
};

}  // namespace platform
