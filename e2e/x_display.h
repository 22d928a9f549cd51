// SPDX-License-Identifier: GPL-3.0-or-later
// An X server of the test's own (Xvfb) for a peer's desktop program, and xdotool to find
// its windows by name and press their buttons. There is no window manager: a window is
// raised and moved by the test itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/background_process.h"
#include "e2e/process.h"

namespace e2e {

class XDisplay {
 public:
  // Starts Xvfb on a display number it picks itself, its output in `folder`; why not, when
  // it did not start.
  std::optional<std::string> start(const std::string& folder);
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // The first window on the screen whose name matches the pattern.
  std::optional<std::string> window(const std::string& pattern) const;
  std::optional<std::string> waitForWindow(const std::string& pattern,
                                           std::chrono::milliseconds limit) const;
  // The names of the windows on the screen, one a line: what a failure shows.
  std::string windowNames() const;
  // Puts the window at x, y over every other.
  void uncover(const std::string& window, int x, int y) const;
  // A click of the left button at x, y in the window.
  void click(const std::string& window, int x, int y) const;
  // Keys typed into the window (xdotool's names: "Return", "ctrl+q").
  void typeText(const std::string& window, const std::string& text) const;
  void key(const std::string& window, const std::string& name) const;

 private:
  ProcessResult xdotool(const std::vector<std::string>& arguments) const;

  std::string name_;
  std::optional<BackgroundProcess> server_;
};

}  // namespace e2e
