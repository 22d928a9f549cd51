// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the simulator's frame decoder with any bytes at any pauses: every byte must be
// reported exactly once, in order, and every frame it accepts must be one the console's
// encoder makes from the decoded setting, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/command_frame.h"
#include "sim/frame_decoder.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The console's panel index of each decoded setting (the spare filter is index 5).
pr2250::PanelData panelDataOf(const pr2250::sim::ReceiverSetting& s) {
  const uint16_t filter =
      s.filter == pr2250::sim::Filter::kSpare ? 5 : static_cast<uint16_t>(s.filter);
  return {
      s.frequencyHz, s.bfo, static_cast<uint16_t>(s.mode), filter, static_cast<uint16_t>(s.agc), 0};
}

class CheckingSink : public pr2250::sim::DecodedSink {
 public:
  void take(const pr2250::sim::DecodedInput& input) override {
    reported.insert(reported.end(), input.bytes.begin(), input.bytes.end());
    if (input.kind != pr2250::sim::DecodedInput::Kind::kFrame) {
      check(!input.bytes.empty());
      return;
    }
    check(input.bytes.size() == pr2250::sim::kFrameBytes);
    if (input.setting.address > pr2250::kMaxReceiverAddress) return;  // no console sends it
    const auto frame =
        pr2250::encodeCommandFrame(panelDataOf(input.setting), input.setting.address);
    check(frame.has_value());
    check(std::equal(frame->bytes.begin(), frame->bytes.end(), input.bytes.begin()));
  }
  std::vector<uint8_t> reported;
};

}  // namespace

// The input is a run of chunks: a byte of pause (0 to 255 ms), a byte of length, the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pr2250::sim::FrameDecoder decoder;
  CheckingSink sink;
  std::vector<uint8_t> fed;
  int64_t nowMs = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    nowMs += data[at];
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    at += 2;
    if (length == 0) {
      decoder.expire(nowMs, sink);
      continue;
    }
    decoder.feed(std::span(data + at, length), nowMs, sink);
    fed.insert(fed.end(), data + at, data + at + length);
    at += length;
    const auto deadline = decoder.deadline();
    check(!deadline || *deadline > nowMs);
  }
  decoder.expire(nowMs + pr2250::sim::kFrameTimeMs + 1, sink);
  check(!decoder.deadline());
  check(sink.reported == fed);
  return 0;
}
