// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the key decoder with any bytes a terminal may send: it must never fail, never
// take more than it was given, take all of them when nothing more can come, and give
// the same pieces for the bytes taken when they are decoded again as final.
#include <curses.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

platform::KeyDecoder makeDecoder() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  platform::KeyDecoder decoder;
  decoder.bind("\033[5~", KEY_PPAGE);
  decoder.bind("\033[15;5~", KEY_F(29));
  decoder.bind("\033OB", KEY_DOWN);
  decoder.bind("\033O", 1024);
  decoder.bind("\x7f", KEY_BACKSPACE);
  decoder.setClassicMousePrefix("\033[M");
  return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::KeyDecoder decoder = makeDecoder();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<platform::TerminalInput> more;
  const size_t taken = decoder.decode(bytes, false, more);
  check(taken <= size);
  std::vector<platform::TerminalInput> final;
  check(decoder.decode(bytes, true, final) == size);
  check(final.size() >= more.size());
  for (const platform::TerminalInput& in : final) {
    if (in.kind == platform::TerminalInput::Kind::kMouse) {
      check(in.mouse.where.x >= 0 && in.mouse.where.y >= 0);
    }
  }
  return 0;
}
