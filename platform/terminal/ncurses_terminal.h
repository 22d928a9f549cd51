// SPDX-License-Identifier: GPL-3.0-or-later
// The real terminal: shows the toolkit's CP437 cells through ncursesw and turns
// the terminal's keys, mouse reports, resizes and termination signals into the
// toolkit's input events.
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/wake_source.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/colour_map.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_translation.h"
#include "platform/terminal/screen_signals.h"
#include "platform/terminal/sgr_mouse.h"
#include "platform/terminal/termination_signals.h"
#include "platform/toolkit/input.h"
#include "platform/toolkit/screen.h"

struct screen;  // ncurses' SCREEN

namespace platform {

struct TerminalOptions {
  FILE* in = stdin;
  FILE* out = stdout;
  // The terminal type; nullptr takes $TERM.
  const char* type = nullptr;
  // The character locale (LC_CTYPE only, so number formatting stays "C");
  // "" takes it from the environment.
  const char* locale = "";
  // SIGTERM, SIGHUP and SIGINT become kTerminate events. Only one terminal in
  // the process may catch them.
  bool catchSignals = true;
};

class NcursesTerminal final : public toolkit::Screen, public toolkit::Input {
 public:
  // Starts curses on the terminal. Only one may be open at a time. On failure
  // returns nullptr and sets `error`; the terminal is then left as it was.
  [[nodiscard]] static std::unique_ptr<NcursesTerminal> open(const TerminalOptions& options,
                                                             std::string& error);
  // Restores the terminal and frees curses.
  ~NcursesTerminal() override;

  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  toolkit::Point size() const override;
  // Writes the damaged cells that differ from the last present() and moves the
  // cursor, in one write. Does nothing once restored.
  void present(const toolkit::ScreenBuffer& cells, const toolkit::CursorState& cursor) override;
  // The next present() repaints every cell, and the terminal is cleared first.
  void invalidate() override;

  // Blocks on the terminal and the signal pipe. Never spins: once the session
  // has ended (kTerminate delivered) it only waits out the timeout.
  // Wake sources added with addWakeSource() end the wait too, returning false when
  // only they are ready; each is handed what poll() found for its descriptors. The
  // poll list is built again only when a wake source's changes.
  bool wait(std::optional<std::chrono::milliseconds> timeout) override;
  // `source` must outlive the terminal or be removed by its owner's end of run.
  void addWakeSource(WakeSource* source) {
    wakeSources_.push_back(source);
    pollListValid_ = false;
  }
  // One translated event without blocking. kTerminate comes once, for a signal
  // or a terminal that went away, before any input still queued; after it
  // nothing more is read. The terminal is read only after wait() found it readable,
  // so an idle call costs no system call.
  bool read(toolkit::InputEvent& out) override;
  // Makes the next read() look at the terminal, for a caller that polls it itself.
  void expectInput() { inputMaybe_ = true; }
  // A signal that arrived, or a hang-up wait() saw; makes no system call.
  bool terminationRequested() override;

  // Ends curses and sends the exit sequences. Idempotent; also what
  // restoreTerminal() runs while this terminal is open.
  void restore();

  // True when the locale is not UTF-8 and cells are shown in plain ASCII.
  bool asciiOnly() const { return asciiOnly_; }
  ColourDepth colourDepth() const { return depth_; }

 private:
  NcursesTerminal() = default;

  bool start(const TerminalOptions& options, std::string& error);
  void setUpColours();
  void setUpMouse();
  // Turns off the mouse reports setUpMouse() asked for.
  void restoreMouse();
  void setUpKeys();
  // SIGTSTP: gives the terminal back, stops, and on continuing takes it again and asks
  // for the whole screen (a resize event).
  void suspend();
  void writeRaw(std::string_view bytes);
  // Through curses, for a terminal whose strings the cell writer cannot use.
  void writeCell(int x, int y, toolkit::Cell cell);
  void placeCursor(const toolkit::CursorState& cursor);
  // The cursor's shape (none, underline or block), when it changed.
  void shapeCursor(const toolkit::CursorState& cursor);
  // The terminal, the signal pipe, then each wake source's descriptors.
  void buildPollList(bool open);
  bool pollListStale(bool open) const;
  void readPending();
  // Appends what one read() gives to inBuffer_; false when it gave nothing.
  bool readSome();
  void setUpDecoder();
  void deliver(const TerminalInput& in);
  void pushMouse(const SgrMouseReport& report);
  // SIGWINCH: curses takes the terminal's new size, and a resize event follows.
  void resized();
  // What the screen signals asked for; makes no system call when none came.
  void serveScreenSignals();
  void pushKey(const TerminalKey& key);

  screen* screen_ = nullptr;
  int inFd_ = -1;
  std::vector<WakeSource*> wakeSources_;
  std::vector<pollfd> pollList_;
  bool pollListValid_ = false;
  bool pollListOpen_ = false;              // built with the terminal in it
  std::vector<size_t> listCounts_;         // descriptors of each wake source in the list
  std::vector<uint64_t> listGenerations_;  // of each wake source, when built
  bool inputReady_ = false;                // read() may find input: poll() said so
  bool inputMaybe_ = false;                // a caller that polls itself may have seen input
  int outFd_ = -1;
  std::unique_ptr<TerminationSignals> signals_;
  std::unique_ptr<ScreenSignals> screenSignals_;
  KeyTranslator keys_;
  KeyDecoder decoder_;
  bool decoderReady_ = false;  // set up at the first input, to keep it off the start-up
  std::string inBuffer_;       // read, not yet decoded: a key cut short
  static constexpr size_t kReadBytes = 256;
  ColourDepth depth_ = ColourDepth::kMonochrome;
  bool asciiOnly_ = false;
  bool metaSendsEscape_ = false;  // \E[?1036h was sent
  bool buttonMotion_ = false;     // \E[?1002h was sent
  bool sgrReports_ = false;       // \E[?1006h was sent
  std::atomic<bool> restored_{false};
  bool ending_ = false;      // a signal or a hang-up was seen
  bool signalled_ = false;   // wait() found the signal pipe readable
  bool terminated_ = false;  // kTerminate was delivered
  bool hangup_ = false;
  toolkit::ScreenBuffer shown_;  // what the terminal shows, when shownValid_
  bool shownValid_ = false;
  // Writes the cells itself where the terminal's strings allow, curses otherwise.
  std::optional<CellWriter> writer_;
  int cursorMode_ = -1;            // the last curs_set() value
  bool blockCursorShows_ = false;  // curs_set(2) shows a cursor
  uint8_t buttonsHeld_ = 0;
  std::deque<toolkit::InputEvent> pending_;
};

}  // namespace platform
