// SPDX-License-Identifier: GPL-3.0-or-later
// The key decoder: sequences, Alt, a lone Esc, characters and mouse reports, whole and
// cut short at the end of what one read gave.
#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace platform {
namespace {

// The pieces in a short notation: K<code> a key code, C<char> a character, a leading
// A for Alt; M<button>@x,y a mouse report (m a move, w the wheel's notch, r a release, ?
// of whichever button is held); then "|" and the bytes left.
std::string decoded(const KeyDecoder& decoder, std::string_view bytes, bool final) {
  std::vector<TerminalInput> out;
  const size_t used = decoder.decode(bytes, final, out);
  std::string s;
  for (const TerminalInput& in : out) {
    if (in.kind == TerminalInput::Kind::kMouse) {
      const SgrMouseReport& m = in.mouse;
      s += "M" + std::to_string(m.button) + (m.motion ? "m" : "") +
           (m.wheel != 0 ? "w" + std::to_string(m.wheel) : "") + "@" + std::to_string(m.where.x) +
           "," + std::to_string(m.where.y) + (m.release ? "r" : "") +
           (in.releaseOfAnyButton ? "?" : "") + " ";
      continue;
    }
    if (in.key.alt) s += "A";
    s += (in.key.kind == TerminalKey::Kind::kKeyCode ? "K" : "C") + std::to_string(in.key.value) +
         " ";
  }
  return s + "|" + std::to_string(bytes.size() - used);
}

TEST(KeyDecoderTest, DecodesWholeKeysAndStopsBeforeOneCutShort) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  KeyDecoder decoder;
  decoder.bind("\033[5~", KEY_PPAGE);
  decoder.bind("\033[15~", KEY_F(5));
  decoder.bind("\033[15;5~", KEY_F(29));
  decoder.bind("\033OB", KEY_DOWN);
  decoder.bind("\x7f", KEY_BACKSPACE);
  decoder.setClassicMousePrefix("\033[M");
  const std::string ppage = std::to_string(KEY_PPAGE) + " ";
  const std::string down = std::to_string(KEY_DOWN) + " ";
  struct Case {
    std::string bytes;
    std::string more;   // not final: more may follow
    std::string final;  // nothing more came within the escape delay
  };
  const Case cases[] = {
      {"\033[5~\033OB", "K" + ppage + "K" + down + "|0", "K" + ppage + "K" + down + "|0"},
      {"\033[15;5~x", "K" + std::to_string(KEY_F(29)) + " C120 |0", ""},
      {"\033[15~", "K" + std::to_string(KEY_F(5)) + " |0", ""},
      {"\033", "|1", "C27 |0"},
      {"\033[15", "|4", "AC91 C49 C53 |0"},
      {"\033x", "AC120 |0", ""},
      {"\033\033", "|2", "C27 C27 |0"},
      {"\033\033OB", "AK" + down + "|0", ""},
      {"\033[5~\033", "K" + ppage + "|1", "K" + ppage + "C27 |0"},
      {"a\x7f\r", "C97 K" + std::to_string(KEY_BACKSPACE) + " C13 |0", ""},
      {"\xc3\xa9", "C233 |0", ""},
      {"\xc3", "|1", "C195 |0"},
      {"\033\xc3\xa9", "AC233 |0", ""},
      {"\033[<0;12;5M\033[<2;1;1m", "M1@11,4 M2@0,0r |0", ""},
      {"\033[<32;3;4M\033[<65;3;4M", "M1m@2,3 M0w-1@2,3 |0", ""},
      {"\033[<0;12", "|7", "|0"},
      {"\033[<0;0;0Mx", "C120 |0", ""},
      {"\033[M !#\033[M#!#\033[M`!#", "M1@0,2 M1@0,2r? M0w1@0,2 |0", ""},
      {"\033[M #", "|5", "|0"},
      {"\033\033[<0;1;1M", "C27 M1@0,0 |0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(decoded(decoder, c.bytes, false), c.more);
    EXPECT_EQ(decoded(decoder, c.bytes, true), c.final.empty() ? c.more : c.final);
  }
}

}  // namespace
}  // namespace platform
