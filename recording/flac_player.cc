// SPDX-License-Identifier: GPL-3.0-or-later
// The player's thread: a request at a time, the file in pieces of 50 ms.
#include "recording/flac_player.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/alsa_audio_sink.h"
#include "recording/sndfile_library.h"

namespace pr2250 {
namespace {

// Plays recordings on a thread of its own, one request at a time. play() and stop() only note the
// wish under mutex_, raise request_ and wake run(), which takes the latest path and calls
// playFile() with the lock released. playFile() compares request_ before each piece, so a newer
// call ends it. The outcome comes back through playing_ and failure_, read under the same mutex.
struct SndfileCloser {
  const SndfileLibrary* sndfile;
  void operator()(SNDFILE* file) const { sndfile->close(file); }
};

}  // namespace

FlacPlayer::FlacPlayer(std::string device)
    : device_(std::move(device)), thread_([this] { run(); }) {}

FlacPlayer::~FlacPlayer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // playFile() looks at request_ alone, not at stopping_; without this step the join would wait
    // for the file's end.
    ++request_;
  }
  wake_.notify_one();
  thread_.join();
}

void FlacPlayer::play(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    ++request_;
    path_ = path;
    // Said as playing at once, so that the window shows it before the thread takes it.
    playing_ = path;
    failure_.clear();
  }
  wake_.notify_one();
}

void FlacPlayer::stop() {
  {
    std::lock_guard lock(mutex_);
    ++request_;
    path_.clear();
    playing_.clear();
  }
  wake_.notify_one();
}

std::string FlacPlayer::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

std::string FlacPlayer::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

bool FlacPlayer::superseded(uint64_t request) const {
  std::lock_guard lock(mutex_);
  return request_ != request;
}

void FlacPlayer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || request_ != taken_; });
    if (stopping_) return;
    // Calls made while a file played collapse into the newest: with taken_ at 3 and request_ at 6,
    // requests 4 and 5 are never played.
    taken_ = request_;
    const uint64_t request = taken_;
    const std::string path = path_;
    if (path.empty()) continue;
    lock.unlock();
    std::string failure = playFile(path, request);
    lock.lock();
    // After a newer play() or stop(), playing_ and failure_ belong to that request, and this one's
    // result is dropped.
    if (request_ == request) {
      playing_.clear();
      failure_ = std::move(failure);
    }
  }
}

std::string FlacPlayer::playFile(const std::string& path, uint64_t request) {
  // Opened here, so that a missing file is said as the system says it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string error;
  const SndfileLibrary* sndfile = Sndfile(error);
  if (sndfile == nullptr) {
    ::close(fd);
    return error;
  }
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(sndfile->openFd(fd, SFM_READ, &info, SF_TRUE),
                                               SndfileCloser{sndfile});
  if (file == nullptr) return sndfile->strerror(nullptr);
  std::unique_ptr<platform::AlsaAudioSink> sink =
      platform::AlsaAudioSink::open(device_, info.samplerate, info.channels, error);
  if (sink == nullptr) return "'" + device_ + "': " + error;
  // Counted in frames, one sample per channel: 44100 Hz gives 2205 frames, so 4410 samples in
  // stereo. The floor of 1 keeps a rate below 20 from giving an empty piece.
  const sf_count_t frames = std::max(info.samplerate / 20, 1);
  std::vector<int16_t> piece(static_cast<size_t>(frames * info.channels));
  while (!superseded(request)) {
    const sf_count_t read = sndfile->readfShort(file.get(), piece.data(), frames);
    if (read <= 0) {
      sink->drain();
      return {};
    }
    if (!sink->write({piece.data(), static_cast<size_t>(read * info.channels)}, error))
      return error;
  }
  return {};
}

}  // namespace pr2250
