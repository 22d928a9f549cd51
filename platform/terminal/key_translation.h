// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal keys to PC BIOS key codes: what wget_wch reported (a character or an
// ncurses key code, perhaps after an Esc prefix) becomes scan code << 8 | character.
// Pure tables, so that the whole keyboard is tested without a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {

// One key as the terminal reported it.
struct TerminalKey {
  enum class Kind { kChar, kKeyCode };
  Kind kind = Kind::kChar;
  int value = 0;     // the wide character, or the ncurses key code (KEY_UP, KEY_F(5), ...)
  bool alt = false;  // came right after an Esc: Alt held
};

// An escape sequence that terminfo may lack, and the BIOS code it stands for.
struct SequenceBinding {
  const char* sequence;
  uint16_t biosCode;
};

// An extended terminfo key capability (xterm's modified keys, keypad operators),
// whose ncurses key code is only known at run time.
struct CapabilityBinding {
  const char* name;
  uint16_t biosCode;
};

// Sequences to teach ncurses with define_key() where key_defined() says it does not know them.
std::span<const SequenceBinding> extraKeySequences();
// Capabilities to look up with tigetstr() and key_defined() at start.
std::span<const CapabilityBinding> extendedKeyCapabilities();

class KeyTranslator {
 public:
  // Knows the fixed ncurses key codes; run-time codes are added with bind().
  KeyTranslator();

  // Makes `keyCode` (an extended key or one given to define_key) stand for `biosCode`;
  // takes precedence over the fixed codes.
  void bind(int keyCode, uint16_t biosCode);

  // The BIOS code of `key`, or 0 (kb::kNoKey) when the PC has no such key: an
  // unknown key code, or a character CP437 lacks.
  uint16_t translate(const TerminalKey& key) const;
  // Every key code translate() knows, so that the terminal reads only their sequences.
  std::vector<int> knownKeyCodes() const;

 private:
  uint16_t translateKeyCode(int keyCode, bool alt) const;

  std::unordered_map<int, uint16_t> keyCodes_;  // ncurses key code -> BIOS code
};

}  // namespace platform
