// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated receiver's state, counts and frame rate.
#include "sim/simulated_receiver.h"

#include <algorithm>

namespace pr2250::sim {

// Sorts each decoded input into one of three counts and works out the frame rate from a ring of
// arrival times. take() is where the state changes: malformed input is dealt with first, then the
// address, so only a matching frame replaces the setting and enters the ring. The two rate methods
// walk back from frames_, which is why frames must arrive in time order.
void SimulatedReceiver::take(const DecodedInput& input) {
  if (input.kind == DecodedInput::Kind::kMalformed) {
    ++malformed_;
    lastFault_ = describeFault(input.fault);
    return;
  }
  if (input.setting.address != address_) {
    ++otherAddressFrames_;
    return;
  }
  setting_ = input.setting;
  // The slot comes from the count before it is raised: the 1,025th frame has index 1,024 and
  // overwrites slot 0.
  recent_[static_cast<size_t>(frames_) % recent_.size()] = input.timeMs;
  ++frames_;
}

int SimulatedReceiver::framesPerSecond(int64_t nowMs) const {
  const int64_t kept = std::min<int64_t>(frames_, recent_.size());
  int count = 0;
  // Newest first; the times never go back, so the first one too old ends the count.
  for (int64_t i = frames_ - 1; i >= frames_ - kept; --i) {
    if (recent_[static_cast<size_t>(i) % recent_.size()] <= nowMs - 1000) break;
    ++count;
  }
  return count;
}

std::optional<int64_t> SimulatedReceiver::nextRateChangeMs(int64_t nowMs) const {
  const int count = framesPerSecond(nowMs);
  if (count == 0) return std::nullopt;
  // Index of the oldest frame still counted: with 100 frames and a count of 24 it is 76.
  const int64_t oldest = recent_[static_cast<size_t>(frames_ - count) % recent_.size()];
  return oldest + 1000;
}

std::string SimulatedReceiver::summary() const {
  std::string text = "receiver " + std::to_string(address_) + ": ";
  text += setting_ ? describeSetting(*setting_) : "no frame received";
  const auto count = [](int64_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
  };
  return text + "; " + count(frames_, "frame") + ", " + std::to_string(otherAddressFrames_) +
         " for other addresses, " + std::to_string(malformed_) + " malformed";
}

std::string describeSetting(const ReceiverSetting& s) {
  return frequencyText(s.frequencyHz) + " " + modeName(s.mode) + ", filter " +
         filterName(s.filter) + ", AGC " + agcName(s.agc) + ", BFO " + std::to_string(s.bfo);
}

}  // namespace pr2250::sim
