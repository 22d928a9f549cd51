// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA playback: open, write with recovery from an underrun, drain.
#include "platform/audio/alsa_audio_sink.h"

#include <alsa/asoundlib.h>

namespace platform {
namespace {

snd_pcm_t* pcmOf(void* pcm) { return static_cast<snd_pcm_t*>(pcm); }

// Half a second of the device's buffer: enough for a loaded machine, little to wait out.
constexpr unsigned kLatencyUs = 500'000;

}  // namespace

std::unique_ptr<AlsaAudioSink> AlsaAudioSink::open(const std::string& device, int rate,
                                                   int channels, std::string& error) {
  snd_pcm_t* pcm = nullptr;
  if (const int e = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0); e < 0) {
    error = snd_strerror(e);
    return nullptr;
  }
  if (const int e = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                       static_cast<unsigned>(channels), static_cast<unsigned>(rate),
                                       1, kLatencyUs);
      e < 0) {
    error = snd_strerror(e);
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaAudioSink>(new AlsaAudioSink(pcm, channels));
}

AlsaAudioSink::~AlsaAudioSink() {
  snd_pcm_drop(pcmOf(pcm_));
  snd_pcm_close(pcmOf(pcm_));
}

bool AlsaAudioSink::write(std::span<const int16_t> samples, std::string& error) {
  const int16_t* at = samples.data();
  snd_pcm_uframes_t left = samples.size() / static_cast<size_t>(channels_);
  while (left > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcmOf(pcm_), at, left);
    // An underrun (the machine was busy) or a suspend: carry on where it stopped.
    if (written < 0) written = snd_pcm_recover(pcmOf(pcm_), static_cast<int>(written), 1);
    if (written < 0) {
      error = snd_strerror(static_cast<int>(written));
      return false;
    }
    left -= static_cast<snd_pcm_uframes_t>(written);
    at += written * channels_;
  }
  return true;
}

void AlsaAudioSink::drain() { snd_pcm_drain(pcmOf(pcm_)); }

}  // namespace platform
