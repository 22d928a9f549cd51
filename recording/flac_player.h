// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings' player: a thread of its own reads the file through libsndfile and
// writes it to an ALSA device, a twentieth of a second at a time, so that a new play or a
// stop takes effect within that and the loop never waits for the device.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "recording/recording_player.h"

namespace pr2250 {

class FlacPlayer : public RecordingPlayer {
 public:
  // Plays on the ALSA PCM `device` ("default").
  explicit FlacPlayer(std::string device);
  // Stops what plays and ends the thread.
  ~FlacPlayer() override;
  FlacPlayer(const FlacPlayer&) = delete;
  FlacPlayer& operator=(const FlacPlayer&) = delete;

  void play(const std::string& path) override;
  void stop() override;
  std::string playing() const override;
  std::string failure() const override;

 private:
  void run();
  // Plays `path` until its end or until `request_` moves past `request`; the reason when
  // it failed.
  std::string playFile(const std::string& path, uint64_t request);
  bool superseded(uint64_t request) const;

  const std::string device_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t request_ = 0;  // counts play() and stop() calls
  uint64_t taken_ = 0;    // the thread's: the last request it took
  std::string path_;      // of the latest request; empty for a stop
  std::string playing_;
  std::string failure_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pr2250
