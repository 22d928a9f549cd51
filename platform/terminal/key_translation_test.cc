// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal keys to BIOS codes, as a table of what the terminal reports.
#include "platform/terminal/key_translation.h"

#include <curses.h>
#include <gtest/gtest.h>

#include "platform/toolkit/keys.h"

namespace platform {
namespace {

namespace kb = toolkit::kb;

// The four builders differ only in kind and alt. KeyTranslator::translate() branches on kind
// first, so a number passed here is looked up as an ncurses key code, while the same number
// through chr() would be read as a character.
TerminalKey code(int keyCode) { return {TerminalKey::Kind::kKeyCode, keyCode, false}; }
// With alt set, only the unshifted function-key row changes: KEY_F(3) takes its code from the Alt
// row. A key found in the translator's map, such as KEY_UP, keeps its plain code.
TerminalKey altCode(int keyCode) { return {TerminalKey::Kind::kKeyCode, keyCode, true}; }
TerminalKey chr(int wc) { return {TerminalKey::Kind::kChar, wc, false}; }
// Takes the altCharCode() path, which falls back to charCode() when Alt has no code of its own for
// the character.
TerminalKey alt(int wc) { return {TerminalKey::Kind::kChar, wc, true}; }

struct Case {
  const char* what;
  TerminalKey key;
  // Scan code in the high byte, character in the low one; kNoKey (0) means the key must be
  // dropped.
  uint16_t expected;
};

// The function-key rows probe the terminfo offsets: KEY_F(18) is 18 - 12 = 6, so Shift+F6, and
// KEY_F(63) leaves 63 - 48 = 15, past the last row's 12 keys. Ctrl+A joins the scan code of 'a',
// 0x1E, with the character 1 to give 0x1E01. Alt+[ keeps the scan code alone, 0x1A00.
const Case kCases[] = {
    {"Up", code(KEY_UP), kb::kUp},
    {"Down", code(KEY_DOWN), kb::kDown},
    {"Left", code(KEY_LEFT), kb::kLeft},
    {"Right", code(KEY_RIGHT), kb::kRight},
    {"Shift+Left", code(KEY_SLEFT), kb::kLeft},
    {"Ins", code(KEY_IC), kb::kIns},
    {"Del", code(KEY_DC), kb::kDel},
    {"Home", code(KEY_HOME), kb::kHome},
    {"End", code(KEY_END), kb::kEnd},
    {"PgUp", code(KEY_PPAGE), kb::kPgUp},
    {"PgDn", code(KEY_NPAGE), kb::kPgDn},
    {"keypad Enter", code(KEY_ENTER), kb::kEnter},
    {"Backspace key", code(KEY_BACKSPACE), kb::kBack},
    {"Shift+Tab", code(KEY_BTAB), kb::kShiftTab},
    {"F1", code(KEY_F(1)), kb::kF1},
    {"F5", code(KEY_F(5)), kb::kF5},
    {"F10", code(KEY_F(10)), kb::kF10},
    {"F11", code(KEY_F(11)), 0x8500},
    {"F12", code(KEY_F(12)), 0x8600},
    {"Shift+F1", code(KEY_F(13)), 0x5400},
    {"Shift+F6", code(KEY_F(18)), kb::kShiftF6},
    {"Shift+F10", code(KEY_F(22)), 0x5D00},
    {"Ctrl+F1", code(KEY_F(25)), 0x5E00},
    {"Ctrl+F5", code(KEY_F(29)), kb::kCtrlF5},
    {"Ctrl+Shift+F5", code(KEY_F(41)), kb::kCtrlF5},
    {"Alt+F1", code(KEY_F(49)), 0x6800},
    {"Alt+F3", code(KEY_F(51)), kb::kAltF3},
    {"Alt+F10", code(KEY_F(58)), 0x7100},
    {"Esc, F3", altCode(KEY_F(3)), kb::kAltF3},
    {"Esc, Up", altCode(KEY_UP), kb::kUp},
    {"unknown key code", code(KEY_F(63)), kb::kNoKey},
    {"Enter", chr('\r'), kb::kEnter},
    {"Esc", chr(27), kb::kEsc},
    {"Backspace 127", chr(127), kb::kBack},
    {"Ctrl+H", chr(8), kb::kBack},
    {"Tab", chr('\t'), kb::kTab},
    {"Ctrl+A", chr(1), 0x1E01},
    {"Ctrl+L", chr(12), kb::kCtrlL},
    {"Ctrl+Z", chr(26), 0x2C1A},
    {"Ctrl+J", chr(10), 0x240A},
    {"Space", chr(' '), kb::kSpace},
    {"a", chr('a'), 0x1E61},
    {"X", chr('X'), 0x2D58},
    {"+ of the main block", chr('+'), 0x0D2B},
    {"- of the main block", chr('-'), 0x0C2D},
    {"digit 1", chr('1'), 0x0231},
    {"e acute", chr(0x00E9), 0x0082},
    {"u umlaut", chr(0x00FC), 0x0081},
    {"sharp s", chr(0x00DF), 0x00E1},
    {"box line typed", chr(0x2502), 0x00B3},
    {"euro sign: not in CP437", chr(0x20AC), kb::kNoKey},
    {"smiley: a glyph, not a typed character", chr(0x263A), kb::kNoKey},
    {"house glyph of 0x7F", chr(0x2302), kb::kNoKey},
    {"C1 control", chr(0x85), kb::kNoKey},
    {"Alt+x", alt('x'), kb::kAltX},
    {"Alt+X", alt('X'), kb::kAltX},
    {"Alt+p", alt('p'), 0x1900},
    {"Alt+Shift+O", alt('O'), 0x1800},
    {"Alt+1", alt('1'), 0x7800},
    {"Alt+0", alt('0'), 0x8100},
    {"Alt+-", alt('-'), 0x8200},
    {"Alt+=", alt('='), 0x8300},
    {"Alt+[", alt('['), 0x1A00},
    {"Alt+Backspace", alt(127), 0x0E00},
    {"Alt+e acute keeps the character", alt(0x00E9), 0x0082},
};

TEST(KeyTranslationTest, FixedKeysAndCharacters) {
  const KeyTranslator translator;
  for (const Case& c : kCases) {
    // EXPECT_EQ carries on after a mismatch, so one run lists each wrong row by name. The code is
    // printed in hex to compare with the table.
    EXPECT_EQ(translator.translate(c.key), c.expected)
        << c.what << ": got 0x" << std::hex << translator.translate(c.key);
  }
}

// Given run-time codes bound as the terminal finds them, they should win over
// the fixed ones and leave the rest alone.
TEST(KeyTranslationTest, RunTimeCodesAreBound) {
  KeyTranslator translator;
  // Beyond the fixed keys and the function-key ranges, so these codes mean nothing until bind()
  // adds them.
  constexpr int kKeypadPlus = 600;
  constexpr int kCtrlPgUp = 601;
  translator.bind(kKeypadPlus, kb::kGrayPlus);
  translator.bind(kCtrlPgUp, kb::kCtrlPgUp);
  // KEY_FIND already has an entry from the constructor; bind() assigns over it rather than
  // refusing a duplicate.
  translator.bind(KEY_FIND, kb::kHome);
  EXPECT_EQ(translator.translate(code(kKeypadPlus)), kb::kGrayPlus);
  EXPECT_EQ(translator.translate(code(kCtrlPgUp)), kb::kCtrlPgUp);
  EXPECT_EQ(translator.translate(code(KEY_FIND)), kb::kHome);
  // Never bound, so it misses the map and then fits no function-key row.
  EXPECT_EQ(translator.translate(code(602)), kb::kNoKey);
  // Characters do not go through the map, so binding the keypad's plus cannot alter the main
  // block's.
  EXPECT_EQ(translator.translate(chr('+')), 0x0D2B);
}

TEST(KeyTranslationTest, SequenceTablesCoverWhatTerminfoMayLack) {
  // The first entry with this sequence decides. Comparing as std::string matches the text, not the
  // pointers.
  auto has = [](const char* sequence, uint16_t bios) {
    for (const SequenceBinding& b : extraKeySequences()) {
      if (std::string(b.sequence) == sequence) return b.biosCode == bios;
    }
    // An absent sequence fails the check just as a wrong code does.
    return false;
  };
  EXPECT_TRUE(has("\033[1~", kb::kHome));
  EXPECT_TRUE(has("\033[4~", kb::kEnd));
  EXPECT_TRUE(has("\033OH", kb::kHome));
  EXPECT_TRUE(has("\033OF", kb::kEnd));
  EXPECT_TRUE(has("\033Ok", kb::kGrayPlus));
  EXPECT_TRUE(has("\033Om", kb::kGrayMinus));
  // Differs from the keypad minus above only in the case of its last letter.
  EXPECT_TRUE(has("\033OM", kb::kEnter));
  bool plus = false;
  for (const CapabilityBinding& b : extendedKeyCapabilities()) {
    // Name and code must match in the same entry; the OR keeps a match through the entries that
    // follow.
    plus = plus || (std::string(b.name) == "kpADD" && b.biosCode == kb::kGrayPlus);
  }
  EXPECT_TRUE(plus);
}

}  // namespace
}  // namespace platform
