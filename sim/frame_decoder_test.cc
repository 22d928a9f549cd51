// SPDX-License-Identifier: GPL-3.0-or-later
// The frame decoder as a table: byte streams with their arrival times, and what the
// receiver makes of them, in the order it reports it.
#include "sim/frame_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/simulated_receiver.h"

namespace pr2250::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// One delivery of bytes to the decoder. Its bytes share a single arrival time, so a pause can
// arise only between two chunks, and the times within a case must not go down because feed()
// requires that.
struct Chunk {
  int64_t ms;
  Bytes bytes;
};

// What was reported, as text: "@63 10.000.000 (10000.00 kHz) FSK, ..." for a frame,
// "! BF 0A: reason" for malformed input; "~21" marks an expire() call at 21 ms. Every
// run ends with a pause, so that nothing is left waiting.
class RecordingSink : public DecodedSink {
 public:
  // Turns the input into text at once: input.bytes is a view that ends with this call, so keeping
  // the DecodedInput itself would leave a dangling span behind.
  void take(const DecodedInput& input) override {
    if (input.kind == DecodedInput::Kind::kFrame) {
      // The address goes in front because the decoder reports frames for any address; the table
      // has frames for 0, 5, 63 and 127, and choosing among them is not the decoder's work.
      seen.push_back("@" + std::to_string(input.setting.address) + " " +
                     describeSetting(input.setting));
      return;
    }
    std::string text = "!";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // High nibble first: 0xB1 gives index 11, then 1, so " B1". The blank before each byte also
    // parts the first one from the "!".
    for (const uint8_t b : input.bytes) text += std::string(" ") + kHex[b >> 4] + kHex[b & 0xF];
    seen.push_back(text + ": " + describeFault(input.fault));
  }
  // Shared with the test body, which adds its "~" marks to the same list. That is what fixes the
  // order of reports relative to the expire() calls.
  std::vector<std::string> seen;
};

// One row of the table: the chunks are played in order into a fresh decoder, and the texts
// collected are compared with `reported` as a whole.
struct Case {
  // Becomes part of the test's name, so it must be unique in the table and hold nothing but
  // characters that GoogleTest accepts in a name.
  const char* name;
  std::vector<Chunk> input;  // an empty chunk is an expire() at its time
  // One text per stretch, however many false starts it holds. In LostByteInsideAFrame the first
  // eight bytes fail on the B of B1. Decoding resumes at B1, which fails because BF then supplies
  // a 10 MHz digit of 3, and again at 80, which fails on the F of BF. The BF after that starts a
  // good frame, and the seven bytes before it make one report with the first reason.
  std::vector<std::string> reported;
};

// To write a row, put the lower digit in the low nibble: 67 35 42 is 7 and 6 (10 and 100 Hz), 5
// and 3 (1 and 10 kHz), 2 and 4 (100 kHz and 1 MHz). Byte 4 holds the filter in bits 7..5, the AGC
// in bits 4..2 and the 10 MHz digit in bits 1..0, so 95 is 100 101 01: 0.3 kHz, short, 1. With
// several faults in a frame the first one checked is reported: 33 has a 10 MHz digit of 3 and also
// the unknown filter code 001, and the digit is named.
const Case kCases[] = {
    // The worked examples of the frame layout.
    {"PanelDefault",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"UsbShortAgc",
     {{0, {0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64}}},
     {"@5 14.235.670 (14235.67 kHz) USB, filter 0.3 kHz, AGC short, BFO 100"}},
    {"TopOfTheRange",
     {{0, {0xBF, 0x99, 0x99, 0x99, 0xCE, 0x0D, 0x00, 0xFF}}},
     {"@63 29.999.990 (29999.99 kHz) CW, filter 8.0 kHz, AGC long, BFO 255"}},
    {"ZeroWithSpareFilter",
     {{0, {0x80, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00}}},
     {"@0 .   .  0 (0.00 kHz) USB, filter spare, AGC long, BFO 0"}},
    // The codes not in the worked examples.
    {"LsbNarrowestFilter",
     {{0, {0x81, 0x65, 0x87, 0x09, 0x74, 0x09, 0x00, 0x00}}},
     {"@1 .987.650 (987.65 kHz) LSB, filter 0.1 kHz, AGC short, BFO 0"}},
    {"AmMedium",
     {{0, {0x81, 0x01, 0x00, 0x00, 0x70, 0x06, 0x00, 0x01}}},
     {"@1 .   . 10 (0.01 kHz) AM, filter 0.1 kHz, AGC medium, BFO 1"}},
    {"IsbAbove20MHz",
     {{0, {0xA0, 0x10, 0x32, 0x54, 0xCE, 0x02, 0x00, 0x7F}}},
     {"@32 25.432.100 (25432.10 kHz) ISB, filter 8.0 kHz, AGC long, BFO 127"}},
    {"AddressAbove63",
     {{0, {0xFF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"@127 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"FrameInPieces",
     {{0, {0xBF, 0x00, 0x00}}, {15, {0x00, 0xB1}}, {30, {0x08, 0x00, 0x80}}},
     {"@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"BackToBack",
     {{0,
       {0xBF, 0x01, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80, 0xBF, 0x02, 0x00, 0x00, 0xB1, 0x08, 0x00,
        0x80}}},
     {"@63 10.000.010 (10000.01 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128",
      "@63 10.000.020 (10000.02 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},

    // Malformed frames, each followed by a good one that must still decode.
    {"TensOfHertzNotDecimal",
     {{0, {0xBF, 0x0A, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80, 0xBE, 0, 0, 0, 0xB1, 8, 0, 0x80}}},
     {"! BF 0A 00 00 B1 08 00 80: 10 Hz digit above 9 (A)",
      "@62 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"MegahertzNotDecimal",
     {{0, {0xBF, 0x00, 0x00, 0xC0, 0x31, 0x08, 0x00, 0x00, 0xBE, 0, 0, 0, 0xB1, 8, 0, 0x80}}},
     {"! BF 00 00 C0 31 08 00 00: 1 MHz digit above 9 (C)",
      "@62 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"TensOfMegahertzAboveTwo",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0x33, 0x08, 0x00, 0x00}}},
     {"! BF 00 00 00 33 08 00 00: 10 MHz digit above 2 (3)"}},
    {"UnknownAgcCodes",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0x7C, 0x08, 0x00, 0x00}},
      {100, {0xBF, 0x00, 0x00, 0x00, 0x60, 0x08, 0x00, 0x00}}},
     {"! BF 00 00 00 7C 08 00 00: unknown AGC code 111",
      "! BF 00 00 00 60 08 00 00: unknown AGC code 000"}},
    {"UnknownFilterCodes",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0x30, 0x08, 0x00, 0x00}},
      {100, {0xBF, 0x00, 0x00, 0x00, 0x50, 0x08, 0x00, 0x00}},
      {200, {0xBF, 0x00, 0x00, 0x00, 0x10, 0x08, 0x00, 0x00}},
      {300, {0xBF, 0x00, 0x00, 0x00, 0xF0, 0x08, 0x00, 0x00}}},
     {"! BF 00 00 00 30 08 00 00: unknown filter code 001",
      "! BF 00 00 00 50 08 00 00: unknown filter code 010",
      "@63 .   .  0 (0.00 kHz) FSK, filter spare, AGC medium, BFO 0",
      "! BF 00 00 00 F0 08 00 00: unknown filter code 111"}},
    {"UnknownModeCode",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0x70, 0x07, 0x00, 0x00}}},
     {"! BF 00 00 00 70 07 00 00: unknown mode code 0111"}},
    {"Byte5HighBits",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0x70, 0x1C, 0x00, 0x00}}},
     {"! BF 00 00 00 70 1C 00 00: byte 5 bits 7..4 not 0 (1)"}},
    {"Byte6NotZero",
     {{0, {0xBF, 0x00, 0x00, 0x00, 0x70, 0x0C, 0x40, 0x00}}},
     {"! BF 00 00 00 70 0C 40 00: byte 6 not 0 (40)"}},

    // Pauses: more than one frame time inside a frame cuts it short; exactly one does not.
    {"CutShortByAPause",
     {{0, {0xBF, 0x00, 0x00}}, {21, {0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"! BF 00 00: cut short after 3 bytes",
      "@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"PauseOfOneFrameTimeKeepsTheFrame",
     {{0, {0xBF, 0x00, 0x00}}, {20, {0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"CutShortWhenNothingFollows",
     {{0, {0xBF, 0x00}}, {20, {}}, {21, {}}},
     {"~20", "~21", "! BF 00: cut short after 2 bytes"}},
    {"ShortFrameThenFrameWithoutPause",
     {{0, {0xBF, 0x00, 0x00}}, {20, {0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"! BF 00 00: 100 kHz digit above 9 (F)",
      "@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},

    // Input without a frame start, and resynchronisation.
    {"BytesBeforeAFrameStart",
     {{0, {0x01, 0x02, 0x7F, 0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"! 01 02 7F: 3 bytes without a frame start",
      "@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"ByteWithoutStartEndedByAPause",
     {{0, {0x42}}, {25, {}}},
     {"~25", "! 42: 1 byte without a frame start"}},
    {"LongRunWithoutStartIsReportedInPieces",
     {{0, Bytes(17, 0x00)}, {100, {}}},
     {"! 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00: 16 bytes without a frame start", "~100",
      "! 00: 1 byte without a frame start"}},
    {"StrayStartByteBeforeAFrame",
     {{0, {0x85, 0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"! 85: 10 Hz digit above 9 (F)",
      "@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"BytesAfterARejectedFrameAreOneStretch",
     {{0,
       {0xBF, 0x0A, 0x00, 0x00, 0x70, 0x08, 0x00, 0x00, 0x41, 0x42, 0xBF, 0x00, 0x00, 0x00, 0xB1,
        0x08, 0x00, 0x80}}},
     {"! BF 0A 00 00 70 08 00 00 41 42: 10 Hz digit above 9 (A)",
      "@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
    {"RunWithoutStartThenRejectedFrame",
     {{0, {0x41, 0xBF, 0x0A, 0x00, 0x00, 0x70, 0x08, 0x00, 0x00}}},
     {"! 41: 1 byte without a frame start", "! BF 0A 00 00 70 08 00 00: 10 Hz digit above 9 (A)"}},
    {"LostByteInsideAFrame",
     {{0,
       {0xBF, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
     {"! BF 00 00 B1 08 00 80: 1 MHz digit above 9 (B)",
      "@63 10.000.000 (10000.00 kHz) FSK, filter 1.2 kHz, AGC medium, BFO 128"}},
};

// Empty on purpose: decoder and sink are locals of the test body, so no waiting input carries over
// from one case to the next.
class FrameDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(FrameDecoderTest, ReportsInOrder) {
  FrameDecoder decoder;
  RecordingSink sink;
  for (const Chunk& chunk : GetParam().input) {
    if (chunk.bytes.empty()) {
      // The mark is added before the call, so whatever expire() reports stands after it. In
      // CutShortWhenNothingFollows "~20" is followed directly by "~21", which proves that a pause
      // of exactly 20 ms reports nothing.
      sink.seen.push_back("~" + std::to_string(chunk.ms));
      decoder.expire(chunk.ms, sink);
    } else {
      // No expire() comes between two chunks that hold bytes, so feed() has to notice the pause
      // itself. CutShortByAPause relies on this: at 21 ms the three old bytes must be reported
      // before the new BF is taken.
      decoder.feed(chunk.bytes, chunk.ms, sink);
    }
  }
  // Flushes what still waits, such as a rejected frame with nothing after it, which would
  // otherwise be missing from the list. The 1000 ms are far above kFrameTimeMs, and no mark is
  // added for this call. back() needs at least one chunk in every case.
  decoder.expire(GetParam().input.back().ms + 1000, sink);
  EXPECT_EQ(sink.seen, GetParam().reported);
}

// Names the tests after their rows instead of their index, so that a failure points to the case
// and a filter can select it.
INSTANTIATE_TEST_SUITE_P(Table, FrameDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDecoder, DeadlineIsOneFrameTimeAfterTheLastByteOfUnfinishedInput) {
  FrameDecoder decoder;
  RecordingSink sink;
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  decoder.feed(Bytes{0xBF, 0x00}, 100, sink);
  // The extra millisecond is there because expire() wants more than a frame time of quiet: with
  // the last byte at 100, nothing is due at 120 and the report is due at 121.
  EXPECT_EQ(decoder.deadline(), 100 + kFrameTimeMs + 1);
  // Six bytes join the two that wait, 10 ms later and so within the frame time, and complete the
  // frame.
  decoder.feed(Bytes{0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}, 110, sink);
  EXPECT_EQ(decoder.deadline(), std::nullopt) << "a whole frame leaves nothing waiting";
  // A byte without the high bit starts no frame but still waits as a malformed stretch, so it sets
  // a deadline too, counted from its own arrival: 221.
  decoder.feed(Bytes{0x01}, 200, sink);
  EXPECT_EQ(decoder.deadline(), 200 + kFrameTimeMs + 1);
}

}  // namespace
}  // namespace pr2250::sim
