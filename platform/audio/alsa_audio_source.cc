// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA capture: opening with the format the detection wants, the non-blocking reads,
// overrun recovery, loss and reopening.
#include "platform/audio/alsa_audio_source.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

constexpr unsigned kPeriodUs = 100'000;
constexpr unsigned kBufferUs = 1'000'000;
// Real time's allowance runs a little ahead of the nominal rate, so that a sound card
// whose crystal is fast is never held back; a second's worth is the most it saves up.
constexpr double kAllowanceSpeed = 1.05;
constexpr double kAllowanceSeconds = 1.0;
constexpr int64_t kQuietMs = 20;

std::string alsaText(int error) { return snd_strerror(error); }

// ALSA's library prints its own complaints on standard error, which is the console's
// screen; what went wrong reaches the operator through the source's own words.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaAudioSource::AlsaAudioSource(std::string device, const Clock& clock)
    : device_(std::move(device)), clock_(clock) {}

AlsaAudioSource::~AlsaAudioSource() { closeDevice(""); }

std::unique_ptr<AlsaAudioSource> AlsaAudioSource::open(const std::string& device,
                                                       const Clock& clock, std::string& error) {
  std::unique_ptr<AlsaAudioSource> source(new AlsaAudioSource(device, clock));
  if (!source->openDevice(error)) return nullptr;
  return source;
}

bool AlsaAudioSource::openDevice(std::string& error) {
  snd_lib_error_set_handler(quietAlsa);
  snd_pcm_t* pcm = nullptr;
  int e = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (e < 0) {
    error = alsaText(e);
    return false;
  }
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = kMaxRate;
  unsigned channels = 1;
  unsigned periodUs = kPeriodUs;
  unsigned bufferUs = kBufferUs;
  snd_pcm_uframes_t period = 0;
  const char* step = "takes no capture settings";
  if ((e = snd_pcm_hw_params_any(pcm, hw)) >= 0) {
    step = "takes no interleaved reads";
    e = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  }
  if (e >= 0) {
    step = "gives no 16-bit samples";
    e = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16);
  }
  if (e >= 0) {
    step = "gives no channel count";
    e = snd_pcm_hw_params_set_channels_near(pcm, hw, &channels);
  }
  if (e >= 0) {
    step = "gives no rate from 8 to 48 kHz";
    rate = kMinRate;
    e = snd_pcm_hw_params_set_rate_min(pcm, hw, &rate, nullptr);
    rate = kMaxRate;
    if (e >= 0) e = snd_pcm_hw_params_set_rate_max(pcm, hw, &rate, nullptr);
    rate = kMaxRate;
    if (e >= 0) e = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr);
  }
  if (e >= 0) {
    // A device that cannot have these times keeps its own; only the rate matters.
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr);
    step = "refuses the capture settings";
    e = snd_pcm_hw_params(pcm, hw);
  }
  if (e >= 0) {
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    step = "refuses the wake-up settings";
    e = snd_pcm_sw_params_current(pcm, sw);
    if (e >= 0)
      e = snd_pcm_sw_params_set_avail_min(pcm, sw, std::max<snd_pcm_uframes_t>(period, 1));
    if (e >= 0) e = snd_pcm_sw_params(pcm, sw);
  }
  if (e >= 0) {
    step = "does not start";
    e = snd_pcm_prepare(pcm);
    if (e >= 0) e = snd_pcm_start(pcm);
  }
  if (e < 0) {
    error = std::string(step) + " (" + alsaText(e) + ")";
    snd_pcm_close(pcm);
    return false;
  }
  pcm_ = pcm;
  rate_ = static_cast<int>(rate);
  channels_ = channels;
  const int count = snd_pcm_poll_descriptors_count(pcm);
  fds_.assign(static_cast<size_t>(std::max(count, 0)), pollfd{});
  if (count > 0) snd_pcm_poll_descriptors(pcm, fds_.data(), static_cast<unsigned>(count));
  frames_.assign(static_cast<size_t>(rate_ / 10) * channels_, 0);
  allowance_ = rate_ * kAllowanceSeconds / 2;
  allowanceAtMs_ = clock_.monotonicMs();
  quietUntilMs_ = 0;
  lostReason_.clear();
  found_.clear();
  ++generation_;
  updatePolled(allowanceAtMs_);
  return true;
}

void AlsaAudioSource::closeDevice(const std::string& reason) {
  if (pcm_ != nullptr) snd_pcm_close(pcm_);
  pcm_ = nullptr;
  fds_.clear();
  found_.clear();
  lostReason_ = reason;
  retryAtMs_ = clock_.monotonicMs() + kRetryMs;
  polled_ = false;
  ++generation_;
}

void AlsaAudioSource::updatePolled(int64_t nowMs) {
  const bool polled = pcm_ != nullptr && allowance_ >= periodFrames() && nowMs >= quietUntilMs_;
  if (polled == polled_) return;
  polled_ = polled;
  ++generation_;
}

void AlsaAudioSource::appendPollFds(std::vector<pollfd>& fds) const {
  if (polled_) fds.insert(fds.end(), fds_.begin(), fds_.end());
}

void AlsaAudioSource::pollResults(std::span<const pollfd> fds) {
  if (fds.size() == fds_.size()) found_.assign(fds.begin(), fds.end());
}

std::optional<int64_t> AlsaAudioSource::dueMs() const {
  if (pcm_ == nullptr) return retryAtMs_;
  if (clock_.monotonicMs() < quietUntilMs_) return quietUntilMs_;
  if (polled_) return std::nullopt;
  const double missing = periodFrames() - allowance_;
  return allowanceAtMs_ + static_cast<int64_t>(missing * 1000 / (rate_ * kAllowanceSpeed)) + 1;
}

void AlsaAudioSource::refillAllowance(int64_t nowMs) {
  allowance_ += static_cast<double>(nowMs - allowanceAtMs_) * rate_ * kAllowanceSpeed / 1000;
  allowance_ = std::min(allowance_, rate_ * kAllowanceSeconds);
  allowanceAtMs_ = nowMs;
}

void AlsaAudioSource::service(std::vector<int16_t>& samples) {
  const int64_t now = clock_.monotonicMs();
  if (pcm_ == nullptr) {
    if (now < retryAtMs_) return;
    std::string error;
    if (!openDevice(error)) {
      retryAtMs_ = now + kRetryMs;
      return;
    }
  }
  refillAllowance(now);
  // Some plugins' descriptors only say what they mean once translated; a translation
  // may also clear a wake-up the plugin made itself.
  bool ready = false;
  if (!found_.empty()) {
    unsigned short revents = 0;
    snd_pcm_poll_descriptors_revents(pcm_, found_.data(), static_cast<unsigned>(found_.size()),
                                     &revents);
    ready = std::any_of(found_.begin(), found_.end(), [](const pollfd& p) { return p.revents; });
    found_.clear();
  }
  const size_t before = samples.size();
  if (!readAvailable(samples)) return;
  // Polled as ready and yet nothing to read: rest a block instead of spinning.
  if (ready && samples.size() == before && allowance_ >= periodFrames()) {
    quietUntilMs_ = now + kQuietMs;
  }
  updatePolled(now);
}

bool AlsaAudioSource::readAvailable(std::vector<int16_t>& samples) {
  for (int round = 0; round < 16; ++round) {
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      if (recover(avail)) continue;
      return false;
    }
    const auto capacity = static_cast<snd_pcm_sframes_t>(frames_.size() / channels_);
    const snd_pcm_sframes_t want =
        std::min({avail, capacity, static_cast<snd_pcm_sframes_t>(allowance_)});
    if (want <= 0) return true;
    const snd_pcm_sframes_t got =
        snd_pcm_readi(pcm_, frames_.data(), static_cast<snd_pcm_uframes_t>(want));
    if (got == -EAGAIN) return true;
    if (got < 0) {
      if (recover(got)) continue;
      return false;
    }
    allowance_ -= static_cast<double>(got);
    for (snd_pcm_sframes_t f = 0; f < got; ++f) {
      int sum = 0;
      for (unsigned c = 0; c < channels_; ++c)
        sum += frames_[static_cast<size_t>(f) * channels_ + c];
      samples.push_back(static_cast<int16_t>(sum / static_cast<int>(channels_)));
    }
    if (got < want) return true;
  }
  return true;
}

bool AlsaAudioSource::recover(long error) {
  if (error == -EPIPE || error == -ESTRPIPE) {
    if (snd_pcm_recover(pcm_, static_cast<int>(error), 1) >= 0) {
      // A capture starts only when asked; one already running says so and goes on.
      snd_pcm_start(pcm_);
      return true;
    }
  }
  closeDevice(alsaText(static_cast<int>(error)));
  return false;
}

}  // namespace platform
