// SPDX-License-Identifier: GPL-3.0-or-later
// The latest samples of a stream, up to a fixed count: what was heard just before a
// recording began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pr2250 {

class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : samples_(capacity) {}

  // Keeps the newest samples, forgetting the oldest beyond the capacity.
  void push(std::span<const int16_t> in) {
    if (samples_.empty()) return;
    if (in.size() > samples_.size()) in = in.subspan(in.size() - samples_.size());
    for (int16_t s : in) {
      samples_[head_] = s;
      head_ = (head_ + 1) % samples_.size();
    }
    size_ = std::min(samples_.size(), size_ + in.size());
  }
  // Appends what it holds to `out`, oldest first.
  void copyTo(std::vector<int16_t>& out) const {
    const size_t start = (head_ + samples_.size() - size_) % samples_.size();
    for (size_t i = 0; i < size_; ++i) out.push_back(samples_[(start + i) % samples_.size()]);
  }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  size_t capacity() const { return samples_.size(); }

 private:
  std::vector<int16_t> samples_;
  size_t head_ = 0;  // where the next sample goes
  size_t size_ = 0;  // how many are held, at most the capacity
};

}  // namespace pr2250
