// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA capture: opening with the format the detection wants, the capture thread's
// paced reads, overrun recovery, loss and reopening, and the hand-over to the loop.
#include "platform/audio/alsa_audio_source.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

constexpr unsigned kPeriodUs = 100'000;
constexpr unsigned kBufferUs = 1'000'000;
// Real time's allowance runs a little ahead of the nominal rate, so that a sound card
// whose crystal is fast is never held back; a second's worth is the most it saves up.
constexpr double kAllowanceSpeed = 1.05;
constexpr double kAllowanceSeconds = 1.0;
constexpr int kQuietMs = 20;
constexpr int kPollMs = 100;
// Captured audio the loop has not taken yet is kept up to this many seconds.
constexpr int kKeptSeconds = 2;
// Interrupts a plugin's blocking call in the capture thread when the source closes.
const int kWakeSignal = SIGURG;

std::string alsaText(int error) { return snd_strerror(error); }

// ALSA's library prints its own complaints on standard error, which is the console's
// screen; what went wrong reaches the operator through the source's own words.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void ignoreWakeSignal(int) {}

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void signalFd(int fd) {
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace

// What the capture thread and the loop share; the thread may outlive the source when a
// plugin never returns, so both hold it.
struct AlsaAudioSource::Shared {
  std::string device;
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex:
  std::vector<int16_t> samples;  // captured, not taken yet
  bool attempted = false;        // the first opening succeeded or failed
  bool open = false;
  int rate = 0;
  uint64_t openings = 0;
  std::string reason;  // why the device is not open
  bool finished = false;
  // Written by the loop, read by the thread:
  std::atomic<bool> stopping{false};
  int wakeFd = -1;  // readable while the loop has something to take
  int stopFd = -1;  // readable once the thread is to end

  ~Shared() {
    if (wakeFd >= 0) close(wakeFd);
    if (stopFd >= 0) close(stopFd);
  }
};

namespace {

// The capture thread's device: everything that may block in a plugin happens here.
class Capture {
 public:
  explicit Capture(std::shared_ptr<AlsaAudioSource::Shared> shared) : shared_(std::move(shared)) {}
  ~Capture() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
  }

  void run() {
    while (!shared_->stopping) {
      if (pcm_ == nullptr) {
        std::string error;
        if (openDevice(error)) {
          publishOpened();
        } else {
          publishLost(error);
          waitForStop(AlsaAudioSource::kRetryMs);
        }
        continue;
      }
      refillAllowance(steadyMs());
      if (allowance_ < periodFrames()) {
        const double missing = periodFrames() - allowance_;
        waitForStop(static_cast<int64_t>(missing * 1000 / (rate_ * kAllowanceSpeed)) + 1);
        continue;
      }
      captureOnce();
    }
  }

 private:
  bool openDevice(std::string& error);
  void captureOnce();
  // Reads what the device and the real-time allowance have, handing each block over;
  // false when the device was lost.
  bool readAvailable(bool& any);
  bool recover(long error);
  void closeDevice(const std::string& reason) {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    publishLost(reason);
  }
  void refillAllowance(int64_t nowMs) {
    allowance_ += static_cast<double>(nowMs - allowanceAtMs_) * rate_ * kAllowanceSpeed / 1000;
    allowance_ = std::min(allowance_, rate_ * kAllowanceSeconds);
    allowanceAtMs_ = nowMs;
  }
  int periodFrames() const { return rate_ / 10; }
  void waitForStop(int64_t ms) {
    pollfd stop{shared_->stopFd, POLLIN, 0};
    poll(&stop, 1, static_cast<int>(std::max<int64_t>(ms, 1)));
  }

  void publishOpened() {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->attempted = true;
      shared_->open = true;
      shared_->rate = rate_;
      shared_->reason.clear();
      ++shared_->openings;
    }
    shared_->changed.notify_all();
    signalFd(shared_->wakeFd);
  }
  void publishLost(const std::string& reason) {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->attempted = true;
      shared_->open = false;
      shared_->reason = reason;
    }
    shared_->changed.notify_all();
    signalFd(shared_->wakeFd);
  }
  void publishSamples(const std::vector<int16_t>& samples) {
    {
      std::lock_guard lock(shared_->mutex);
      std::vector<int16_t>& kept = shared_->samples;
      kept.insert(kept.end(), samples.begin(), samples.end());
      const size_t most = static_cast<size_t>(rate_) * kKeptSeconds;
      if (kept.size() > most) {
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(most));
      }
    }
    signalFd(shared_->wakeFd);
  }

  std::shared_ptr<AlsaAudioSource::Shared> shared_;
  snd_pcm_t* pcm_ = nullptr;
  int rate_ = 0;
  unsigned channels_ = 1;
  std::vector<pollfd> fds_;      // the device's descriptors, then the stop descriptor
  std::vector<int16_t> frames_;  // one read's interleaved frames
  double allowance_ = 0;         // frames that real time allows to be read now
  int64_t allowanceAtMs_ = 0;
};

bool Capture::openDevice(std::string& error) {
  snd_pcm_t* pcm = nullptr;
  int e = snd_pcm_open(&pcm, shared_->device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (e < 0) {
    error = alsaText(e);
    return false;
  }
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = AlsaAudioSource::kMaxRate;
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
    rate = AlsaAudioSource::kMinRate;
    e = snd_pcm_hw_params_set_rate_min(pcm, hw, &rate, nullptr);
    rate = AlsaAudioSource::kMaxRate;
    if (e >= 0) e = snd_pcm_hw_params_set_rate_max(pcm, hw, &rate, nullptr);
    rate = AlsaAudioSource::kMaxRate;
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
  const int count = std::max(snd_pcm_poll_descriptors_count(pcm), 0);
  fds_.assign(static_cast<size_t>(count), pollfd{});
  if (count > 0) snd_pcm_poll_descriptors(pcm, fds_.data(), static_cast<unsigned>(count));
  fds_.push_back({shared_->stopFd, POLLIN, 0});
  frames_.assign(static_cast<size_t>(rate_ / 10) * channels_, 0);
  allowance_ = rate_ * kAllowanceSeconds / 2;
  allowanceAtMs_ = steadyMs();
  return true;
}

void Capture::captureOnce() {
  for (pollfd& p : fds_) p.revents = 0;
  if (poll(fds_.data(), fds_.size(), kPollMs) < 0 && errno != EINTR) return;
  if (fds_.back().revents != 0) return;  // stopping
  // Some plugins' descriptors only say what they mean once translated; a translation
  // may also clear a wake-up the plugin made itself.
  const unsigned deviceFds = static_cast<unsigned>(fds_.size() - 1);
  bool ready = std::any_of(fds_.begin(), fds_.end() - 1, [](const pollfd& p) { return p.revents; });
  if (ready && deviceFds > 0) {
    unsigned short revents = 0;
    snd_pcm_poll_descriptors_revents(pcm_, fds_.data(), deviceFds, &revents);
  }
  bool any = false;
  if (!readAvailable(any)) return;
  // Polled as ready and yet nothing to read: rest a little instead of spinning.
  if (ready && !any) waitForStop(kQuietMs);
}

bool Capture::readAvailable(bool& any) {
  std::vector<int16_t> samples;
  for (int round = 0; round < 16 && !shared_->stopping; ++round) {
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
    // Each block goes to the loop at once: the next read may block in the plugin.
    publishSamples(samples);
    samples.clear();
    any = true;
    if (got < want) return true;
  }
  return true;
}

bool Capture::recover(long error) {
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

void captureThread(std::shared_ptr<AlsaAudioSource::Shared> shared) {
  // Signals for the process are the loop's; this thread takes only its wake-up.
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, kWakeSignal);
  pthread_sigmask(SIG_SETMASK, &all, nullptr);
  {
    Capture capture(shared);
    capture.run();
  }
  {
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
  }
  shared->changed.notify_all();
}

// A handler without SA_RESTART, so that the wake-up ends a plugin's blocking call.
void installWakeSignal() {
  // Once per process: a signal's action belongs to the process.
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = ignoreWakeSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kWakeSignal, &action, nullptr);
  });
}

}  // namespace

AlsaAudioSource::AlsaAudioSource(std::string device, const Clock& clock)
    : device_(std::move(device)), clock_(clock), shared_(std::make_shared<Shared>()) {}

std::unique_ptr<AlsaAudioSource> AlsaAudioSource::open(const std::string& device,
                                                       const Clock& clock, std::string& error) {
  snd_lib_error_set_handler(quietAlsa);
  installWakeSignal();
  std::unique_ptr<AlsaAudioSource> source(new AlsaAudioSource(device, clock));
  Shared& shared = *source->shared_;
  shared.device = device;
  shared.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  shared.stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (shared.wakeFd < 0 || shared.stopFd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  source->thread_ = std::thread(captureThread, source->shared_);
  {
    std::unique_lock lock(shared.mutex);
    shared.changed.wait_for(lock, std::chrono::milliseconds(kOpenWaitMs),
                            [&] { return shared.attempted; });
    if (shared.attempted && !shared.open) {
      error = shared.reason;
      lock.unlock();
      return nullptr;
    }
    if (shared.open) {
      source->rate_ = shared.rate;
      source->openingsSeen_ = shared.openings;
      source->capturing_ = true;
    } else {
      source->lostReason_ = "the device does not answer";
    }
  }
  source->lastSamplesMs_ = clock.monotonicMs();
  return source;
}

AlsaAudioSource::~AlsaAudioSource() {
  if (!thread_.joinable()) return;
  shared_->stopping = true;
  signalFd(shared_->stopFd);
  // A plugin blocked in a read or an open is woken by the signal; one that does not
  // wake is left behind rather than holding the program's end.
  std::unique_lock lock(shared_->mutex);
  for (int tries = 0; tries < 20 && !shared_->finished; ++tries) {
    pthread_kill(thread_.native_handle(), kWakeSignal);
    shared_->changed.wait_for(lock, std::chrono::milliseconds(50),
                              [&] { return shared_->finished; });
  }
  const bool finished = shared_->finished;
  lock.unlock();
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void AlsaAudioSource::appendPollFds(std::vector<pollfd>& fds) const {
  fds.push_back({shared_->wakeFd, POLLIN, 0});
}

void AlsaAudioSource::service(std::vector<int16_t>& samples) {
  uint64_t count = 0;
  while (read(shared_->wakeFd, &count, sizeof count) > 0) {
  }
  const int64_t now = clock_.monotonicMs();
  const size_t before = samples.size();
  bool open = false;
  {
    std::lock_guard lock(shared_->mutex);
    open = shared_->open;
    if (open && shared_->openings != openingsSeen_) {
      // Opened again, perhaps at another rate: silence is counted from now.
      openingsSeen_ = shared_->openings;
      rate_ = shared_->rate;
      lastSamplesMs_ = now;
    }
    if (open) samples.insert(samples.end(), shared_->samples.begin(), shared_->samples.end());
    shared_->samples.clear();
    if (!open && !shared_->reason.empty()) lostReason_ = shared_->reason;
  }
  if (samples.size() > before) lastSamplesMs_ = now;
  const bool silent = now - lastSamplesMs_ >= kSilenceLostMs;
  capturing_ = open && !silent;
  if (capturing_) {
    lostReason_.clear();
  } else if (open) {
    lostReason_ = "no sound for 2 s";
  }
}

std::optional<int64_t> AlsaAudioSource::dueMs() const {
  // While capturing, the moment silence would make the device lost; else the thread
  // wakes the loop when something changes.
  if (capturing_) return lastSamplesMs_ + kSilenceLostMs;
  return std::nullopt;
}

}  // namespace platform
