// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the control panel's tests type key scripts, click cluster items and
// read back the frequencies of the frames sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel/panel_fixture.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

namespace kb = toolkit::kb;

// The keys of a script: \r Enter, \t Tab, \b Backspace, \x1b Esc, ^ PgUp, + and -
// the grey plus and minus; every other character the key that types it.
inline std::vector<uint16_t> keysOf(const std::string& script) {
  std::vector<uint16_t> keys;
  for (char c : script) {
    switch (c) {
      case '\r':
        keys.push_back(kb::kEnter);
        break;
      case '\t':
        keys.push_back(kb::kTab);
        break;
      case '\b':
        keys.push_back(kb::kBack);
        break;
      case '\x1b':
        keys.push_back(kb::kEsc);
        break;
      case '^':
        keys.push_back(kb::kPgUp);
        break;
      case '+':
        keys.push_back(kb::kGrayPlus);
        break;
      case '-':
        keys.push_back(kb::kGrayMinus);
        break;
      default:
        keys.push_back(toolkit::keyCodeOfChar(static_cast<uint8_t>(c)));
        break;
    }
  }
  return keys;
}

class ControlPanelTest : public PanelTest {
 protected:
  void keys(const std::string& script) {
    for (uint16_t k : keysOf(script)) key(k);
  }
  // Moves the focus to the view with Tab.
  void focusByTab(toolkit::View* view) {
    for (int i = 0; i < 8 && !view->focused(); ++i) key(kb::kTab);
    ASSERT_TRUE(view->focused());
  }
  void clickItem(toolkit::Point clusterAt, int item) {
    click({clusterAt.x + 2, clusterAt.y + item});
  }
  std::vector<int32_t> sentFrequencies() {
    std::vector<int32_t> hz;
    for (const Frame& f : frames()) {
      auto digit = [&](int byte, int shift) { return (f.at(byte) >> shift) & 0x0F; };
      hz.push_back(10 * (digit(1, 0) + 10 * digit(1, 4) + 100 * digit(2, 0) + 1000 * digit(2, 4) +
                         10000 * digit(3, 0) + 100000 * digit(3, 4) + 1000000 * (f.at(4) & 0x03)));
    }
    return hz;
  }
};

}  // namespace pr2250
