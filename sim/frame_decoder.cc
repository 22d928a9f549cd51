// SPDX-License-Identifier: GPL-3.0-or-later
// Frame decoding as the receiver does it: BCD digits, code tables for filter, AGC
// and mode, timing by the pause rule, and resynchronisation at a high-bit byte.
#include "sim/frame_decoder.h"

#include <utility>

namespace pr2250::sim {
namespace {

// A BCD digit of the frequency: its byte, its place in the byte, its weight.
struct DigitField {
  size_t byte;
  int shift;
  int32_t weightHz;
  // A string literal, because Fault::field keeps this pointer after decodeFrame() has returned.
  const char* name;
};
// The digits are judged in this order, so the lowest bad digit is the one reported. Bytes 1 to 3
// of 67 35 42 give 70 + 600 + 5,000 + 30,000 + 200,000 + 4,000,000 = 4,235,670 Hz, to which byte 4
// adds the 10 MHz digit.
constexpr std::array<DigitField, 6> kDigits{{{1, 0, 10, "10 Hz"},
                                             {1, 4, 100, "100 Hz"},
                                             {2, 0, 1'000, "1 kHz"},
                                             {2, 4, 10'000, "10 kHz"},
                                             {3, 0, 100'000, "100 kHz"},
                                             {3, 4, 1'000'000, "1 MHz"}}};

template <typename Setting>
struct Code {
  uint8_t code;
  Setting setting;
};

// Byte 4 bits 4..2.
constexpr std::array<Code<Agc>, 3> kAgcCodes{
    {{0b101, Agc::kShort}, {0b100, Agc::kMedium}, {0b011, Agc::kLong}}};
// Byte 4 bits 7..5; the senders' second spare filter position sends 000.
constexpr std::array<Code<Filter>, 5> kFilterCodes{{{0b011, Filter::k100Hz},
                                                    {0b100, Filter::k300Hz},
                                                    {0b101, Filter::k1200Hz},
                                                    {0b110, Filter::k8000Hz},
                                                    {0b000, Filter::kSpare}}};
// Byte 5 bits 3..0.
constexpr std::array<Code<Mode>, 6> kModeCodes{{{0xC, Mode::kUsb},
                                                {0x9, Mode::kLsb},
                                                {0x6, Mode::kAm},
                                                {0x2, Mode::kIsb},
                                                {0xD, Mode::kCw},
                                                {0x8, Mode::kFsk}}};

// An absent code gives nullopt, which decodeFrame() turns into the fault for that field.
template <typename Setting, size_t N>
std::optional<Setting> lookUp(const std::array<Code<Setting>, N>& table, uint8_t code) {
  for (const Code<Setting>& c : table)
    if (c.code == code) return c.setting;
  return std::nullopt;
}

std::string binary(int value, int bits) {
  std::string text;
  // Runs from the highest bit down and keeps leading zeros, so code 1 in 3 bits reads 001.
  for (int bit = bits - 1; bit >= 0; --bit) text += (value >> bit & 1) ? '1' : '0';
  return text;
}

std::string hex(int value, int digits) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int d = digits - 1; d >= 0; --d) text += kHexDigits[value >> (4 * d) & 0xF];
  return text;
}

std::string count(int n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace

std::string describeFault(const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::kDigitNotDecimal:
      return std::string(fault.field) + " digit above 9 (" + hex(fault.value, 1) + ")";
    case FaultKind::kTensOfMegahertz:
      return "10 MHz digit above 2 (" + std::to_string(fault.value) + ")";
    case FaultKind::kUnknownAgc:
      return "unknown AGC code " + binary(fault.value, 3);
    case FaultKind::kUnknownFilter:
      return "unknown filter code " + binary(fault.value, 3);
    case FaultKind::kUnknownMode:
      return "unknown mode code " + binary(fault.value, 4);
    case FaultKind::kByte5HighBits:
      return "byte 5 bits 7..4 not 0 (" + hex(fault.value, 1) + ")";
    case FaultKind::kByte6NotZero:
      return "byte 6 not 0 (" + hex(fault.value, 2) + ")";
    case FaultKind::kCutShort:
      return "cut short after " + count(fault.value, "byte");
    case FaultKind::kNoFrameStart:
      return count(fault.value, "byte") + " without a frame start";
  }
  // Reached only by a kind outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind lacks its text.
  return "";
}

FrameCheck decodeFrame(std::span<const uint8_t, kFrameBytes> b) {
  ReceiverSetting setting;
  // The high bit marks the frame start and is not part of the address: 0xBF gives 63.
  setting.address = b[0] & 0x7F;
  // The first fault found ends the decoding, so the order of the checks decides which reason is
  // reported for a frame with several faults.
  for (const DigitField& d : kDigits) {
    const int digit = b[d.byte] >> d.shift & 0xF;
    if (digit > 9) return {std::nullopt, {FaultKind::kDigitNotDecimal, d.name, digit}};
    setting.frequencyHz += digit * d.weightHz;
  }
  // Byte 4 holds three fields. 0xB1 is 101 100 01 in binary: filter 101 (1.2 kHz), AGC 100
  // (medium) and 10 MHz digit 1.
  const int tensOfMegahertz = b[4] & 0x3;
  if (tensOfMegahertz > 2)
    return {std::nullopt, {FaultKind::kTensOfMegahertz, "", tensOfMegahertz}};
  setting.frequencyHz += tensOfMegahertz * 10'000'000;

  const uint8_t agcCode = b[4] >> 2 & 0x7;
  const std::optional<Agc> agc = lookUp(kAgcCodes, agcCode);
  if (!agc) return {std::nullopt, {FaultKind::kUnknownAgc, "", agcCode}};
  const uint8_t filterCode = b[4] >> 5;
  const std::optional<Filter> filter = lookUp(kFilterCodes, filterCode);
  if (!filter) return {std::nullopt, {FaultKind::kUnknownFilter, "", filterCode}};
  // Must come before the mode lookup, which takes the whole byte. Otherwise 0x1C would be reported
  // as unknown mode 1100, the code that stands for USB.
  if (b[5] >> 4 != 0) return {std::nullopt, {FaultKind::kByte5HighBits, "", b[5] >> 4}};
  const std::optional<Mode> mode = lookUp(kModeCodes, b[5]);
  if (!mode) return {std::nullopt, {FaultKind::kUnknownMode, "", b[5]}};
  if (b[6] != 0) return {std::nullopt, {FaultKind::kByte6NotZero, "", b[6]}};

  setting.agc = *agc;
  setting.filter = *filter;
  setting.mode = *mode;
  setting.bfo = b[7];
  // A present setting is what marks success; the fault beside it is then only a default value.
  return {setting, {}};
}

void FrameDecoder::feed(std::span<const uint8_t> bytes, int64_t nowMs, DecodedSink& sink) {
  // An empty call must not move lastByteMs_, or it would prolong the wait for a frame that has
  // paused.
  if (bytes.empty()) return;
  // Must run while lastByteMs_ still holds the previous arrival, since the pause is measured from
  // there. Old input is thus closed before the new bytes are taken, and reported with the time of
  // its own last byte.
  expire(nowMs, sink);
  lastByteMs_ = nowMs;
  for (const uint8_t byte : bytes) take(byte, sink);
}

void FrameDecoder::expire(int64_t nowMs, DecodedSink& sink) {
  // A pause of exactly 20 ms keeps the frame; 21 ms ends it.
  if (nowMs - lastByteMs_ <= kFrameTimeMs) return;
  if (stretchKind_ == Stretch::kRejected && framed_ > 0) {
    // A false start inside the rejected frame: part of the same damage.
    const std::array<uint8_t, kFrameBytes> rest = frame_;
    // Emptying the frame here keeps the code below from reporting the same bytes again as cut
    // short.
    const size_t restLength = std::exchange(framed_, 0);
    addToStretch(Stretch::kRejected, stretchFault_, std::span(rest.data(), restLength), sink);
  }
  reportStretch(sink);
  // A partial frame is left here only when no rejected stretch was open, so it gets a report of
  // its own.
  if (framed_ > 0) {
    const std::span<const uint8_t> bytes(frame_.data(), framed_);
    framed_ = 0;
    report(sink, bytes, {FaultKind::kCutShort, "", static_cast<int>(bytes.size())});
  }
}

std::optional<int64_t> FrameDecoder::deadline() const {
  if (framed_ == 0 && stretchKind_ == Stretch::kNone) return std::nullopt;
  // One more than the frame time, because expire() needs a pause strictly longer than that: a last
  // byte at 100 gives 121.
  return lastByteMs_ + kFrameTimeMs + 1;
}

void FrameDecoder::take(uint8_t byte, DecodedSink& sink) {
  // Inside a frame only the position counts. A high bit there is data, as in 0xB1 for byte 4,
  // until judgeFrame() rejects the frame.
  if (framed_ > 0) {
    frame_[framed_++] = byte;
    if (framed_ == kFrameBytes) judgeFrame(sink);
  } else if (byte & 0x80) {
    // A run without a start ends here. A rejected stretch stays open, since this byte may be
    // another false start.
    if (stretchKind_ == Stretch::kNoFrameStart) reportStretch(sink);
    frame_[0] = byte;
    framed_ = 1;
  } else {
    // Bytes after a rejected frame belong to its stretch; otherwise they begin a run.
    const Stretch kind = stretchKind_ == Stretch::kNone ? Stretch::kNoFrameStart : stretchKind_;
    // The fault is used only if this byte opens a stretch; its count of 0 is replaced in
    // reportStretch().
    addToStretch(kind, {FaultKind::kNoFrameStart, "", 0}, std::span(&byte, 1), sink);
  }
}

void FrameDecoder::judgeFrame(DecodedSink& sink) {
  const FrameCheck check = decodeFrame(frame_);
  if (check.setting) {
    // The stretch came before this frame, so it has to reach the sink first.
    reportStretch(sink);
    DecodedInput frame;
    frame.kind = DecodedInput::Kind::kFrame;
    frame.bytes = frame_;
    frame.setting = *check.setting;
    frame.timeMs = lastByteMs_;
    sink.take(frame);
    framed_ = 0;
    return;
  }
  // The next frame may have begun inside the rejected bytes.
  size_t start = 1;
  while (start < kFrameBytes && !(frame_[start] & 0x80)) ++start;
  // The shift below overwrites the front of frame_, whose bytes must still go into the stretch.
  // From BF 00 00 BF 00 00 00 B1 the first three are rejected and five stay as the new partial
  // frame.
  const std::array<uint8_t, kFrameBytes> rejected = frame_;
  framed_ = kFrameBytes - start;
  for (size_t i = 0; i < framed_; ++i) frame_[i] = rejected[start + i];
  if (stretchKind_ == Stretch::kNoFrameStart) reportStretch(sink);
  addToStretch(Stretch::kRejected, check.fault, std::span(rejected.data(), start), sink);
}

void FrameDecoder::addToStretch(Stretch kind, const Fault& fault, std::span<const uint8_t> bytes,
                                DecodedSink& sink) {
  for (const uint8_t byte : bytes) {
    // Only the byte that opens a stretch sets its fault, so later false starts do not replace the
    // first reason.
    if (stretchKind_ == Stretch::kNone) {
      stretchKind_ = kind;
      stretchFault_ = fault;
    }
    stretch_[stretchLength_++] = byte;
    // Reporting at the limit resets the length, which keeps the write above inside the array. The
    // bytes that remain open a new stretch of the same kind.
    if (stretchLength_ == kLongestStretch) reportStretch(sink);
  }
}

void FrameDecoder::reportStretch(DecodedSink& sink) {
  if (stretchKind_ == Stretch::kNone) return;
  // The length of a run is known only now; a rejected frame keeps the value that was at fault.
  if (stretchKind_ == Stretch::kNoFrameStart)
    stretchFault_.value = static_cast<int>(stretchLength_);
  const std::span<const uint8_t> bytes(stretch_.data(), stretchLength_);
  // The state is cleared before the sink is called. The bytes stay in stretch_, so the span
  // remains good for the call.
  stretchKind_ = Stretch::kNone;
  stretchLength_ = 0;
  report(sink, bytes, stretchFault_);
}

void FrameDecoder::report(DecodedSink& sink, std::span<const uint8_t> bytes,
                          const Fault& fault) const {
  DecodedInput malformed;
  malformed.kind = DecodedInput::Kind::kMalformed;
  malformed.bytes = bytes;
  malformed.fault = fault;
  malformed.timeMs = lastByteMs_;
  sink.take(malformed);
}

}  // namespace pr2250::sim
