// SPDX-License-Identifier: GPL-3.0-or-later
// ScopedSetting: a process-wide setting given a value for as long as the object lives,
// the value it replaced put back after; the base of the installers tests use.
#pragma once

#include <utility>

namespace platform {

template <typename T>
class ScopedSetting {
 public:
  ScopedSetting(T& setting, T value)
      : setting_(setting), previous_(std::exchange(setting, std::move(value))) {}
  ~ScopedSetting() { setting_ = std::move(previous_); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  T& setting_;
  T previous_;
};

}  // namespace platform
