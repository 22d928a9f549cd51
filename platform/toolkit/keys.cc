// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of the PC keyboard: which scan code belongs to which character.
#include "platform/toolkit/keys.h"

#include <array>

namespace toolkit {
namespace {

// Scan codes of the letters a..z on a US PC keyboard.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

struct CharScan {
  uint8_t ch;
  uint8_t scan;
};
// The other keys of the main block, unshifted and shifted.
constexpr std::array<CharScan, 44> kOtherScan = {{
    {'1', 0x02}, {'2', 0x03},  {'3', 0x04},  {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
    {'8', 0x09}, {'9', 0x0A},  {'0', 0x0B},  {'-', 0x0C}, {'=', 0x0D}, {'!', 0x02}, {'@', 0x03},
    {'#', 0x04}, {'$', 0x05},  {'%', 0x06},  {'^', 0x07}, {'&', 0x08}, {'*', 0x09}, {'(', 0x0A},
    {')', 0x0B}, {'_', 0x0C},  {'+', 0x0D},  {'[', 0x1A}, {']', 0x1B}, {'{', 0x1A}, {'}', 0x1B},
    {';', 0x27}, {':', 0x27},  {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B},
    {'|', 0x2B}, {',', 0x33},  {'<', 0x33},  {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},
    {' ', 0x39}, {'\r', 0x1C},
}};

constexpr bool isLetter(uint8_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
constexpr int letterIndex(uint8_t ch) { return (ch | 0x20) - 'a'; }

// Alt+digit codes: Alt+1 is 0x7800 ... Alt+0 is 0x8100.
constexpr uint16_t altDigit(uint8_t ch) {
  return static_cast<uint16_t>((ch == '0' ? 0x81 : 0x77 + (ch - '0')) << 8);
}

}  // namespace

uint16_t altCode(uint8_t ch) {
  if (isLetter(ch)) return static_cast<uint16_t>(kLetterScan[letterIndex(ch)] << 8);
  if (ch >= '0' && ch <= '9') return altDigit(ch);
  return 0;
}

uint8_t altChar(uint16_t keyCode) {
  if ((keyCode & 0xFF) != 0 || keyCode == 0) return 0;
  for (int i = 0; i < 26; ++i) {
    if (keyCode == static_cast<uint16_t>(kLetterScan[i] << 8)) return static_cast<uint8_t>('A' + i);
  }
  for (uint8_t d = '0'; d <= '9'; ++d) {
    if (keyCode == altDigit(d)) return d;
  }
  return 0;
}

uint16_t keyCodeOfChar(uint8_t ch) {
  if (isLetter(ch)) return static_cast<uint16_t>(kLetterScan[letterIndex(ch)] << 8 | ch);
  for (const CharScan& cs : kOtherScan) {
    if (cs.ch == ch) return static_cast<uint16_t>(cs.scan << 8 | ch);
  }
  return ch;
}

}  // namespace toolkit
