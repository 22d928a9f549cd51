// SPDX-License-Identifier: GPL-3.0-or-later
// The latest samples of a stream, up to a fixed count: what was heard just before a
// recording began.
#pragma once

#include <algorithm>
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
    // At most two runs: to the end of the buffer, then from its start.
    const size_t first = std::min(in.size(), samples_.size() - head_);
    std::copy_n(in.begin(), first, samples_.begin() + std::ptrdiff_t(head_));
    std::copy(in.begin() + std::ptrdiff_t(first), in.end(), samples_.begin());
    head_ = (head_ + in.size()) % samples_.size();
    size_ = std::min(samples_.size(), size_ + in.size());
  }
  // Appends what it holds to `out`, oldest first.
  void copyTo(std::vector<int16_t>& out) const {
    if (size_ == 0) return;
    const size_t start = (head_ + samples_.size() - size_) % samples_.size();
    const size_t first = std::min(size_, samples_.size() - start);
    const auto from = samples_.begin() + std::ptrdiff_t(start);
    out.insert(out.end(), from, from + std::ptrdiff_t(first));
    out.insert(out.end(), samples_.begin(), samples_.begin() + std::ptrdiff_t(size_ - first));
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
