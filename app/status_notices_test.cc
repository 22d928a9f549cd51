// SPDX-License-Identifier: GPL-3.0-or-later
// The link and scan notices: the words for each failure, the tone and priority, and
// what is left when the room is short.
#include "app/status_notices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/serial/own_terminal.h"
#include "platform/system/scoped_language.h"
#include "platform/system/translation.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/status_line.h"

namespace pr2250 {
namespace {

using toolkit::fitNotice;
using toolkit::NoticeTone;

// A state for port index 2, thus COM3. The code stays 0 for reasons that come without a system
// error number.
LinkState failing(std::string device, std::string reason, int code = 0) {
  return {2, std::move(device), std::move(reason), code};
}

// Goes through both tables of linkReasonText() and its fallback. The last two cases match no row,
// one with code 0 and one with an error number that is not listed, so their own text appears with
// a small first letter.
TEST(LinkNoticeTest, EachFailureHasTheOperatorsWords) {
  struct Case {
    std::string reason;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"No such file or directory", ENOENT, "COM3 /dev/ttyUSB0: no such device"},
      {"No such device", ENODEV, "COM3 /dev/ttyUSB0: no such device"},
      {"No such device or address", ENXIO, "COM3 /dev/ttyUSB0: no such device"},
      {"Permission denied", EACCES, "COM3 /dev/ttyUSB0: permission denied (dialout group?)"},
      {"Operation not permitted", EPERM, "COM3 /dev/ttyUSB0: permission denied (dialout group?)"},
      {"Device or resource busy", EBUSY, "COM3 /dev/ttyUSB0: device busy"},
      {"Inappropriate ioctl for device", ENOTTY, "COM3 /dev/ttyUSB0: not a serial device"},
      {"Input/output error", EIO, "COM3 /dev/ttyUSB0: device error (unplugged?)"},
      {kLineStalled, 0, "COM3 /dev/ttyUSB0: line stalled"},
      {platform::kOwnTerminal, 0, "COM3 /dev/ttyUSB0: this console's own terminal"},
      {"Unsupported line settings", 0, "COM3 /dev/ttyUSB0: unsupported line settings"},
      {"Read-only file system", EROFS, "COM3 /dev/ttyUSB0: read-only file system"},
  };
  for (const Case& c : cases) {
    const std::optional<NoticeOffer> offer = linkNotice(failing("/dev/ttyUSB0", c.reason, c.code));
    // Stops the test here when there is no offer, as the lines below dereference it.
    ASSERT_TRUE(offer) << c.reason;
    EXPECT_EQ(offer->notice.text(), c.text);
    EXPECT_EQ(offer->notice.tone, NoticeTone::kAttention) << c.reason;
    EXPECT_EQ(offer->priority, kPriorityLinkFailure) << c.reason;
  }
}

// An empty reason with code 0 stands for a working link. The order of priorities matters to
// StatusBoard: a scan hides the quiet link, and a failure hides the scan.
TEST(LinkNoticeTest, FramesGoingOutAreQuietAndTheLowestPriority) {
  const std::optional<NoticeOffer> offer = linkNotice({2, "/dev/ttyUSB0", "", 0});
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->notice.text(), "COM3 /dev/ttyUSB0");
  EXPECT_EQ(offer->notice.tone, NoticeTone::kQuiet);
  EXPECT_LT(offer->priority, kPriorityScan);
  EXPECT_GT(kPriorityLinkFailure, kPriorityScan);
  EXPECT_FALSE(linkNotice({std::nullopt, "", "", 0})) << "no port selected yet";
}

// The fixed part of the permission case takes 40 cells: 4 for COM3 and 36 for the colon, blank and
// reason. A room of 47 leaves 7 for the path, its blank and dots included, which gives " ..ort0";
// a room of 41 leaves 1, so the path goes entirely. At 6 even the reason has no room for a letter,
// and only the name stays.
TEST(LinkNoticeTest, LongPathsAreCutFromTheLeftThenTheReason) {
  const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  struct Case {
    LinkState state;
    int room;
    const char* text;
  };
  const Case cases[] = {
      // 47 cells: the room left at 80 columns.
      {failing(byId, "No such file or directory", ENOENT), 60,
       "COM3 ..I_FT232R_USB_UART_A50285BI-if00-port0: no such device"},
      {failing(byId, "No such file or directory", ENOENT), 47,
       "COM3 ..UART_A50285BI-if00-port0: no such device"},
      {failing(byId, "Permission denied", EACCES), 47,
       "COM3 ..ort0: permission denied (dialout group?)"},
      {failing(byId, kLineStalled), 30, "COM3 ..f00-port0: line stalled"},
      {failing("/dev/ttyUSB0", "Permission denied", EACCES), 41,
       "COM3: permission denied (dialout group?)"},
      {failing("/dev/ttyUSB0", "Permission denied", EACCES), 25, "COM3: permission denied ("},
      {failing("/dev/ttyUSB0", "Permission denied", EACCES), 6, "COM3"},
      {{2, byId, "", 0}, 47, "COM3 ..FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
      {{2, byId, "", 0}, 80, "COM3 /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
      {{2, "/dev/ttyS2", "", 0}, 7, "COM3"},
  };
  for (const Case& c : cases) {
    const std::optional<NoticeOffer> offer = linkNotice(c.state);
    ASSERT_TRUE(offer);
    const std::string text = fitNotice(offer->notice, c.room);
    EXPECT_EQ(text, c.text) << c.room;
    // The texts hold one byte per cell, so the size in bytes is the width on the screen.
    EXPECT_LE(static_cast<int>(text.size()), c.room);
  }
}

// The running notice takes 56 cells in full and 45 without the reversing hint, so room 45 is an
// exact fit and 44 loses the next hint. Space and Esc have the same rank, and the one further
// right goes first.
TEST(ScanNoticeTest, StateAndPlaceComeFirstWhenTheRoomIsShort) {
  const ScanReport running{false, 3, 12, 8'456'500, "FAX"};
  const ScanReport paused{true, 3, 12, 8'456'500, "FAX"};
  // Place 0 and no frequency: the scan has not reached an entry yet, so the place reads "-".
  const ScanReport starting{false, 0, 12, std::nullopt, ""};
  struct Case {
    ScanReport report;
    int room;
    const char* text;
  };
  const Case cases[] = {
      {running, 80, "SCAN 3/12 8.456.500 FAX  Space=pause \x18\x19=reverse Esc=stop"},
      {running, 47, "SCAN 3/12 8.456.500 FAX  Space=pause Esc=stop"},
      {running, 45, "SCAN 3/12 8.456.500 FAX  Space=pause Esc=stop"},
      {running, 44, "SCAN 3/12 8.456.500 FAX  Space=pause"},
      {running, 40, "SCAN 3/12 8.456.500 FAX  Space=pause"},
      {running, 30, "SCAN 3/12 8.456.500 FAX"},
      {running, 20, "SCAN 3/12 8.456.500"},
      {running, 12, "SCAN 3/12"},
      {paused, 47, "SCAN paused 3/12 8.456.500 FAX  Space=resume"},
      {paused, 80, "SCAN paused 3/12 8.456.500 FAX  Space=resume Esc=stop"},
      {starting, 47, "SCAN -/12  Space=pause \x18\x19=reverse Esc=stop"},
      {{false, 1, 1, 1'000, "CW"}, 80, "SCAN 1/1 1.000 CW  Space=pause \x18\x19=reverse Esc=stop"},
  };
  for (const Case& c : cases) {
    const NoticeOffer offer = scanNotice(c.report);
    EXPECT_EQ(fitNotice(offer.notice, c.room), c.text) << c.room;
    EXPECT_EQ(offer.priority, kPriorityScan);
    EXPECT_EQ(offer.notice.tone, NoticeTone::kQuiet);
  }
}

// Checks the bar by itself first, then the whole notice. The bar cases cover no level, a level
// between two cells, one below the floor and one past the last cell.
TEST(ScanNoticeTest, AListeningScanShowsTheLevelBarAndWhyItHolds) {
  EXPECT_EQ(levelBar(std::nullopt, 6), "\xFA\xFA\xFA\xB3\xFA\xFA\xFA\xFA\xFA\xFA\xFA");
  EXPECT_EQ(levelBar(9.5, 6), "\xDB\xDB\xDB\xB3\xDB\xFA\xFA\xFA\xFA\xFA\xFA");
  // A margin of 1 dB rounds up to one cell, so the mark stands after the first cell and not before
  // it.
  EXPECT_EQ(levelBar(-3, 1), "\xFA\xB3\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA\xFA");
  EXPECT_EQ(levelBar(40, 15), "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB3\xDB\xDB");
  const ScanReport running{false, 3, 12, 8'456'500, "FAX"};
  AudioReport held;
  held.aboveFloorDb = 9.5;
  held.held = true;
  held.heldSeconds = 12;
  // Left at its defaults: no level, a margin of 6 dB and no signal held, so it reads as listening
  // with an empty bar.
  AudioReport quiet;
  AudioReport notStopping;
  notStopping.stopOnSignal = false;
  AudioReport lost;
  lost.lost = true;
  lost.lostReason = "No such device";
  // Copied from the held report after its fields are set, so only the log's reason differs.
  AudioReport logOff = held;
  logOff.logOff = "disk full";
  AudioReport recordingFailed = held;
  recordingFailed.recordingFailed = "No space left on device";
  const std::string bar = " " + levelBar(9.5, 6);
  const std::string emptyBar = " " + levelBar(std::nullopt, 6);
  struct Case {
    AudioReport audio;
    int room;
    std::string text;
  };
  // Shows how parts of the same rank give way. Bar, mode and held seconds share one: at room 42
  // the seconds go and leave 40 cells, and at room 30 the bar goes too while the mode, further
  // left, stays. "held" has a lower rank and outlives them all. The lost notice at room 80 fits to
  // the last cell with one hint.
  const Case cases[] = {
      {held, 100,
       "SCAN 3/12 8.456.500 FAX" + bar +
           " held 12 s  Space=pause \x18\x19=reverse Esc=stop L=lock out"},
      {held, 47, "SCAN 3/12 8.456.500 FAX" + bar + " held 12 s"},
      {held, 42, "SCAN 3/12 8.456.500 FAX" + bar + " held"},
      {held, 30, "SCAN 3/12 8.456.500 FAX held"},
      {quiet, 47, "SCAN 3/12 8.456.500 FAX" + emptyBar + " listening"},
      {notStopping, 40, "SCAN 3/12 8.456.500 FAX" + emptyBar},
      {lost, 80,
       "SCAN 3/12 8.456.500 FAX audio lost (No such device): dwell stepping  Space=pause"},
      {lost, 40, "SCAN 3/12 audio lost: dwell stepping"},
      {logOff, 80, "SCAN 3/12 8.456.500 FAX" + bar + " held 12 s log off (disk full)  Space=pause"},
      {logOff, 50, "SCAN 3/12 8.456.500 FAX" + bar + " held log off"},
      {recordingFailed, 90,
       "SCAN 3/12 8.456.500 FAX" + bar + " held 12 s recording failed (No space left on device)"},
      {recordingFailed, 58, "SCAN 3/12 8.456.500 FAX" + bar + " held recording failed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitNotice(scanNotice(running, c.audio).notice, c.room), c.text) << c.room;
  }
  // Given the held report as well, a paused scan must show none of it: no bar, no hold, and no
  // hint for locking out.
  ScanReport paused = running;
  paused.paused = true;
  EXPECT_EQ(fitNotice(scanNotice(paused, held).notice, 80),
            "SCAN paused 3/12 8.456.500 FAX  Space=resume Esc=stop");
}

// Given a listening scan's notice on the status line, a change of the level should damage
// only the bar's cells that changed, and the screen should show what a whole composition
// shows.
TEST(ScanNoticeTest, ALevelChangeDamagesOnlyTheBarsCells) {
  toolkit::HeadlessEnvironment env;
  toolkit::Application app({env.screen, env.input, env.clock});
  toolkit::StatusLine& line = *app.statusLine();
  const ScanReport running{false, 3, 12, 8'456'500, "FAX"};
  // Draws one level from start to end. Only the level differs between calls, so the flush should
  // have just the bar to repaint.
  const auto show = [&](std::optional<double> level) {
    AudioReport audio;
    audio.aboveFloorDb = level;
    // Room 60 keeps the bar, "listening" and one hint, 58 cells in all. The length is the same for
    // each level, so the notice does not shift between cases.
    line.setNotice(fitNotice(scanNotice(running, audio).notice, 60), NoticeTone::kQuiet);
    app.flushScreen();
  };
  show(3);
  // The column of the blank before the bar. It is taken once, after the first show(), and holds
  // for all the cases because the notice keeps its length.
  const int bar = line.noticeColumn() + static_cast<int>(std::strlen("SCAN 3/12 8.456.500 FAX"));
  const int row = env.screen.size().y - 1;
  // After the bar's blank: three cells, the threshold mark, seven cells, 2 dB a cell.
  struct Case {
    std::optional<double> level;
    int first;  // the first and past the last damaged cell, counted from the blank
    int end;
  };
  // Each case starts from the bar the one before it left, so the order matters; the first starts
  // from show(3), with one cell filled. Going to 9.5 dB fills cells 1 to 3, which lie at offsets
  // 2, 3 and 5 with the mark at 4. The damage is one range per row, so it runs from 2 to 6 across
  // the unchanged mark.
  const Case cases[] = {
      {9.5, 2, 6},           // three cells more filled; the mark between them unchanged
      {std::nullopt, 1, 6},  // all four empty again
      {3, 1, 2},             // the first filled again
      {40, 2, 12},           // all filled
  };
  using Damage = std::vector<toolkit::HeadlessScreen::DamagedRow>;
  for (const Case& c : cases) {
    show(c.level);
    // Checked before the full redraw below flushes the screen again.
    EXPECT_EQ(env.screen.lastDamage(), (Damage{{row, {bar + c.first, bar + c.end}}}))
        << c.level.value_or(-1);
    const std::string partial = env.screen.rowText(row);
    // Asks for a whole composition and compares it with the row the partial update left, so a cell
    // that was wrongly skipped would show up.
    app.requestScreenUpdate();
    app.flushScreen();
    EXPECT_EQ(env.screen.rowText(row), partial);
    // Two equal rows could both lack the bar, so its presence is checked as well.
    EXPECT_NE(partial.find(" " + levelBar(c.level, 6)), std::string::npos);
  }
}

// Only the words for the log are translated here; "listening" and the key hints are plain
// constants and stay English.
TEST(StatusNoticeTest, TheLogOffIsSaidInTheOperatorsLanguageWithItsReason) {
  const platform::ScopedLanguage dutch("nl_NL.UTF-8");
  ASSERT_TRUE(dutch.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
  ScanReport running;
  running.count = 12;
  AudioReport audio;
  audio.aboveFloorDb = 9.5;
  audio.marginDb = 6;
  audio.stopOnSignal = true;
  // Translated by the test, because scanNotice() puts the reason in as it is given.
  audio.logOff = platform::screenTextIn("heard log", "disk full");
  // The Dutch notice takes 78 cells with two hints, so at room 80 only the reversing and lock-out
  // hints are gone.
  EXPECT_EQ(fitNotice(scanNotice(running, audio).notice, 80),
            "SCAN -/12 " + levelBar(9.5, 6) +
                " listening logboek uit (schijf vol)  Space=pause Esc=stop");
}

}  // namespace
}  // namespace pr2250
