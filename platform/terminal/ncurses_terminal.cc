// SPDX-License-Identifier: GPL-3.0-or-later
// ncursesw behind the toolkit's Screen and Input.
#include "platform/terminal/ncurses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/terminal/cp437.h"
#include "platform/terminal/ncurses_shared.h"
#include "platform/terminal/screen_signals.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_type.h"
#include "platform/toolkit/keys.h"

namespace platform {
namespace {

using ncurses_shared::kEscapeDelayMs;
using ncurses_shared::kFirstOwnKeyCode;
using ncurses_shared::simpleEvent;
using ncurses_shared::validString;
using toolkit::InputEvent;

constexpr const char* kMetaSendsEscapeOn = "\033[?1036h";
constexpr const char* kMetaSendsEscapeOff = "\033[?1036l";

// The one terminal curses holds for the process, found by the signal and exit hooks.
std::atomic<NcursesTerminal*> gOpenTerminal{nullptr};

void restoreOpenTerminal() {
  if (NcursesTerminal* terminal = gOpenTerminal.load()) terminal->restore();
}

// terminfo's RGB capability (a flag, or the bits per channel) says that colour numbers
// are RGB values, as in xterm-direct.
bool takesRgbColours() {
  char rgb[] = "RGB";
  if (tigetflag(rgb) > 0 || tigetnum(rgb) > 0) return true;
  return validString(tigetstr(rgb));
}

// curs_set(2) sends cvvis. On tmux and screen that is \E[34l, which asks for a
// brighter cursor but leaves hidden a cursor that civis hid with \E[?25l.
bool veryVisibleCursorShows() {
  const char* cvvis = tigetstr("cvvis");
  if (!validString(cvvis)) return false;
  const char* civis = tigetstr("civis");
  if (!validString(civis) || std::strstr(civis, "\033[?25l") == nullptr) return true;
  return std::strstr(cvvis, "\033[?") != nullptr && std::strstr(cvvis, "25h") != nullptr;
}

}  // namespace

std::unique_ptr<NcursesTerminal> NcursesTerminal::open(const TerminalOptions& options,
                                                       std::string& error) {
  if (gOpenTerminal.load() != nullptr) {
    error = "a terminal is already open";
    return nullptr;
  }
  std::unique_ptr<NcursesTerminal> terminal(new NcursesTerminal);
  if (!terminal->start(options, error)) return nullptr;
  gOpenTerminal.store(terminal.get());
  setTerminalRestorer(restoreOpenTerminal);
  return terminal;
}

bool NcursesTerminal::start(const TerminalOptions& options, std::string& error) {
  // Ours must be in place before newterm, which installs its own SIGINT and
  // SIGTERM handlers (ending the program unsaved) where it finds the defaults.
  if (options.catchSignals) {
    signals_ = TerminationSignals::install();
    if (!signals_) {
      error = std::string("cannot make the signal pipe: ") + std::strerror(errno);
      return false;
    }
  }
  // Before newterm too: curses leaves the SIGWINCH and SIGTSTP handlers it finds alone,
  // and swaps its own SIGTSTP handler out and back around every screen update otherwise.
  screenSignals_ = ScreenSignals::install();
  std::setlocale(LC_CTYPE, options.locale);
  asciiOnly_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0;

  inFd_ = fileno(options.in);
  outFd_ = fileno(options.out);
  const char* type = options.type != nullptr ? options.type : std::getenv("TERM");
  const std::string typeName = type != nullptr ? type : "(none)";
  restored_ = true;  // until curses runs there is nothing to restore
  if (!canPlaceTheCursor(options.type, outFd_)) {
    error = "terminal type " + typeName +
            " cannot place the cursor; a full-screen terminal is needed (TERM=xterm-256color, "
            "or tmux-256color inside tmux)";
    return false;
  }
  screen_ = newterm(options.type, options.out, options.in);
  if (screen_ == nullptr) {
    error = "cannot use terminal type " + typeName;
    return false;
  }
  restored_ = false;
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  // No update is cut short by a key typed meanwhile, so doupdate() need not poll the
  // keyboard, twice a screen update, to find out.
  typeahead(-1);
  set_escdelay(kEscapeDelayMs);
  blockCursorShows_ = veryVisibleCursorShows();
  curs_set(0);
  cursorMode_ = 0;
  leaveok(stdscr, TRUE);
  setUpColours();
  if (TerminalStrings strings = CellWriter::stringsOfTerminal();
      CellWriter::canShow(strings, depth_)) {
    writer_.emplace(std::move(strings), depth_, asciiOnly_);
  }
  setUpKeys();
  // Until the screen has been left once (endwin) and taken back, curses sends what it
  // has after every cursor move: left before anything is drawn, so that each screen
  // update goes out in one write. The first refresh then sends the start-up sequences
  // (keypad and mouse modes) before ours, which must come after them; the cursor keys'
  // mode is asked for again, which curses would do only when it reads a key.
  endwin();
  refresh();
  keypad(stdscr, TRUE);
  setUpMouse();
  if (std::strncmp(termname(), "xterm", 5) == 0) {
    writeRaw(kMetaSendsEscapeOn);
    metaSendsEscape_ = true;
  }
  return true;
}

void NcursesTerminal::setUpColours() {
  if (has_colors()) start_color();
  depth_ = colourDepthFor(has_colors(), COLORS, COLOR_PAIRS, takesRgbColours());
  if (depth_ == ColourDepth::kMonochrome) return;
  if (depth_ == ColourDepth::k8 || depth_ == ColourDepth::k16) {
    assume_default_colors(cursesColour(7), cursesColour(0));
  }
  for (int pair = 1; pair < pairCount(depth_); ++pair) {
    const PairColours colours = pairColours(pair, depth_);
    init_extended_pair(pair, colours.foreground, colours.background);
  }
}

void NcursesTerminal::setUpKeys() {
  for (const CapabilityBinding& cap : extendedKeyCapabilities()) {
    const char* sequence = tigetstr(cap.name);
    if (!validString(sequence)) continue;
    if (const int code = key_defined(sequence); code > 0) keys_.bind(code, cap.biosCode);
  }
  int nextCode = kFirstOwnKeyCode;
  for (const SequenceBinding& extra : extraKeySequences()) {
    const int code = key_defined(extra.sequence);
    if (code > 0) {
      keys_.bind(code, extra.biosCode);
    } else if (code == 0) {
      while (has_key(nextCode)) ++nextCode;
      if (define_key(extra.sequence, nextCode) == OK) keys_.bind(nextCode++, extra.biosCode);
    }
    // -1: a prefix of another key; leave ncurses' own binding alone.
  }
}

NcursesTerminal::~NcursesTerminal() {
  restore();
  if (screen_ != nullptr) delscreen(screen_);
  if (gOpenTerminal.load() == this) {
    setTerminalRestorer(nullptr);
    gOpenTerminal.store(nullptr);
  }
}

void NcursesTerminal::writeRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(outFd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing to restore there
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void NcursesTerminal::restore() {
  if (restored_.exchange(true)) return;
  endwin();
  restoreMouse();
  if (metaSendsEscape_) writeRaw(kMetaSendsEscapeOff);
}

void NcursesTerminal::suspend() {
  endwin();
  restoreMouse();
  if (metaSendsEscape_) writeRaw(kMetaSendsEscapeOff);
  screenSignals_->stopProcess();
  // Continued: curses takes the terminal back, and the screen is drawn whole, at the
  // size the terminal has now.
  refresh();
  keypad(stdscr, TRUE);
  setUpMouse();
  if (metaSendsEscape_) writeRaw(kMetaSendsEscapeOn);
  invalidate();
  pending_.push_back(simpleEvent(InputEvent::Kind::kResize));
}

toolkit::Point NcursesTerminal::size() const { return {getmaxx(stdscr), getmaxy(stdscr)}; }

void NcursesTerminal::writeCell(int x, int y, toolkit::Cell cell) {
  const CellStyle style = styleOf(cell.attr, depth_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.underline) attrs |= A_UNDERLINE;
  const wchar_t text[2] = {asciiOnly_ ? static_cast<wchar_t>(cp437ToAscii(cell.ch))
                                      : static_cast<wchar_t>(cp437ToUnicode(cell.ch)),
                           L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text, attrs, style.pair, nullptr);
  // The bottom-right cell reports ERR (the cursor cannot advance) but is drawn.
  mvwadd_wch(stdscr, y, x, &glyph);
}

void NcursesTerminal::present(const toolkit::ScreenBuffer& cells,
                              const toolkit::CursorState& cursor) {
  if (restored_) return;
  const toolkit::Point screenSize = size();
  const int width = std::min(cells.width(), screenSize.x);
  const int height = std::min(cells.height(), screenSize.y);
  const bool all =
      !shownValid_ || shown_.width() != cells.width() || shown_.height() != cells.height();
  if (all) shown_ = cells;
  // A screen drawn whole starts on a cleared terminal, as after a resize or Ctrl+L.
  if (writer_) writer_->begin(screenSize, all);
  for (int y = 0; y < height; ++y) {
    const toolkit::ScreenBuffer::Span span =
        all ? toolkit::ScreenBuffer::Span{0, width} : cells.damaged(y);
    for (int x = std::max(span.left, 0); x < std::min(span.right, width); ++x) {
      const toolkit::Cell cell = cells.at(x, y);
      toolkit::Cell& shown = shown_.cellAt(x, y);
      if (!all && shown == cell) continue;
      shown = cell;
      if (writer_) {
        writer_->put(x, y, cell);
      } else {
        writeCell(x, y, cell);
      }
    }
  }
  shownValid_ = true;
  if (writer_) {
    shapeCursor(cursor);
    std::optional<toolkit::Point> at;
    if (cursor.visible) {
      at = toolkit::Point{std::clamp(cursor.position.x, 0, screenSize.x - 1),
                          std::clamp(cursor.position.y, 0, screenSize.y - 1)};
    }
    writeRaw(writer_->finish(at));
    return;
  }
  placeCursor(cursor);
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesTerminal::shapeCursor(const toolkit::CursorState& cursor) {
  // Underline while inserting, block while overwriting, as on the PC, where the
  // terminal can show the block.
  const int mode = !cursor.visible ? 0 : (cursor.insertMode || !blockCursorShows_) ? 1 : 2;
  if (mode != cursorMode_) {
    curs_set(mode);
    cursorMode_ = mode;
  }
}

void NcursesTerminal::placeCursor(const toolkit::CursorState& cursor) {
  shapeCursor(cursor);
  leaveok(stdscr, cursor.visible ? FALSE : TRUE);
  if (!cursor.visible) return;
  const toolkit::Point screenSize = size();
  wmove(stdscr, std::clamp(cursor.position.y, 0, screenSize.y - 1),
        std::clamp(cursor.position.x, 0, screenSize.x - 1));
}

void NcursesTerminal::invalidate() {
  shownValid_ = false;
  if (!restored_) clearok(curscr, TRUE);
}

bool NcursesTerminal::pollListStale(bool open) const {
  if (!pollListValid_ || pollListOpen_ != open) return true;
  if (!open) return false;
  for (size_t i = 0; i < wakeSources_.size(); ++i) {
    if (wakeSources_[i]->pollFdsGeneration() != listGenerations_[i]) return true;
  }
  return false;
}

void NcursesTerminal::buildPollList(bool open) {
  pollList_.clear();
  listCounts_.clear();
  listGenerations_.clear();
  if (open) pollList_.push_back({inFd_, POLLIN, 0});
  if (signals_) pollList_.push_back({signals_->fd(), POLLIN, 0});
  if (open && screenSignals_) pollList_.push_back({screenSignals_->fd(), POLLIN, 0});
  if (open) {
    for (const WakeSource* source : wakeSources_) {
      const size_t before = pollList_.size();
      source->appendPollFds(pollList_);
      listCounts_.push_back(pollList_.size() - before);
      listGenerations_.push_back(source->pollFdsGeneration());
    }
  }
  pollListOpen_ = open;
  pollListValid_ = true;
}

bool NcursesTerminal::wait(std::optional<std::chrono::milliseconds> timeout) {
  if (!pending_.empty() || (ending_ && !terminated_)) return true;
  const bool open = !ending_ && !restored_;
  if (pollListStale(open)) buildPollList(open);
  const int ms = timeout ? static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                               timeout->count(), 0, std::numeric_limits<int>::max()))
                         : -1;
  const int ready = poll(pollList_.data(), pollList_.size(), ms);
  if (ready <= 0) return ready < 0 && errno == EINTR;
  const size_t signalFd = open ? 1 : 0;
  const size_t screenFd = signalFd + (signals_ ? 1 : 0);
  const size_t ownFds = screenFd + (open && screenSignals_ ? 1 : 0);
  if (open) {
    size_t next = ownFds;
    for (size_t i = 0; i < wakeSources_.size(); ++i) {
      wakeSources_[i]->pollResults(
          std::span<const pollfd>(pollList_).subspan(next, listCounts_[i]));
      next += listCounts_[i];
    }
  }
  if (signals_ && pollList_[signalFd].revents != 0) {
    signals_->drain();
    // The session is over once; a later signal changes nothing.
    if (open) signalled_ = true;
  }
  if (screenFd < ownFds && pollList_[screenFd].revents != 0) {
    screenSignals_->drain();
    if (!signalled_) serveScreenSignals();
  }
  // Only a wake source is ready: no input, its owner is served at the idle call.
  if (std::none_of(pollList_.begin(), pollList_.begin() + static_cast<std::ptrdiff_t>(ownFds),
                   [](const pollfd& p) { return p.revents != 0; })) {
    return false;
  }
  if (!open) return false;
  const short input = pollList_[0].revents;
  if ((input & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangup_ = true;
  if ((input & POLLIN) != 0) inputReady_ = true;
  return true;
}

bool NcursesTerminal::terminationRequested() {
  if (!ending_ && !restored_ && (signalled_ || (signals_ && signals_->takePending()) || hangup_)) {
    ending_ = true;
    pending_.clear();
  }
  return ending_;
}

bool NcursesTerminal::read(toolkit::InputEvent& out) {
  if (terminated_ || restored_) return false;
  if (terminationRequested()) {
    // Reading a terminal that has gone fails at once with EIO: stop here.
    terminated_ = true;
    out = simpleEvent(InputEvent::Kind::kTerminate);
    return true;
  }
  if (screenSignals_) serveScreenSignals();
  if (pending_.empty() && inputMaybe_ && !inputReady_) {
    pollfd p{inFd_, POLLIN, 0};
    inputReady_ = poll(&p, 1, 0) > 0;
  }
  inputMaybe_ = false;
  if (pending_.empty() && inputReady_) {
    inputReady_ = false;
    readPending();
  }
  if (pending_.empty()) return false;
  out = pending_.front();
  pending_.pop_front();
  return true;
}

// Takes what poll() found in one read, and when that ends in the middle of a key, what
// follows within the escape delay: a lone Esc is told from a sequence by that wait.
void NcursesTerminal::readPending() {
  if (!decoderReady_) setUpDecoder();
  if (!readSome()) return;
  std::vector<TerminalInput> decoded;
  for (;;) {
    decoded.clear();
    inBuffer_.erase(0, decoder_.decode(inBuffer_, false, decoded));
    for (const TerminalInput& in : decoded) deliver(in);
    if (inBuffer_.empty()) return;
    pollfd rest{inFd_, POLLIN, 0};
    if (poll(&rest, 1, kEscapeDelayMs) > 0 && readSome()) continue;
    decoded.clear();
    decoder_.decode(inBuffer_, true, decoded);
    inBuffer_.clear();
    for (const TerminalInput& in : decoded) deliver(in);
    return;
  }
}

bool NcursesTerminal::readSome() {
  char bytes[kReadBytes];
  ssize_t n;
  do {
    n = ::read(inFd_, bytes, sizeof bytes);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    inBuffer_.append(bytes, static_cast<size_t>(n));
    return true;
  }
  // The end of the input, or a terminal that went away (EIO): the session ends.
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) hangup_ = true;
  return false;
}

void NcursesTerminal::setUpDecoder() {
  decoderReady_ = true;
  const auto bindAll = [&](int code) {
    bool bound = false;
    for (int i = 0;; ++i) {
      char* sequence = keybound(code, i);
      if (sequence == nullptr) break;
      decoder_.bind(sequence, code);
      std::free(sequence);
      bound = true;
    }
    return bound;
  };
  // Every key curses knows, so that a key the PC lacks is dropped whole: the fixed
  // codes, the extended capabilities' (numbered on from KEY_MAX), and ours.
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
    if (code != KEY_MOUSE) bindAll(code);
  }
  for (int code = KEY_MAX + 1, unbound = 0; code < kFirstOwnKeyCode && unbound < 32; ++code) {
    unbound = bindAll(code) ? 0 : unbound + 1;
  }
  for (const int code : keys_.knownKeyCodes()) {
    if (code >= kFirstOwnKeyCode) bindAll(code);
  }
}

void NcursesTerminal::deliver(const TerminalInput& in) {
  if (in.kind == TerminalInput::Kind::kKey) {
    pushKey(in.key);
    return;
  }
  SgrMouseReport report = in.mouse;
  if (in.releaseOfAnyButton)
    report.button = (buttonsHeld_ & 1) != 0 ? 1 : (buttonsHeld_ & 2) != 0 ? 2 : 0;
  pushMouse(report);
}

void NcursesTerminal::serveScreenSignals() {
  if (screenSignals_->takeStop()) suspend();
  if (screenSignals_->takeResize()) resized();
}

void NcursesTerminal::resized() {
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) != 0 && ioctl(inFd_, TIOCGWINSZ, &size) != 0) return;
  if (size.ws_row == 0 || size.ws_col == 0) return;
  resizeterm(size.ws_row, size.ws_col);
  shownValid_ = false;
  pending_.push_back(simpleEvent(InputEvent::Kind::kResize));
}

void NcursesTerminal::pushKey(const TerminalKey& key) {
  const uint16_t code = keys_.translate(key);
  if (code == toolkit::kb::kNoKey) return;
  InputEvent event = simpleEvent(InputEvent::Kind::kKey);
  event.keyCode = code;
  pending_.push_back(event);
}

}  // namespace platform
