// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the listening scan's squelch with any audio: the first bytes choose the rate, the
// entries' reception and the slices' lengths, the rest are the samples. Whatever comes,
// the level above the floor stays a finite number and a hold ends the hang time after
// the last signal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_clock.h"
#include "scan/audio_squelch.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  constexpr int kRates[] = {8000, 11025, 16000, 22050, 44100, 48000};
  const int rate = kRates[data[0] % 6];
  platform::FakeClock clock;
  platform::FakeAudioSource source(rate);
  pr2250::AudioSquelch squelch(source, clock);
  squelch.setSettings({true, static_cast<int16_t>(1 + data[1] % 15), 1, 0});
  squelch.tuned({7'000'000, "AM"}, {(data[2] & 1) != 0, static_cast<uint16_t>(data[2] >> 1 & 3)});
  const size_t slice = 2 * (1 + static_cast<size_t>(data[3]) * 8);
  for (size_t at = 4; at < size; at += slice) {
    const size_t end = std::min(size, at + slice);
    std::vector<int16_t> samples;
    for (size_t i = at; i + 1 < end; i += 2) {
      samples.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
    }
    source.queue(samples);
    clock.advanceMs(static_cast<int64_t>(samples.size()) * 1000 / rate);
    squelch.service();
    if (const std::optional<double> above = squelch.levelAboveFloorDb())
      check(std::isfinite(*above));
    if (const std::optional<int64_t> end = squelch.holdEndMs()) {
      check(*end <= clock.monotonicMs() + 1000);
    }
  }
  return 0;
}
