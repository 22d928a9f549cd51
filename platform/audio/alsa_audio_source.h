// SPDX-License-Identifier: GPL-3.0-or-later
// Capture through ALSA (and through it PipeWire or PulseAudio): mono 16-bit samples at
// the device's rate between 8 and 48 kHz, in periods of 100 ms. The device is opened and
// read by a thread of its own, which hands its blocks to the loop through a descriptor:
// a plugin that blocks (ALSA's `file` plugin on a FIFO whose writer stalls, say) stalls
// only that thread, never the loop. A device that goes away is tried again every two
// seconds, and one that delivers nothing for two seconds counts as lost until it
// delivers again. Nothing is read faster than real time: a device that always has data
// (a plugin without a clock of its own) is read by the machine's clock, a period at a
// time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/system/clock.h"

namespace platform {

class AlsaAudioSource : public AudioSource {
 public:
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 48000;
  static constexpr int64_t kRetryMs = 2000;
  // A device open but silent this long (no samples at all) is lost.
  static constexpr int64_t kSilenceLostMs = 2000;
  // How long open() waits for the device to open before the loop starts without it.
  static constexpr int64_t kOpenWaitMs = 1000;

  // Opens `device` (an ALSA PCM name: "default", "hw:1", "plughw:CARD=Device") and
  // starts capturing. Returns nullptr with `error` set (a few words) when it cannot; a
  // device that neither opens nor fails within kOpenWaitMs gives a source that is lost
  // until it opens. `clock` must outlive the source.
  static std::unique_ptr<AlsaAudioSource> open(const std::string& device, const Clock& clock,
                                               std::string& error);
  ~AlsaAudioSource() override;
  AlsaAudioSource(const AlsaAudioSource&) = delete;
  AlsaAudioSource& operator=(const AlsaAudioSource&) = delete;

  void appendPollFds(std::vector<pollfd>& fds) const override;
  uint64_t pollFdsGeneration() const override { return 1; }
  void pollResults(std::span<const pollfd>) override {}
  int rate() const override { return rate_; }
  void service(std::vector<int16_t>& samples) override;
  bool capturing() const override { return capturing_; }
  const std::string& lostReason() const override { return lostReason_; }
  std::optional<int64_t> dueMs() const override;

  const std::string& device() const { return device_; }

  struct Shared;

 private:
  AlsaAudioSource(std::string device, const Clock& clock);

  std::string device_;
  const Clock& clock_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  int rate_ = kMaxRate;
  bool capturing_ = false;
  uint64_t openingsSeen_ = 0;
  int64_t lastSamplesMs_ = 0;
  std::string lostReason_;
};

}  // namespace platform
