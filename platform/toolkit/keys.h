// SPDX-License-Identifier: GPL-3.0-or-later
// PC BIOS keyboard codes (scan code << 8 | character) as the toolkit and its users
// see them, whatever terminal the keys came from.
#pragma once

#include <cstdint>

namespace toolkit {

namespace kb {
inline constexpr uint16_t kNoKey = 0x0000;
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kBack = 0x0E08;
inline constexpr uint16_t kTab = 0x0F09;
inline constexpr uint16_t kShiftTab = 0x0F00;
inline constexpr uint16_t kSpace = 0x3920;
inline constexpr uint16_t kUp = 0x4800;
inline constexpr uint16_t kDown = 0x5000;
inline constexpr uint16_t kLeft = 0x4B00;
inline constexpr uint16_t kRight = 0x4D00;
inline constexpr uint16_t kHome = 0x4700;
inline constexpr uint16_t kEnd = 0x4F00;
inline constexpr uint16_t kPgUp = 0x4900;
inline constexpr uint16_t kPgDn = 0x5100;
inline constexpr uint16_t kIns = 0x5200;
inline constexpr uint16_t kDel = 0x5300;
inline constexpr uint16_t kCtrlLeft = 0x7300;
inline constexpr uint16_t kCtrlRight = 0x7400;
inline constexpr uint16_t kCtrlUp = 0x8D00;
inline constexpr uint16_t kCtrlDown = 0x9100;
inline constexpr uint16_t kAltDown = 0xA000;
inline constexpr uint16_t kCtrlHome = 0x7700;
inline constexpr uint16_t kCtrlEnd = 0x7500;
inline constexpr uint16_t kCtrlPgUp = 0x8400;
inline constexpr uint16_t kCtrlPgDn = 0x7600;
inline constexpr uint16_t kGrayPlus = 0x4E2B;
inline constexpr uint16_t kGrayMinus = 0x4A2D;
inline constexpr uint16_t kCtrlL = 0x260C;
inline constexpr uint16_t kCtrlF = 0x2106;

// Function keys: F1..F10 0x3B00..0x4400; Shift 0x5400.., Ctrl 0x5E00.., Alt 0x6800...
inline constexpr uint16_t kF1 = 0x3B00;
inline constexpr uint16_t kF3 = 0x3D00;
inline constexpr uint16_t kF4 = 0x3E00;
inline constexpr uint16_t kF5 = 0x3F00;
inline constexpr uint16_t kF6 = 0x4000;
inline constexpr uint16_t kF10 = 0x4400;
inline constexpr uint16_t kShiftF6 = 0x5900;
inline constexpr uint16_t kCtrlF5 = 0x6200;
inline constexpr uint16_t kAltF3 = 0x6A00;
inline constexpr uint16_t kAltX = 0x2D00;

constexpr uint16_t functionKey(int n) { return static_cast<uint16_t>((0x3A + n) << 8); }
constexpr uint16_t shiftFunctionKey(int n) { return static_cast<uint16_t>((0x53 + n) << 8); }
constexpr uint16_t ctrlFunctionKey(int n) { return static_cast<uint16_t>((0x5D + n) << 8); }
constexpr uint16_t altFunctionKey(int n) { return static_cast<uint16_t>((0x67 + n) << 8); }
}  // namespace kb

// The Alt code of a letter or digit (Alt+X gives 0x2D00), or 0 when it has none.
uint16_t altCode(uint8_t ch);
// The letter or digit (upper case) an Alt code stands for, or 0.
uint8_t altChar(uint16_t keyCode);
// The BIOS code a typed CP437 character gives: the scan code of its key where the
// PC keyboard has one (letters, digits, punctuation, Space), else 0, with the
// character in the low byte.
uint16_t keyCodeOfChar(uint8_t ch);

}  // namespace toolkit
