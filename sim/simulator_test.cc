// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator without devices: bytes in, log lines and receiver state out.
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace pr2250::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Feeds bytes with made-up times into a Simulator and checks the log text, the receiver's state
// and the frequency texts. Two fixed frames, one for address 63 and one for address 5, are the
// input, and the fixture's address decides which of them is the receiver's own. No test reads a
// clock: receive() and expire() are told the time, so pauses and whole seconds pass at once.
const Bytes kDefaultFrame{0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80};
const Bytes kAddress5Frame{0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64};

// A receiver at `address` whose log stamps 12:00:00 on 22 December 2026 plus the
// monotonic milliseconds.
struct SimulatorFixture {
  // The simulator gets a pointer to the log, so the log must stay declared before it: members are
  // built in that order and destroyed in reverse.
  explicit SimulatorFixture(int address = 63)
      : simulator(address, &log, [](int64_t ms) {
          // Only seconds and milliseconds follow the input, so 3,007 becomes 12:00:03.007; the
          // minute stays 0 and the seconds start again after 59.
          return Timestamp{
              2026, 12, 22, 12, 0, static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
        }) {}
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  std::ostringstream log;
  Simulator simulator;
};

TEST(Simulator, LogsOneLinePerFrameWithTheDecodedSettings) {
  // Given frames for this and another address and some noise, should log each with its time.
  SimulatorFixture f;
  f.simulator.receive(kDefaultFrame, 1'250);
  f.simulator.receive(kAddress5Frame, 2'000);
  f.simulator.receive(Bytes{0x01, 0x02}, 3'007);
  // The two noise bytes wait in the decoder until a pause ends them. Their log line still carries
  // 3,007, the time they arrived, not 3,028.
  f.simulator.expire(3'028);
  EXPECT_EQ(
      f.lines(),
      (std::vector<std::string>{
          "2026-12-22T12:00:01.250 frame BF 00 00 00 B1 08 00 80 address=63 "
          "frequency=10000000 mode=FSK filter=1.2kHz agc=medium bfo=128",
          "2026-12-22T12:00:02.000 other-address 85 67 35 42 95 0C 00 64 address=5 "
          "frequency=14235670 mode=USB filter=0.3kHz agc=short bfo=100",
          "2026-12-22T12:00:03.007 malformed 01 02 reason=\"2 bytes without a frame start\""}));
}

TEST(Simulator, OnlyFramesForItsAddressSetTheReceiver) {
  // Given address 5, should take the frame for 5 and count the one for 63 apart.
  SimulatorFixture f(5);
  f.simulator.receive(kAddress5Frame, 0);
  f.simulator.receive(kDefaultFrame, 100);
  // A frame start with one byte after it; expire() ends it, and it counts as malformed, not as a
  // frame for another address.
  f.simulator.receive(Bytes{0xBF, 0x0A}, 200);
  f.simulator.expire(1'000);
  const SimulatedReceiver& r = f.simulator.receiver();
  ASSERT_TRUE(r.setting());
  EXPECT_EQ(r.setting()->frequencyHz, 14'235'670);
  EXPECT_EQ(r.frames(), 1);
  EXPECT_EQ(r.otherAddressFrames(), 1);
  EXPECT_EQ(r.malformed(), 1);
  EXPECT_EQ(r.lastFault(), "cut short after 2 bytes");
  EXPECT_EQ(
      r.summary(),
      "receiver 5: 14.235.670 (14235.67 kHz) USB, filter 0.3 kHz, AGC short, BFO 100; 1 frame, "
      "1 for other addresses, 1 malformed");
  // The time takes 23 characters and a space follows, so the kind of the line starts at index 24.
  EXPECT_EQ(f.lines()[1].substr(24, 13), "other-address");
}

TEST(Simulator, SummaryBeforeAnyFrame) {
  SimulatorFixture f;
  EXPECT_EQ(f.simulator.receiver().summary(),
            "receiver 63: no frame received; 0 frames, 0 for other addresses, 0 malformed");
  EXPECT_FALSE(f.simulator.takeChanged());
  f.simulator.receive(kDefaultFrame, 0);
  // Asking also clears the flag, so the second call finds nothing new.
  EXPECT_TRUE(f.simulator.takeChanged());
  EXPECT_FALSE(f.simulator.takeChanged());
}

TEST(SimulatedReceiver, RateCountsTheFramesOfTheLastSecond) {
  // Given a frame every 20 ms for two seconds, should count 50 in any second of it, and
  // fall back to 0 one second after the last.
  SimulatorFixture f;
  for (int64_t ms = 0; ms < 2'000; ms += 20) f.simulator.receive(kDefaultFrame, ms);
  const SimulatedReceiver& r = f.simulator.receiver();
  // The second up to 1,980 leaves out the frame at exactly 980, so 1,000 to 1,980 gives 50 frames.
  EXPECT_EQ(r.framesPerSecond(1'980), 50);
  EXPECT_EQ(r.framesPerSecond(2'500), 24);  // 1,520 to 1,980 ms
  EXPECT_EQ(r.nextRateChangeMs(2'500), 2'520);
  // The last frame came at 1,980. At 2,979 it is 999 ms old and still counts; one millisecond
  // later it does not.
  EXPECT_EQ(r.framesPerSecond(2'979), 1);
  EXPECT_EQ(r.framesPerSecond(2'980), 0);
  EXPECT_EQ(r.nextRateChangeMs(2'980), std::nullopt);
}

TEST(SimulatedReceiver, RateOfAFloodStopsAtItsLimit) {
  SimulatorFixture f;
  // All 1,034 frames share one time, so none is too old. The last ten overwrite the oldest ten
  // slots, and the count stops at the ring's size.
  for (size_t i = 0; i < SimulatedReceiver::kMostFramesPerSecond + 10; ++i)
    f.simulator.receive(kDefaultFrame, 5);
  EXPECT_EQ(f.simulator.receiver().framesPerSecond(5),
            static_cast<int>(SimulatedReceiver::kMostFramesPerSecond));
}

TEST(ReceiverSetting, FrequenciesAreWrittenInKilohertz) {
  const std::pair<int32_t, const char*> cases[] = {{14'235'670, "14235.67 kHz"},
                                                   {8'456'500, "8456.50 kHz"},
                                                   {518'000, "518.00 kHz"},
                                                   {10, "0.01 kHz"},
                                                   {0, "0.00 kHz"}};
  for (const auto& [hertz, text] : cases) EXPECT_EQ(kilohertzText(hertz), text) << hertz;
}

TEST(ReceiverSetting, FrequenciesAreWrittenAsTheConsoleShowsThemBesideKilohertz) {
  // The points stay in place when the leading groups are empty, and missing digits turn into
  // spaces: 1,000 Hz has no megahertz digit and two blanks before its 1.
  const std::pair<int32_t, const char*> cases[] = {{29'999'990, "29.999.990 (29999.99 kHz)"},
                                                   {14'235'670, "14.235.670 (14235.67 kHz)"},
                                                   {8'456'500, "8.456.500 (8456.50 kHz)"},
                                                   {518'000, ".518.000 (518.00 kHz)"},
                                                   {1'000, ".  1.000 (1.00 kHz)"},
                                                   {10, ".   . 10 (0.01 kHz)"},
                                                   {0, ".   .  0 (0.00 kHz)"}};
  for (const auto& [hertz, text] : cases) EXPECT_EQ(frequencyText(hertz), text) << hertz;
}

}  // namespace
}  // namespace pr2250::sim
