// SPDX-License-Identifier: GPL-3.0-or-later
// PanelData bytes: exact layout and round trip.
#include "link/panel_data.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

TEST(PanelData, EncodesFieldByFieldLittleEndian) {
  // 14'235'675 is 0x00D9381B, so its bytes run 1B 38 D9 00; the unequal bytes of 0x1234 would
  // expose a swapped order.
  const PanelData data{14'235'675, 255, 4, 0xFFFF, 2, 0x1234};
  const PanelDataBytes expected{0x1B, 0x38, 0xD9, 0x00, 0xFF, 0x00, 0x00, 0x00,
                                0x04, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x34, 0x12};
  EXPECT_EQ(encodePanelData(data), expected);
  EXPECT_EQ(decodePanelData(expected), data);
}

TEST(PanelData, RoundTripsExtremes) {
  // Negative and out-of-range settings must survive too, as the codec neither checks nor clamps;
  // INT32_MIN and 0x8000 exercise the top bit.
  for (const PanelData& data : {PanelData{}, PanelData{-1, -129, 65535, 1, 0, 65535},
                                PanelData{INT32_MIN, INT32_MAX, 0x8000, 0x7FFF, 6, 1}}) {
    EXPECT_EQ(decodePanelData(encodePanelData(data)), data);
  }
}

}  // namespace
}  // namespace pr2250
