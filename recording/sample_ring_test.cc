// SPDX-License-Identifier: GPL-3.0-or-later
// The ring keeps the newest samples in order however they arrive.
#include "recording/sample_ring.h"

#include <gtest/gtest.h>

#include <numeric>

namespace pr2250 {
namespace {

// Each case pushes runs of a rising count and checks what is left: {4, 4, 4, 1} into capacity 5
// sends 0 to 12, wraps several times and must leave 8 to 12.
TEST(SampleRing, KeepsTheNewestInOrder) {
  struct Case {
    size_t capacity;
    std::vector<size_t> pushes;  // lengths, the samples counting up from 0
  };
  for (const Case& c : std::vector<Case>{{5, {}},
                                         {5, {3}},
                                         {5, {5}},
                                         {5, {7}},
                                         {5, {2, 2, 2}},
                                         {5, {4, 4, 4, 1}},
                                         {5, {12, 1}},
                                         {1, {3, 2}}}) {
    SampleRing ring(c.capacity);
    int16_t next = 0;
    for (size_t n : c.pushes) {
      std::vector<int16_t> in(n);
      std::iota(in.begin(), in.end(), next);
      next = int16_t(next + n);
      ring.push(in);
    }
    std::vector<int16_t> expected;
    // The bound stops at 0 while the ring is not yet full: 3 samples in capacity 5 give 3 - 5 =
    // -2, so 0, 1, 2 are expected.
    for (int16_t v = int16_t(std::max<int>(0, next - int(c.capacity))); v < next; ++v) {
      expected.push_back(v);
    }
    std::vector<int16_t> held;
    ring.copyTo(held);
    EXPECT_EQ(held, expected) << c.capacity << " after " << testing::PrintToString(c.pushes);
  }
}

TEST(SampleRing, ForgetsOnClear) {
  SampleRing ring(4);
  ring.push(std::vector<int16_t>{1, 2, 3});
  // The write position stays at slot 3 after this, so the 9 lands there and must still be read
  // back as the oldest sample.
  ring.clear();
  ring.push(std::vector<int16_t>{9});
  std::vector<int16_t> held;
  ring.copyTo(held);
  EXPECT_EQ(held, std::vector<int16_t>{9});
}

}  // namespace
}  // namespace pr2250
