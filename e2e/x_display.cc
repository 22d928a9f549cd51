// SPDX-License-Identifier: GPL-3.0-or-later
// Xvfb started with -displayfd, and xdotool, each run bounded by timeout(1) so that a
// window that never comes cannot hang a test.
#include "e2e/x_display.h"

#include <sstream>

namespace e2e {

// Drives a private X server through child processes. start() must succeed first, because it sets
// the display name that xdotool() puts in each command's environment; window() or waitForWindow()
// then yields the window id that the moving, clicking and typing methods take.
std::optional<std::string> XDisplay::start(const std::string& folder) {
  const std::string numberFile = folder + "/display";
  // The shell is there to open descriptor 3 on the file, whose path arrives as $0; exec then puts
  // Xvfb in the shell's place, so server_ holds the server itself.
  server_.emplace(std::vector<std::string>{"sh", "-c",
                                           "exec Xvfb -displayfd 3 -screen 0 1600x1200x24 "
                                           "-nolisten tcp 3>\"$0\"",
                                           numberFile},
                  folder + "/xvfb.out");
  // The closing newline shows that the number is complete; without this check half a number could
  // be read.
  if (!eventually([&] { return fileText(numberFile).ends_with("\n"); }, std::chrono::seconds(30)))
    return "Xvfb did not start: " + fileText(folder + "/xvfb.out");
  const std::string number = fileText(numberFile);
  // Drops the newline: "99\n" gives ":99".
  name_ = ":" + number.substr(0, number.size() - 1);
  return std::nullopt;
}

std::optional<std::string> XDisplay::window(const std::string& pattern) const {
  const ProcessResult found = xdotool({"search", "--onlyvisible", "--name", pattern});
  if (found.status != 0 || found.output.empty()) return std::nullopt;
  // Several windows may match, one id a line; the first is taken.
  return found.output.substr(0, found.output.find('\n'));
}

std::optional<std::string> XDisplay::waitForWindow(const std::string& pattern,
                                                   std::chrono::milliseconds limit) const {
  std::optional<std::string> found;
  // The result can be ignored: after a timeout the last poll has left found empty.
  eventually([&] { return (found = window(pattern)).has_value(); }, limit);
  return found;
}

std::string XDisplay::windowNames() const {
  std::string names;
  // The pattern "." needs one character, so nameless windows are left out.
  std::istringstream ids(xdotool({"search", "--onlyvisible", "--name", "."}).output);
  for (std::string id; std::getline(ids, id);) names += xdotool({"getwindowname", id}).output;
  return names;
}

void XDisplay::uncover(const std::string& window, int x, int y) const {
  xdotool({"windowmove", "--sync", window, std::to_string(x), std::to_string(y)});
  xdotool({"windowraise", window});
}

void XDisplay::click(const std::string& window, int x, int y) const {
  xdotool({"mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click",
           "1"});
}

void XDisplay::typeText(const std::string& window, const std::string& text) const {
  // Focus comes first, since type without a window sends its keys to whichever has the focus.
  xdotool({"windowfocus", "--sync", window, "type", text});
}

void XDisplay::key(const std::string& window, const std::string& name) const {
  xdotool({"windowfocus", "--sync", window, "key", name});
}

ProcessResult XDisplay::xdotool(const std::vector<std::string>& arguments) const {
  // When the 20 seconds run out, timeout exits with 124, which window() treats as no match.
  std::vector<std::string> argv = {"timeout", "20", "env", "DISPLAY=" + name_, "xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProcess(argv);
}

}  // namespace e2e
