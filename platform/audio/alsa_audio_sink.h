// SPDX-License-Identifier: GPL-3.0-or-later
// Playback through ALSA: interleaved 16-bit samples to a PCM device ("default", "hw:1"),
// written by the caller's thread, which the writes block at the device's pace.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

class AlsaAudioSink {
 public:
  // Opens `device` for `channels` channels at `rate` samples per second (resampled by
  // ALSA where the device needs it). Null with `error` set (a few words) when it cannot.
  static std::unique_ptr<AlsaAudioSink> open(const std::string& device, int rate, int channels,
                                             std::string& error);
  // Drops what the device has not played yet.
  ~AlsaAudioSink();
  AlsaAudioSink(const AlsaAudioSink&) = delete;
  AlsaAudioSink& operator=(const AlsaAudioSink&) = delete;

  // Writes whole frames, waiting for the device; false with `error` set when it fails.
  bool write(std::span<const int16_t> samples, std::string& error);
  // Waits until the device played what it was given.
  void drain();

 private:
  AlsaAudioSink(void* pcm, int channels) : pcm_(pcm), channels_(channels) {}
  void* pcm_;
  int channels_;
};

}  // namespace platform
