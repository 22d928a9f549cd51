// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver's end of the serial line: turns the byte stream into command frames
// the way the receiver reads them. A frame starts at a byte with the high bit set and
// is eight bytes long; everything else is reported with its reason, and decoding
// picks up again at the next byte with the high bit set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sim/receiver_setting.h"

namespace pr2250::sim {

inline constexpr size_t kFrameBytes = 8;
// A frame occupies the line for 96 bit times at 4800 bit/s; a longer pause inside
// one means the rest of it is not coming.
inline constexpr int64_t kFrameTimeMs = 20;

// Why a stretch of input is not a frame.
enum class FaultKind {
  kDigitNotDecimal,  // a BCD nibble above 9; `field` names the digit
  kTensOfMegahertz,  // the 10 MHz digit is 3
  kUnknownAgc,       // an AGC code of no setting
  kUnknownFilter,    // a filter code of no setting
  kUnknownMode,      // a mode code of no setting
  kByte5HighBits,    // bits 7..4 of byte 5 are not 0
  kByte6NotZero,     // byte 6 is not 0
  kCutShort,         // the line paused before the eighth byte
  kNoFrameStart,     // bytes without the high bit where a frame should start
};

struct Fault {
  FaultKind kind = FaultKind::kNoFrameStart;
  const char* field = "";  // the digit's name for kDigitNotDecimal, else ""
  int value = 0;           // the offending nibble, code or byte; the byte count otherwise
  friend bool operator==(const Fault&, const Fault&) = default;
};

// The reason in words, e.g. "100 Hz digit above 9 (B)", "cut short after 3 bytes".
std::string describeFault(const Fault& fault);

// One decoded frame, or one stretch of malformed input.
struct DecodedInput {
  enum class Kind { kFrame, kMalformed };
  Kind kind = Kind::kFrame;
  // A frame's eight bytes; for malformed input the bytes judged. Valid during the
  // sink call only.
  std::span<const uint8_t> bytes;
  ReceiverSetting setting;  // kFrame only
  Fault fault;              // kMalformed only
  int64_t timeMs = 0;       // when the last byte of it arrived
};

// Receives what the decoder makes of the input, in the order of the input.
class DecodedSink {
 public:
  virtual ~DecodedSink() = default;
  virtual void take(const DecodedInput& input) = 0;
};

// Decodes eight bytes that start with the high bit set; a Fault when they are no frame.
struct FrameCheck {
  std::optional<ReceiverSetting> setting;
  Fault fault;
};
FrameCheck decodeFrame(std::span<const uint8_t, kFrameBytes> bytes);

// Input that is not a frame is reported as one stretch: a run of bytes without a frame
// start, or a rejected frame together with what follows it up to the next frame start
// (one damaged frame is one report, however many false starts lie inside it). A
// stretch is reported when a frame is accepted after it, when the line pauses, or
// when it reaches kLongestStretch bytes.
class FrameDecoder {
 public:
  static constexpr size_t kLongestStretch = 16;

  // Decodes bytes that arrived at `nowMs` (never earlier than the last call's).
  void feed(std::span<const uint8_t> bytes, int64_t nowMs, DecodedSink& sink);
  // Reports what waits (a frame cut short, a stretch of malformed input) once the
  // line has been quiet for more than a frame time at `nowMs`.
  void expire(int64_t nowMs, DecodedSink& sink);
  // When expire() will have something to report; nothing while no input waits.
  std::optional<int64_t> deadline() const;

 private:
  enum class Stretch { kNone, kNoFrameStart, kRejected };

  void take(uint8_t byte, DecodedSink& sink);
  void judgeFrame(DecodedSink& sink);
  void addToStretch(Stretch kind, const Fault& fault, std::span<const uint8_t> bytes,
                    DecodedSink& sink);
  void reportStretch(DecodedSink& sink);
  void report(DecodedSink& sink, std::span<const uint8_t> bytes, const Fault& fault) const;

  std::array<uint8_t, kFrameBytes> frame_{};  // frame_[0] has the high bit when framed_ > 0
  size_t framed_ = 0;
  std::array<uint8_t, kLongestStretch> stretch_{};  // malformed input not yet reported
  size_t stretchLength_ = 0;
  Stretch stretchKind_ = Stretch::kNone;
  Fault stretchFault_;      // why the stretch is malformed
  int64_t lastByteMs_ = 0;  // when the latest byte arrived
};

}  // namespace pr2250::sim
