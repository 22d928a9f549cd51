// SPDX-License-Identifier: GPL-3.0-or-later
// tmux driven from the tests, each session on a server of its own.
#include "e2e/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/process.h"

namespace e2e {
namespace {

// Wraps s in single quotes for sh, so that spaces, `$` and the like reach the program untouched. A
// single quote cannot stand inside such quotes, so each one closes them, adds an escaped quote and
// opens them again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::string hexByte(int b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02x", b & 0xFF);
  return buf;
}

}  // namespace

// Cuts width cells out of a captured row, starting at the zero-based column. Each UTF-8 character
// counts as one cell, whatever its byte length: "a•b" with column 1 and width 3 gives "•b" and one
// blank.
std::string cellText(const std::string& row, int column, int width) {
  std::string text;
  int cell = 0;
  for (size_t i = 0; i < row.size() && cell < column + width;) {
    size_t length = 1;
    // Continuation bytes have the form 10xxxxxx; taking them along keeps a character whole.
    while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80)
      ++length;
    if (cell >= column) text += row.substr(i, length);
    i += length;
    ++cell;
  }
  // A captured row may end before the wanted cells, even before column itself. Counting on from
  // the last cell pads only the part inside the range.
  for (; cell < column + width; ++cell) {
    if (cell >= column) text += ' ';
  }
  return text;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command, const std::string& directory,
                         const PaneSetup& pane) {
  static std::atomic<int> counter{0};
  // The process id and the counter together give each session its own server, also when test
  // programs run side by side.
  socket_ = "pr2250rc-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // Kept outside the program's folder, which a test may make read-only.
  statusFile_ = (std::filesystem::temp_directory_path() / (socket_ + ".exit-status")).string();
  // A status left under the same name would make waitForExit() return before the program has
  // ended.
  std::remove(statusFile_.c_str());
  // LC_ALL and the other variables taken out here would override LANG, and with it the language
  // the test asked for.
  std::string line =
      "cd " + shellQuote(directory) +
      " && env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE TERM=" + shellQuote(pane.term) +
      " LANG=" + shellQuote(pane.lang);
  // The test's own state folder, which a tmux server started earlier would not pass on.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr) {
    line += " XDG_STATE_HOME=" + shellQuote(state);
  }
  // A test's own sound devices (ALSA's file plugin fed from a FIFO), likewise.
  if (const char* alsa = std::getenv("ALSA_CONFIG_PATH"); alsa != nullptr) {
    line += " ALSA_CONFIG_PATH=" + shellQuote(alsa);
  }
  for (const std::string& arg : command) line += " " + shellQuote(arg);
  // The shell records the program's exit status, then sleeps to keep the pane open, so that the
  // last screen can still be captured after the exit.
  line += "; echo $? > " + shellQuote(statusFile_) + "; sleep 600";
  run({"new-session", "-d", "-x", std::to_string(pane.width), "-y", std::to_string(pane.height),
       "sh", "-c", line});
  // Asked now because the destructor needs the path after the server is gone.
  socketPath_ = paneFormat("#{socket_path}");
}

// tmux leaves its socket behind when the server is killed.
TmuxSession::~TmuxSession() {
  run({"kill-server"});
  if (!socketPath_.empty()) std::remove(socketPath_.c_str());
  std::remove(statusFile_.c_str());
}

std::string TmuxSession::paneFormat(const std::string& format) const {
  const std::string value = run({"display", "-p", "-t", "0", format});
  return value.substr(0, value.find('\n'));
}

// The empty configuration file keeps the user's tmux settings out of the tests. Only the output is
// returned, not tmux's exit status.
std::string TmuxSession::run(std::vector<std::string> args) const {
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv).output;
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  run(args);
}

// With -l the text goes in letter by letter: "Enter" is typed as five letters here, but is a key
// in sendKeys().
void TmuxSession::typeText(const std::string& text) { run({"send-keys", "-t", "0", "-l", text}); }

void TmuxSession::click(int x, int y) {
  mouseReport(x, y, true);
  mouseReport(x, y, false);
}

void TmuxSession::press(int x, int y) { mouseReport(x, y, true); }

void TmuxSession::mouseReport(int x, int y, bool press) {
  // The classic report has no release of its own button: code 3 is "released".
  const bool classic = paneFormat("#{mouse_sgr_flag}") != "1";
  sendReport(press || !classic ? 0 : 3, x, y, press ? 'M' : 'm', classic);
}

// Only the sign of notch counts, and each call sends one report. Setting classic forces the old
// form even where the program asked for SGR reports.
void TmuxSession::wheel(int x, int y, int notch, bool classic) {
  classic = classic || paneFormat("#{mouse_sgr_flag}") != "1";
  sendReport(notch > 0 ? 64 : 65, x, y, 'M', classic);
}

// Takes zero-based cells; both forms count from one. For code 0 at x 3, y 24, SGR sends "0;4;25"
// and the end letter, while classic sends the bytes 32, 36 and 57 and ignores end. A classic
// coordinate must fit one byte, so x and y may reach 222 at most.
void TmuxSession::sendReport(int code, int x, int y, char end, bool classic) {
  std::string report;
  if (classic) {
    report = std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(33 + x) +
             static_cast<char>(33 + y);
  } else {
    report = "\x1b[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" +
             std::to_string(y + 1) + end;
  }
  std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
  for (unsigned char c : report) args.push_back(hexByte(c));
  run(args);
}

void TmuxSession::resize(int width, int height) {
  run({"resize-window", "-t", "0", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::vector<std::string> TmuxSession::screen() const {
  std::istringstream in(run({"capture-pane", "-p", "-t", "0"}));
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

std::vector<std::string> TmuxSession::styledScreen() const {
  std::istringstream in(run({"capture-pane", "-p", "-e", "-t", "0"}));
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

std::string TmuxSession::screenText() const { return run({"capture-pane", "-p", "-t", "0"}); }

// Unlike styledScreen(), -N keeps trailing blanks, so coloured cells at the end of a row are not
// lost.
std::vector<std::string> TmuxSession::colouredScreen() const {
  std::istringstream in(run({"capture-pane", "-p", "-e", "-N", "-t", "0"}));
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// With -J, lines the terminal wrapped are joined again, so a message wider than the pane can be
// searched for whole.
std::string TmuxSession::joinedText() const { return run({"capture-pane", "-p", "-J", "-t", "0"}); }

// Looks at least once, even with a zero deadline. The rows are separated by newlines, so text must
// lie within one row to be found.
bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  do {
    if (screenText().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// Text that has not appeared yet also counts as gone, so wait for it with waitFor() first.
bool TmuxSession::waitForGone(const std::string& text, std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  do {
    if (screenText().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  do {
    std::ifstream in(statusFile_);
    int status = 0;
    // The shell creates the file before echo fills it; reading an empty or absent file fails and
    // leads to another round.
    if (in >> status) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

// The pane's own process is the shell, so the program is its child; env replaces itself with it.
// Ask while the program runs, since afterwards the shell's child is sleep. Without a child the
// result is 0.
int TmuxSession::programPid() const {
  const ProcessResult children = runProcess({"pgrep", "-P", paneFormat("#{pane_pid}")});
  return std::atoi(children.output.c_str());
}

}  // namespace e2e
