// SPDX-License-Identifier: GPL-3.0-or-later
// The tables that turn terminal keys into PC BIOS key codes.
#include "platform/terminal/key_translation.h"

#include <curses.h>

#include <array>

#include "platform/terminal/cp437.h"
#include "platform/toolkit/keys.h"

namespace platform {
namespace {

namespace kb = toolkit::kb;

// BIOS codes of the enhanced keyboard that the toolkit has no name for.
constexpr uint16_t kKeypadCentre = 0x4C00;
constexpr uint16_t kGrayStar = 0x372A;
constexpr uint16_t kGraySlash = 0x352F;  // the main block's '/', as most programs read it
constexpr uint16_t kCtrlIns = 0x9200;
constexpr uint16_t kCtrlDel = 0x9300;
constexpr uint16_t kAltUp = 0x9800;
constexpr uint16_t kAltLeft = 0x9B00;
constexpr uint16_t kAltRight = 0x9D00;

struct KeyBinding {
  int keyCode;
  uint16_t biosCode;
};

// ncurses' fixed key codes. Shifted cursor keys give the plain key, as the PC's do
// (the PC tells them apart by its shift state, which the toolkit does not read).
const std::array<KeyBinding, 29> kFixedKeys = {{
    {KEY_UP, kb::kUp},         {KEY_DOWN, kb::kDown},      {KEY_LEFT, kb::kLeft},
    {KEY_RIGHT, kb::kRight},   {KEY_HOME, kb::kHome},      {KEY_END, kb::kEnd},
    {KEY_PPAGE, kb::kPgUp},    {KEY_NPAGE, kb::kPgDn},     {KEY_IC, kb::kIns},
    {KEY_DC, kb::kDel},        {KEY_BACKSPACE, kb::kBack}, {KEY_ENTER, kb::kEnter},
    {KEY_BTAB, kb::kShiftTab}, {KEY_SR, kb::kUp},          {KEY_SF, kb::kDown},
    {KEY_SLEFT, kb::kLeft},    {KEY_SRIGHT, kb::kRight},   {KEY_SHOME, kb::kHome},
    {KEY_SEND, kb::kEnd},      {KEY_SPREVIOUS, kb::kPgUp}, {KEY_SNEXT, kb::kPgDn},
    {KEY_SIC, kb::kIns},       {KEY_SDC, kb::kDel},        {KEY_A1, kb::kHome},
    {KEY_A3, kb::kPgUp},       {KEY_B2, kKeypadCentre},    {KEY_C1, kb::kEnd},
    {KEY_C3, kb::kPgDn},       {KEY_FIND, kb::kHome},
}};

// Function keys: terminfo numbers Shift+Fn kf(n+12), Ctrl kf(n+24), Ctrl+Shift
// kf(n+36) and Alt kf(n+48). The PC has no Ctrl+Shift codes; Ctrl stands in.
struct FunctionRow {
  int terminfoOffset;
  uint16_t (*biosF1ToF10)(int n);
  uint16_t biosF11;  // F12 is the next code
};
const std::array<FunctionRow, 5> kFunctionRows = {{
    {0, kb::functionKey, 0x8500},
    {12, kb::shiftFunctionKey, 0x8700},
    {24, kb::ctrlFunctionKey, 0x8900},
    {36, kb::ctrlFunctionKey, 0x8900},
    {48, kb::altFunctionKey, 0x8B00},
}};
constexpr int kAltRow = 4;

// Control characters with a key of their own on the PC; the other ones are Ctrl+letter.
const std::array<KeyBinding, 11> kControlChars = {{
    {0x00, 0x0300},      // Ctrl+2 (Ctrl+Space, Ctrl+@)
    {0x08, kb::kBack},   // Ctrl+H, the Backspace of many terminals
    {0x09, kb::kTab},    // Tab, Ctrl+I
    {0x0D, kb::kEnter},  // Enter under nonl()
    {0x1B, kb::kEsc},    // Esc, Ctrl+[
    {0x1C, 0x2B1C},      // Ctrl+Backslash
    {0x1D, 0x1B1D},      // Ctrl+]
    {0x1E, 0x071E},      // Ctrl+6
    {0x1F, 0x0C1F},      // Ctrl+-
    {0x7F, kb::kBack},   // the Backspace of most terminals
    {0x0A, 0x240A},      // Ctrl+J
}};

// Alt with a key that is neither letter nor digit.
const std::array<KeyBinding, 9> kAltOtherKeys = {{
    {'-', 0x8200},
    {'_', 0x8200},
    {'=', 0x8300},
    {'+', 0x8300},
    {0x08, 0x0E00},
    {0x7F, 0x0E00},
    {0x0D, 0x1C00},
    {0x09, 0xA500},
    {' ', kb::kSpace},
}};

// The keypad with NumLock on, as the PC reports it: the key's scan code with the
// character it types.
constexpr uint16_t keypadKey(uint8_t scan, char typed) {
  return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(typed));
}

// In application-keypad mode (needed to tell keypad plus and minus from the
// main ones) every keypad key sends ESC O and a letter; each types what it
// types on the PC, none may fall apart into Alt+O and a letter.
const std::array<SequenceBinding, 34> kExtraSequences = {{
    {"\033[1~", kb::kHome},
    {"\033[4~", kb::kEnd},
    {"\033OH", kb::kHome},
    {"\033OF", kb::kEnd},
    {"\033[H", kb::kHome},
    {"\033[F", kb::kEnd},
    {"\033Ok", kb::kGrayPlus},
    {"\033Om", kb::kGrayMinus},
    {"\033Oj", kGrayStar},
    {"\033Oo", kGraySlash},
    {"\033OM", kb::kEnter},
    {"\033Op", keypadKey(0x52, '0')},
    {"\033Oq", keypadKey(0x4F, '1')},
    {"\033Or", keypadKey(0x50, '2')},
    {"\033Os", keypadKey(0x51, '3')},
    {"\033Ot", keypadKey(0x4B, '4')},
    {"\033Ou", keypadKey(0x4C, '5')},
    {"\033Ov", keypadKey(0x4D, '6')},
    {"\033Ow", keypadKey(0x47, '7')},
    {"\033Ox", keypadKey(0x48, '8')},
    {"\033Oy", keypadKey(0x49, '9')},
    {"\033On", keypadKey(0x53, '.')},
    {"\033Ol", keypadKey(0x33, ',')},  // the VT keypad's comma, the main block's on the PC
    {"\033OX", keypadKey(0x0D, '=')},  // likewise the keypad's equals sign
    {"\033[1;5A", kb::kCtrlUp},
    {"\033[1;5B", kb::kCtrlDown},
    {"\033[1;5C", kb::kCtrlRight},
    {"\033[1;5D", kb::kCtrlLeft},
    {"\033[5;5~", kb::kCtrlPgUp},
    {"\033[6;5~", kb::kCtrlPgDn},
    {"\033[1;5H", kb::kCtrlHome},
    {"\033[1;5F", kb::kCtrlEnd},
    {"\033[2;5~", kCtrlIns},
    {"\033[3;5~", kCtrlDel},
}};

const std::array<CapabilityBinding, 18> kExtendedCapabilities = {{
    {"kpADD", kb::kGrayPlus},
    {"kpSUB", kb::kGrayMinus},
    {"kpMUL", kGrayStar},
    {"kpDIV", kGraySlash},
    {"kUP5", kb::kCtrlUp},
    {"kDN5", kb::kCtrlDown},
    {"kLFT5", kb::kCtrlLeft},
    {"kRIT5", kb::kCtrlRight},
    {"kPRV5", kb::kCtrlPgUp},
    {"kNXT5", kb::kCtrlPgDn},
    {"kHOM5", kb::kCtrlHome},
    {"kEND5", kb::kCtrlEnd},
    {"kIC5", kCtrlIns},
    {"kDC5", kCtrlDel},
    {"kUP3", kAltUp},
    {"kDN3", kb::kAltDown},
    {"kLFT3", kAltLeft},
    {"kRIT3", kAltRight},
}};

const KeyBinding* find(std::span<const KeyBinding> table, int key) {
  for (const KeyBinding& b : table) {
    if (b.keyCode == key) return &b;
  }
  return nullptr;
}

uint16_t controlCharCode(int ch) {
  if (const KeyBinding* b = find(kControlChars, ch)) return b->biosCode;
  // Ctrl+A..Ctrl+Z: the letter's scan code with the control character.
  const uint16_t scan = toolkit::keyCodeOfChar(static_cast<uint8_t>('a' + ch - 1)) & 0xFF00;
  return static_cast<uint16_t>(scan | ch);
}

// A typed character: control characters as their keys, the rest by its CP437 byte.
// The PC's symbols at 0x01-0x1F and 0x7F are glyphs, not something one types.
uint16_t charCode(int wc) {
  if (wc < 0x20 || wc == 0x7F) return controlCharCode(wc);
  const std::optional<uint8_t> ch = unicodeToCp437(static_cast<char32_t>(wc));
  if (!ch || *ch < 0x20 || *ch == 0x7F) return kb::kNoKey;
  return toolkit::keyCodeOfChar(*ch);
}

uint16_t altCharCode(int wc) {
  if (wc < 0x80) {
    if (const uint16_t code = toolkit::altCode(static_cast<uint8_t>(wc))) return code;
    if (const KeyBinding* b = find(kAltOtherKeys, wc)) return b->biosCode;
    // Other punctuation: the key's scan code alone, as the enhanced keyboard gives it.
    const uint16_t plain = toolkit::keyCodeOfChar(static_cast<uint8_t>(wc));
    if (wc >= 0x20 && (plain & 0xFF00) != 0) return plain & 0xFF00;
  }
  return charCode(wc);
}

uint16_t functionKeyCode(int keyCode, bool alt) {
  for (size_t row = 0; row < kFunctionRows.size(); ++row) {
    const int n = keyCode - KEY_F(kFunctionRows[row].terminfoOffset);
    if (n < 1 || n > 12) continue;
    const FunctionRow& r = kFunctionRows[alt && row == 0 ? kAltRow : row];
    if (n <= 10) return r.biosF1ToF10(n);
    return static_cast<uint16_t>(r.biosF11 + (n - 11) * 0x100);
  }
  return kb::kNoKey;
}

}  // namespace

std::span<const SequenceBinding> extraKeySequences() { return kExtraSequences; }
std::span<const CapabilityBinding> extendedKeyCapabilities() { return kExtendedCapabilities; }

KeyTranslator::KeyTranslator() {
  for (const KeyBinding& b : kFixedKeys) keyCodes_[b.keyCode] = b.biosCode;
}

void KeyTranslator::bind(int keyCode, uint16_t biosCode) { keyCodes_[keyCode] = biosCode; }

std::vector<int> KeyTranslator::knownKeyCodes() const {
  std::vector<int> codes;
  for (const auto& [code, bios] : keyCodes_) codes.push_back(code);
  return codes;
}

uint16_t KeyTranslator::translate(const TerminalKey& key) const {
  if (key.kind == TerminalKey::Kind::kKeyCode) return translateKeyCode(key.value, key.alt);
  if (key.value < 0) return kb::kNoKey;
  return key.alt ? altCharCode(key.value) : charCode(key.value);
}

uint16_t KeyTranslator::translateKeyCode(int keyCode, bool alt) const {
  if (auto it = keyCodes_.find(keyCode); it != keyCodes_.end()) return it->second;
  // An Esc before a function key is Alt on terminals that send no modifier.
  return functionKeyCode(keyCode, alt);
}

}  // namespace platform
