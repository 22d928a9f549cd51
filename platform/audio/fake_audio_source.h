// SPDX-License-Identifier: GPL-3.0-or-later
// An audio source a test fills: samples queued by the test come out at the next
// service(), and the device can be lost and brought back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"

namespace platform {

class FakeAudioSource : public AudioSource {
 public:
  explicit FakeAudioSource(int rate = 8000) : rate_(rate) {}

  int rate() const override { return rate_; }
  void service(std::vector<int16_t>& samples) override {
    if (capturing_) samples.insert(samples.end(), queued_.begin(), queued_.end());
    queued_.clear();
  }
  bool capturing() const override { return capturing_; }
  const std::string& lostReason() const override { return reason_; }
  std::optional<int64_t> dueMs() const override { return std::nullopt; }
  void appendPollFds(std::vector<pollfd>&) const override {}
  uint64_t pollFdsGeneration() const override { return 0; }
  void pollResults(std::span<const pollfd>) override {}

  void queue(const std::vector<int16_t>& samples) {
    queued_.insert(queued_.end(), samples.begin(), samples.end());
  }
  void lose(std::string reason) {
    capturing_ = false;
    reason_ = std::move(reason);
    queued_.clear();
  }
  void bringBack() {
    capturing_ = true;
    reason_.clear();
  }

 private:
  int rate_;
  bool capturing_ = true;
  std::string reason_;
  std::vector<int16_t> queued_;
};

}  // namespace platform
