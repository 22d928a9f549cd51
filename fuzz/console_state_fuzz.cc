// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the decoder of the state kept between runs with any text: it never crashes, a
// text it accepts holds only settings the console can restore, and encoding what it
// decoded and decoding that again gives the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/console_state.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool sameState(const pr2250::ConsoleState& a, const pr2250::ConsoleState& b) {
  return a.folder == b.folder && a.panel == b.panel && a.scanModes == b.scanModes &&
         a.dwellTime == b.dwellTime && a.otherFields == b.otherFields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pr2250::ConsoleState state;
  if (!pr2250::DecodeConsoleState(text, &state).empty()) return 0;
  if (state.panel) check(pr2250::IsRestorableSetting(*state.panel));
  if (state.dwellTime) check(*state.dwellTime >= 1 && *state.dwellTime <= 15);
  pr2250::ConsoleState again;
  check(pr2250::DecodeConsoleState(pr2250::EncodeConsoleState(state), &again).empty());
  check(sameState(state, again));
  return 0;
}
