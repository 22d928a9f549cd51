// SPDX-License-Identifier: GPL-3.0-or-later
// The HEARD window's lines, keys, finding, playing and removing.
#include "heard_window/heard_window.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "database/record_search.h"
#include "database_window/find_field.h"
#include "panel/format_frequency.h"
#include "platform/system/translation.h"
#include "platform/terminal/cp437.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/message_box.h"
#include "recording/recording_name.h"

namespace pr2250 {
namespace {

using toolkit::Event;
using toolkit::Rect;

// The columns of a line: start, length, frequency, mode, level, the recording's mark.
constexpr int kStartWidth = 19;
// These widths serve both heardLine() and heardHeading(), which keeps the headings over their
// columns.
constexpr int kLengthWidth = 8;
constexpr int kModeWidth = 12;
constexpr int kLevelWidth = 6;
// CP437's quavers.
constexpr char kRecordedMark = '\x0E';

// Puts `value` where `placeholder` stands in a translated text.
void fillIn(std::string& text, std::string_view placeholder, const std::string& value) {
  // The first placeholder alone is replaced; a text without one stays as it is.
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

// Cuts a longer text as well as filling a shorter one. Widths count bytes, so the text must have
// one byte to a character, as CP437 has.
std::string padded(std::string text, int width) {
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

// A text that is too long stays whole and pushes the rest of the line to the right.
std::string rightAligned(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// "2027-01-04 03:15:02".
std::string startText(int64_t utcMs) {
  std::string iso = isoUtc(utcMs);
  // The date takes ten characters, so index 10 is the separator; the cut at 19 drops what follows
  // the seconds.
  iso[10] = ' ';
  return iso.substr(0, kStartWidth);
}

// "1:23" under an hour, "1:02:03" from one on.
std::string lengthText(int64_t ms) {
  // A negative length counts as 0 and parts of a second are dropped. 3,723,000 ms is 3723 s: 3723
  // / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3 give "1:02:03".
  const int64_t s = std::max<int64_t>(ms, 0) / 1000;
  char text[32];
  if (s < 3600) {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  }
  return text;
}

// Whole decibels: -42.6 gives "-43 dB", which just fills the level's six columns.
std::string levelText(double db) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f dB", db);
  return text;
}

// Keeps a comment of several lines from breaking the list's one line; without a line break the
// whole text is returned.
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// A negative width means no limit.
std::string cutAt(std::string line, int width) {
  if (width >= 0 && static_cast<int>(line.size()) > width) line.resize(static_cast<size_t>(width));
  return line;
}

std::string keysText() {
  return platform::screenText("Enter tune  P play  Space stop  Del delete  Ctrl+F find  Esc close");
}

}  // namespace

// Mode and comment are turned into CP437 before anything is measured, since the widths count
// bytes.
std::string heardLine(const HeardRow& row, int width) {
  const std::string comment = platform::cp437FromUtf8(firstLine(row.comment));
  std::string line = startText(row.startUtcMs) +
                     rightAligned(lengthText(row.endUtcMs - row.startUtcMs), kLengthWidth) + "  " +
                     FormatFrequency(row.frequencyHz) + "  " +
                     padded(platform::cp437FromUtf8(row.mode), kModeWidth) +
                     rightAligned(levelText(row.peakDb), kLevelWidth) + " " +
                     (row.recording && !row.recordingRemoved ? kRecordedMark : ' ') + " ";
  // A comment cut short says so, as in the database list.
  const int commentAt = static_cast<int>(line.size());
  line += comment;
  // The dots are used only when at least one character of the comment stays before them. If the
  // comment starts at 62 and the width is 80, a line of 90 keeps 78 characters and gets the dots;
  // at a width of 64 or less it is simply cut.
  if (width >= 0 && static_cast<int>(line.size()) > width && commentAt + 2 < width)
    return line.substr(0, static_cast<size_t>(width - 2)) + "..";
  return cutAt(std::move(line), width);
}

// The three spaces after the level stand over the recording's mark and the blank on either side of
// it in heardLine().
std::string heardHeading(int width) {
  std::string line = padded(platform::screenText("Start (UTC)"), kStartWidth) +
                     rightAligned(platform::screenText("Length"), kLengthWidth) + "  " +
                     rightAligned(platform::screenText("Frequency"), 10) + "  " +
                     padded(platform::screenText("Transmission"), kModeWidth) +
                     rightAligned(platform::screenText("Level"), kLevelWidth) + "   " +
                     platform::screenText("Comment");
  return cutAt(" " + line, width);
}

std::string heardDeleteQuestion(const HeardRow& row) {
  std::string frequency = FormatFrequency(row.frequencyHz);
  // The blanks that align the frequency in the list would leave a gap in the sentence.
  frequency.erase(0, frequency.find_first_not_of(' '));
  const std::string shown =
      startText(row.startUtcMs) + " " + frequency + " " + platform::cp437FromUtf8(row.mode);
  std::string question = row.recording
                             // Translators: {hold} is the hold's UTC start, frequency and mode.
                             ? platform::screenText("Delete the hold {hold} and its recording?")
                             // Translators: {hold} is the hold's UTC start, frequency and mode.
                             : platform::screenText("Delete the hold {hold}?");
  fillIn(question, "{hold}", shown);
  return "\x03" + question;
}

HeardList::HeardList(const Rect& bounds, toolkit::ScrollBar* vScrollBar, HeardPages& pages)
    : ListViewer(bounds, 1, vScrollBar), pages_(pages) {
  setRange(pages_.count());
}

// A row that cannot be read shows as an empty line. Drawing may read a page here, when the line's
// place is in neither kept page.
std::string HeardList::getText(int item, int maxChars) {
  const HeardRow* row = pages_.rowAt(item);
  if (row == nullptr) return {};
  // The list shows one character less than its width.
  return heardLine(*row, std::min(maxChars, size().x - 1));
}

// The pointer leads into the kept pages, so copy the row before anything that may read or drop
// pages.
const HeardRow* HeardList::focusedRow() { return pages_.rowAt(focused); }

// The pages take the log from services_, since the parameter has been moved from by then;
// services_ must therefore be declared before pages_.
HeardWindow::HeardWindow(const Rect& bounds, HeardWindowServices services)
    : Dialog(bounds, "HEARD"), services_(std::move(services)), pages_(services_.log) {
  flags = toolkit::wfClose;
  const toolkit::Point size = bounds.size();
  // The list takes its range from the pages when it is made, so the rows are counted first.
  pages_.refresh();
  auto* bar = insert(std::make_unique<toolkit::ScrollBar>(Rect{1, 1, 1, 1}));
  heading_ = insert(
      std::make_unique<toolkit::StaticText>(Rect{1, 1, size.x - 1, 2}, heardHeading(size.x - 2)));
  list = insert(std::make_unique<HeardList>(Rect{1, 2, size.x - 1, size.y - 2}, bar, pages_));
  footer = insert(
      std::make_unique<toolkit::StaticText>(Rect{2, size.y - 2, size.x - 1, size.y - 1}, ""));
  list->select();
  // The window opens without a log too: the list is empty and the footer says why.
  if (services_.log == nullptr) {
    // Translators: {reason} says why, e.g. "no log yet" or "another program's database".
    std::string text = platform::screenText("No heard log: {reason}");
    fillIn(text, "{reason}", services_.offReason);
    say(text);
  } else {
    say(pages_.error().empty() ? keysText() : pages_.error());
  }
}

void HeardWindow::changeBounds(const Rect& bounds) {
  Dialog::changeBounds(bounds);
  const toolkit::Point size = bounds.size();
  heading_->changeBounds({1, 1, size.x - 1, 2});
  heading_->setText(heardHeading(size.x - 2));
  list->changeBounds({1, 2, size.x - 1, size.y - 2});
  footer->changeBounds({2, size.y - 2, size.x - 1, size.y - 1});
}

void HeardWindow::say(std::string text) { footer->setText(std::move(text)); }

// The window's own keys are taken before the dialog sees them, and cleared so that they do not act
// twice. A selection the list reports is looked for after the dialog has handled the event.
void HeardWindow::handleEvent(Event& event) {
  if (event.what == toolkit::evKeyDown) {
    const uint16_t key = event.keyDown.keyCode;
    const uint8_t ch = event.keyDown.charCode();
    bool handled = true;
    if (key == toolkit::kb::kEnter) {
      tuneFocused();
    } else if (ch == 'p' || ch == 'P') {
      playFocused();
    } else if (ch == ' ') {
      if (services_.player != nullptr) services_.player->stop();
      // Shows the stop at once instead of at the next refresh.
      showPlayer();
    } else if (key == toolkit::kb::kDel) {
      removeFocused();
    } else if (key == toolkit::kb::kCtrlF) {
      openFind();
    } else if (key == toolkit::kb::kF3) {
      // F3 repeats the last search; before the first one there is nothing to repeat, so it asks.
      if (lastQuery_.empty()) {
        openFind();
      } else {
        findNext(lastQuery_);
      }
    } else {
      handled = false;
    }
    if (handled) clearEvent(event);
  }
  Dialog::handleEvent(event);
  if (event.what == toolkit::evBroadcast && event.message.command == toolkit::cmListItemSelected &&
      event.message.infoPtr == static_cast<toolkit::ListViewer*>(list)) {
    clearEvent(event);
    tuneFocused();
  }
}

void HeardWindow::refresh(int64_t nowMs) {
  if (nowMs < nextRefreshMs_) return;
  nextRefreshMs_ = nowMs + kRefreshMs;
  // The player can start, end or fail without the log changing, so it is looked at before the
  // return for an unchanged log.
  showPlayer();
  std::optional<HeardRow> focused;
  // Copied before the pages are refreshed, which may drop the row pointed to. With it the focus
  // follows the row and not the place: when one newer hold arrives, place 3 becomes 4.
  if (const HeardRow* row = list->focusedRow()) focused = *row;
  if (!pages_.refresh()) return;
  list->setRange(pages_.count());
  if (focused) {
    focusRow(*focused);
  } else {
    list->focusItemNum(0);
  }
  list->drawView();
}

// The place is the number of rows that come before this one, so a row deleted meanwhile still
// gives the place where it stood. The cap holds the focus inside the list when that was the end,
// or when the log grew after the pages were counted.
void HeardWindow::focusRow(const HeardRow& row) {
  int64_t place = 0;
  if (services_.log == nullptr || !services_.log->placeOf(row, &place)) return;
  list->focusItemNum(static_cast<int>(std::min<int64_t>(place, pages_.count() - 1)));
}

void HeardWindow::showPlayer() {
  if (services_.player == nullptr) return;
  const std::string playing = services_.player->playing();
  const std::string failure = services_.player->failure();
  // Without this return each refresh would write over other messages in the footer, such as a
  // search's error.
  if (playing == shownPlaying_ && failure == shownFailure_) return;
  shownPlaying_ = playing;
  shownFailure_ = failure;
  if (!playing.empty()) {
    // Translators: {file} is the recording's file name.
    std::string text = platform::screenText("Playing {file}; Space stops");
    // Without a slash rfind() gives npos, and npos + 1 is 0, so the whole name is shown.
    fillIn(text, "{file}", playing.substr(playing.rfind('/') + 1));
    say(text);
  } else if (!failure.empty()) {
    // Translators: {reason} says why, e.g. "No such file or directory".
    std::string text = platform::screenText("Cannot play: {reason}");
    fillIn(text, "{reason}", failure);
    say(text);
  } else {
    say(keysText());
  }
}

void HeardWindow::tuneFocused() {
  const HeardRow* row = list->focusedRow();
  if (row == nullptr || !services_.tune) return;
  services_.tune(*row);
}

// An empty path means there is nothing to play or delete: no recording, one already removed, or a
// name that has not a recording's form. "c.flac" made in "/tmp/rec" gives "/tmp/rec/c.flac"; a row
// that names no folder is looked for in services_.recordings.
std::string HeardWindow::recordingPath(const HeardRow& row) const {
  if (!row.recording || row.recordingRemoved || !isRecordingFileName(*row.recording)) return {};
  if (row.recordingFolder && !row.recordingFolder->empty() && row.recordingFolder->front() == '/')
    return *row.recordingFolder + "/" + *row.recording;
  return services_.recordings + "/" + *row.recording;
}

void HeardWindow::playFocused() {
  const HeardRow* row = list->focusedRow();
  if (row == nullptr || services_.player == nullptr) return;
  const std::string path = recordingPath(*row);
  if (path.empty()) {
    say(row->recording && row->recordingRemoved
            ? platform::screenText("The recording was removed by --record-limit.")
            : platform::screenText("This hold was not recorded."));
    // The message went past showPlayer(), so what it last showed is forgotten. If a recording is
    // playing, the next refresh sees a difference and puts its line back; if the player is idle,
    // both sides are empty and the message stays.
    shownPlaying_.clear();
    shownFailure_.clear();
    return;
  }
  services_.player->play(path);
  showPlayer();
}

void HeardWindow::removeFocused() {
  const HeardRow* focused = list->focusedRow();
  if (focused == nullptr || services_.log == nullptr) return;
  // A copy, because the row is still needed after the message boxes and the removal, when the kept
  // page may be gone.
  const HeardRow row = *focused;
  // An open hold is still being written, so its row must stay until it has ended.
  if (row.state == "open") {
    toolkit::messageBox(*this,
                        "\x03" + platform::screenText("The hold goes on; delete it once it ended."),
                        toolkit::mfInformation | toolkit::mfOKButton);
    return;
  }
  if (toolkit::messageBox(*this, heardDeleteQuestion(row),
                          toolkit::mfConfirmation | toolkit::mfYesButton | toolkit::mfNoButton) !=
      toolkit::cmYes) {
    return;
  }
  // Worked out while the row is at hand, and compared with what is playing so that only this
  // recording is stopped. A file that is already missing (ENOENT) is passed over in silence below.
  const std::string path = recordingPath(row);
  if (!path.empty() && services_.player != nullptr && services_.player->playing() == path)
    services_.player->stop();
  std::optional<std::string> recording;
  // The row goes before the file: if the log is locked, the recording is still there and the row
  // still leads to it.
  if (!services_.log->removeRow(row.id, &recording)) {
    toolkit::messageBox(*this,
                        "\x03" + platform::screenText("The hold could not be deleted:") + "\r\x03" +
                            services_.log->lastError(),
                        toolkit::mfError | toolkit::mfOKButton);
    return;
  }
  // The row is gone; a recording that cannot be removed is said, and stays for the tool.
  if (!path.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
    toolkit::messageBox(*this,
                        "\x03" + platform::screenText("The recording could not be deleted:") +
                            "\r\x03" + std::strerror(errno),
                        toolkit::mfError | toolkit::mfOKButton);
  }
  const int place = list->focused;
  // refresh() would not do here, as a connection's own delete leaves its data version unchanged.
  pages_.reload();
  list->setRange(pages_.count());
  // The place is kept, so the next older row moves under the focus. After deleting place 3 of four
  // rows, min(3, 2) moves to the new last row; an emptied list gives 0.
  list->focusItemNum(std::min(place, std::max(pages_.count() - 1, 0)));
  list->drawView();
}

void HeardWindow::openFind() {
  RunFindField(*this, lastQuery_, [this](const std::string& query) { findNext(query); });
}

void HeardWindow::findNext(const std::string& query) {
  const std::optional<FindQuery> find = ParseFindQuery(query);
  if (!find || services_.log == nullptr) return;
  // Kept before the search runs, so F3 can repeat a query that found nothing.
  lastQuery_ = query;
  std::function<bool(const HeardRow&)> matches;
  if (find->isFrequency) {
    std::optional<int32_t> nearest;
    // A frequency nobody was heard on leads to the nearest one in the log: with holds on 3 and 5
    // MHz, 4 MHz looks for 5, as a tie goes up.
    if (!services_.log->nearestHeard(find->hertz, &nearest) || !nearest) return;
    matches = [hz = *nearest](const HeardRow& r) { return r.frequencyHz == hz; };
  } else {
    // Holds a reference into `find`, which lives until this method returns, and findRow() is done
    // by then. The whole comment is searched, so a match may lie in a part the list does not show.
    matches = [&folded = find->folded](const HeardRow& r) {
      return TextHolds(platform::cp437FromUtf8(r.mode), folded) ||
             TextHolds(platform::cp437FromUtf8(r.comment), folded);
    };
  }
  // The search goes on with the rows older than the focused one, then round from the newest to the
  // focused row itself. A single match is thus found again from its own line, and the message
  // below appears only when no readable row matches.
  std::optional<HeardRow> after;
  if (const HeardRow* row = list->focusedRow()) after = *row;
  std::optional<HeardRow> found;
  if (!services_.log->findRow(after, matches, &found)) {
    say(services_.log->lastError());
    return;
  }
  if (!found) {
    // Translators: {query} is the text the operator looked for.
    std::string text = platform::screenText("No hold holds \"{query}\".");
    fillIn(text, "{query}", query);
    toolkit::messageBox(*this, "\x03" + text, toolkit::mfInformation | toolkit::mfOKButton);
    return;
  }
  focusRow(*found);
}

}  // namespace pr2250
