// SPDX-License-Identifier: GPL-3.0-or-later
// The console running in a tmux pane of its own server: send keys and clicks,
// read the screen, wait for text, and learn the exit status.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The cells [column, column + width) of a captured row, counting one cell per UTF-8
// character; cells past the end of the row (capture drops trailing blanks) are blanks.
std::string cellText(const std::string& row, int column, int width);

// The pane a session runs its program in.
struct PaneSetup {
  int width = 80;
  int height = 25;
  std::string term = "tmux-256color";
  std::string lang = "C.UTF-8";
};

class TmuxSession {
 public:
  // Starts `command` (argv, no shell) in `directory` in a pane of its own server.
  TmuxSession(const std::vector<std::string>& command, const std::string& directory,
              const PaneSetup& pane = {});
  // Ends the server and removes its socket.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux's names ("Escape", "M-x", "F10", "KP+") or literal text.
  void sendKeys(const std::vector<std::string>& keys);
  void typeText(const std::string& text);
  // A left click on the cell (0-based column and row), in the pane's mouse mode.
  void click(int x, int y);
  // The left button pressed on the cell and held: no release follows.
  void press(int x, int y);
  // One notch of the wheel over the cell, up (+1) or down (-1): in the pane's mouse mode,
  // or as the classic report (\E[M) whatever the mode.
  void wheel(int x, int y, int notch, bool classic = false);
  // Gives the window a new size, as a user resizing the terminal does.
  void resize(int width, int height);

  // The pane's text, one string per row.
  std::vector<std::string> screen() const;
  std::string screenText() const;
  // The pane's rows with the SGR sequences that set their colours (capture-pane -e).
  std::vector<std::string> styledScreen() const;
  // The pane's text with lines the terminal wrapped joined again.
  std::string joinedText() const;
  // The pane's rows with the SGR sequences that set their colours (capture-pane -e -N).
  std::vector<std::string> colouredScreen() const;
  // Polls the screen until `text` appears; false when the deadline passes.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  bool waitForGone(const std::string& text,
                   std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Waits for the program to end and returns its exit status.
  std::optional<int> waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(15));
  // The process id of the program in the pane.
  int programPid() const;
  // A pane variable in tmux's format, e.g. "#{cursor_flag}".
  std::string paneFormat(const std::string& format) const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;
  std::string run(std::vector<std::string> args) const;
  void mouseReport(int x, int y, bool press);
  void sendReport(int code, int x, int y, char end, bool classic);

  std::string socket_;
  std::string socketPath_;
  std::string statusFile_;
};

}  // namespace e2e
