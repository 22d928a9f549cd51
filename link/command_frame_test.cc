// SPDX-License-Identifier: GPL-3.0-or-later
// Command frame encoding, as a table of settings and the frames they give.
#include "link/command_frame.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

// The order of the enumerators matters: each value is the index into the encoder's code table, so
// kUsb picks 0xC and kFsk 0x8.
enum Mode : uint16_t { kUsb, kLsb, kAm, kIsb, kCw, kFsk };
// k8_0 and kSpare1 both encode as 0xC0, while kSpare2 gives no bits although it lies inside the
// table.
enum Filter : uint16_t { k0_1, k0_3, k1_2, k8_0, kSpare1, kSpare2 };
enum Agc : uint16_t { kShort, kMedium, kLong, kAgcSpare };

using Bytes = std::array<uint8_t, 8>;

struct Case {
  const char* what;
  int32_t address;
  // Rows list frequency, BFO, mode, filter and AGC in that order; a member left out takes its
  // default.
  PanelData data;
  std::optional<Bytes> frame;  // nothing: refused
};

// In the second row 14'235'675 / 10 = 1423567 is packed from the low digits up, two to a byte:
// 0x67, 0x35, 0x42. The leading 1 shares byte 4 with AGC 0x14 and filter 0x80, giving 0x95. At the
// top of the range that digit is 2, which stays below the AGC bits starting at bit 2.
const Case kCases[] = {
    {"panel default, default address",
     63,
     {10'000'000, 128, kFsk, k1_2, kMedium},
     Bytes{0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}},
    {"units of hertz dropped",
     5,
     {14'235'675, 100, kUsb, k0_3, kShort},
     Bytes{0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64}},
    {"same frame without units",
     5,
     {14'235'670, 100, kUsb, k0_3, kShort},
     Bytes{0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64}},
    {"top of the range",
     63,
     {29'999'990, 255, kCw, k8_0, kLong},
     Bytes{0xBF, 0x99, 0x99, 0x99, 0xCE, 0x0D, 0x00, 0xFF}},
    {"above the range", 63, {29'999'991, 255, kCw, k8_0, kLong}, std::nullopt},
    {"negative frequency", 63, {-10, 0, kUsb, k8_0, kLong}, std::nullopt},
    {"zero, spare codes",
     0,
     {0, 0, kUsb, kSpare2, kAgcSpare},
     Bytes{0x80, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00}},
    {"below 10 Hz",
     0,
     {9, 0, kLsb, k0_1, kShort},
     Bytes{0x80, 0x00, 0x00, 0x00, 0x74, 0x09, 0x00, 0x00}},
    {"below 1 MHz",
     1,
     {987'650, 0, kAm, k0_1, kShort},
     Bytes{0x81, 0x65, 0x87, 0x09, 0x74, 0x06, 0x00, 0x00}},
    {"first spare filter is 8.0 kHz",
     1,
     {10, 0, kIsb, kSpare1, kShort},
     Bytes{0x81, 0x01, 0x00, 0x00, 0xD4, 0x02, 0x00, 0x00}},
    {"indices outside the tables give no bits",
     1,
     {10, 0, 6, 6, 4},
     Bytes{0x81, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"only the low 8 bits of the BFO",
     1,
     {10, 0x1FF, kCw, k0_1, kShort},
     Bytes{0x81, 0x01, 0x00, 0x00, 0x74, 0x0D, 0x00, 0xFF}},
    {"address 64 refused", 64, {10'000'000, 128, kFsk, k1_2, kMedium}, std::nullopt},
    {"emptied address field (-1) refused",
     -1,
     {10'000'000, 128, kFsk, k1_2, kMedium},
     std::nullopt},
    {"negative address refused", INT32_MIN, {10'000'000, 128, kFsk, k1_2, kMedium}, std::nullopt},
};

TEST(EncodeCommandFrame, Table) {
  for (const Case& c : kCases) {
    const std::optional<CommandFrame> frame = encodeCommandFrame(c.data, c.address);
    // A mismatch here ends the whole test, so later rows do not run; a wrong byte below is
    // reported and the loop goes on.
    ASSERT_EQ(frame.has_value(), c.frame.has_value()) << c.what;
    if (frame) {
      EXPECT_EQ(frame->bytes, *c.frame) << c.what;
    }
  }
}

}  // namespace
}  // namespace pr2250
