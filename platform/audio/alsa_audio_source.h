// SPDX-License-Identifier: GPL-3.0-or-later
// Capture through ALSA (and through it PipeWire or PulseAudio): mono 16-bit samples at
// the device's rate between 8 and 48 kHz, non-blocking, in periods of 100 ms so that
// the loop wakes ten times a second. A device that goes away is tried again every two
// seconds. Nothing is read faster than real time: a device that always has data (a
// plugin without a clock of its own) is read by the clock, a period at a time, with no
// descriptor polled in between.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/system/clock.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform {

class AlsaAudioSource : public AudioSource {
 public:
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 48000;
  static constexpr int64_t kRetryMs = 2000;

  // Opens `device` (an ALSA PCM name: "default", "hw:1", "plughw:CARD=Device") and
  // starts capturing. Returns nullptr with `error` set (a few words) when it cannot.
  // `clock` must outlive the source.
  static std::unique_ptr<AlsaAudioSource> open(const std::string& device, const Clock& clock,
                                               std::string& error);
  ~AlsaAudioSource() override;
  AlsaAudioSource(const AlsaAudioSource&) = delete;
  AlsaAudioSource& operator=(const AlsaAudioSource&) = delete;

  void appendPollFds(std::vector<pollfd>& fds) const override;
  uint64_t pollFdsGeneration() const override { return generation_; }
  void pollResults(std::span<const pollfd> fds) override;
  int rate() const override { return rate_; }
  void service(std::vector<int16_t>& samples) override;
  bool capturing() const override { return pcm_ != nullptr; }
  const std::string& lostReason() const override { return lostReason_; }
  std::optional<int64_t> dueMs() const override;

  const std::string& device() const { return device_; }

 private:
  AlsaAudioSource(std::string device, const Clock& clock);
  bool openDevice(std::string& error);
  void closeDevice(const std::string& reason);
  // Reads what the device and the real-time allowance have; false when the device was
  // lost.
  bool readAvailable(std::vector<int16_t>& samples);
  // Answers an overrun or a suspend; false when the device cannot go on.
  bool recover(long error);
  void refillAllowance(int64_t nowMs);
  // Whether the descriptors are polled now: open, allowed a block, not resting.
  void updatePolled(int64_t nowMs);
  // A period's frames: while real time allows fewer, the descriptors are not polled.
  int periodFrames() const { return rate_ / 10; }

  std::string device_;
  const Clock& clock_;
  snd_pcm_t* pcm_ = nullptr;
  int rate_ = 0;
  unsigned channels_ = 1;
  std::vector<pollfd> fds_;
  std::vector<pollfd> found_;  // what the latest poll found for fds_, not served yet
  bool polled_ = false;
  uint64_t generation_ = 0;
  std::vector<int16_t> frames_;  // one read's interleaved frames
  std::string lostReason_;
  int64_t retryAtMs_ = 0;
  double allowance_ = 0;  // frames that real time allows to be read now
  int64_t allowanceAtMs_ = 0;
  int64_t quietUntilMs_ = 0;  // descriptors ready with nothing to read: not polled till then
};

}  // namespace platform
