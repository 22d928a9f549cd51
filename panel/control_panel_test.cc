// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel on the desktop: its layout and defaults, the typed kilohertz
// entry, the clusters, the exchange with the database, and the frames the serial port
// receives.
#include "panel/control_panel.h"

#include <gtest/gtest.h>

#include "panel/control_panel_fixture.h"
#include "platform/toolkit/window.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

// The tests drive the panel as a user or another window would, with keys, mouse clicks, drags and
// broadcasts, and then compare three results: the panel's own state, the text on the screen, and
// the frames that reached the fake serial device. A new panel starts at kInitialData with the
// readout focused, and nothing is written until something changes. Cases that run in a loop set a
// known state first with startAt or startWith, so that the frames compared are those of the case
// alone. The record buffer, the receiver address, the last setting sent and the database reference
// are shared with the panel, so tests can change them or read them directly.
TEST_F(ControlPanelTest, StandsOnTheRightHalfWithItsControlsAndSendsNothingAtStartUp) {
  EXPECT_EQ(panel->getBounds(), (toolkit::Rect{40, 0, 80, 29}));
  EXPECT_EQ(panel->title(), "PLESSEY PR 2250 REMOTE CONTROL");
  EXPECT_EQ(panel->flags & toolkit::wfClose, 0);
  EXPECT_NE(panel->flags & toolkit::wfMove, 0);
  // The search text stops one letter short of the full title, so the test passes whether or not
  // the frame has room for the last letter.
  EXPECT_NE(screen.rowText(kPanelAt.y).find(" PLESSEY PR 2250 REMOTE CONTRO"), std::string::npos);
  EXPECT_EQ(screen.charAt(kPanelAt.x + 3, kPanelAt.y), 0xCD);  // no close icon
  EXPECT_EQ(screen.text(kModeAt.x, kModeAt.y - 1, 14), " Receiver Mode");
  EXPECT_EQ(screen.text(kFilterAt.x, kFilterAt.y - 1, 17), " Filter Selection");
  EXPECT_EQ(screen.text(kAgcAt.x, kAgcAt.y - 1, 18), " Aut. Gain Control");
  // Row 4 of the mode cluster is CW, and its brackets are empty because the starting mode is FSK,
  // item 5.
  EXPECT_EQ(screen.text(kModeAt.x, kModeAt.y + 4, 15), " ( )       C W ");
  EXPECT_EQ(panel->modeCluster()->items(),
            (std::vector<std::string>{"     U S B", "     L S B", "      A M", "     I S B",
                                      "      C W", "     F S K"}));
  EXPECT_EQ(panel->filterCluster()->items(),
            (std::vector<std::string>{"   0.1 kHz", "   0.3 kHz", "   1.2 kHz", "   8.0 kHz",
                                      "    Spare", "    Spare"}));
  EXPECT_EQ(panel->agcCluster()->items(),
            (std::vector<std::string>{"   Short", "   Medium", "   Long", "   Spare"}));
  // Right and bottom edges are exclusive: rows 3 to 8 hold the six modes, and rows 17 to 20 of the
  // last cluster hold its four AGC items.
  EXPECT_EQ(panel->modeCluster()->getBounds(), (toolkit::Rect{17, 3, 38, 9}));
  EXPECT_EQ(panel->filterCluster()->getBounds(), (toolkit::Rect{17, 10, 38, 16}));
  EXPECT_EQ(panel->agcCluster()->getBounds(), (toolkit::Rect{17, 17, 38, 21}));
  EXPECT_EQ(panel->spinField()->getBounds(), (toolkit::Rect{33, 20, 37, 21}));
  EXPECT_FALSE(panel->spinField()->getState(toolkit::sfVisible));
  EXPECT_FALSE(panel->bfoReadout()->getState(toolkit::sfVisible));
  EXPECT_TRUE(panel->frequencyReadout()->focused());
  EXPECT_EQ(panel->dataSize(), 16u);
  EXPECT_EQ(panel->panelData(), ControlPanel::kInitialData);
  EXPECT_TRUE(device.writes().empty());
}

TEST_F(ControlPanelTest, TabVisitsTheVisibleControlsInOrder) {
  // The readout has the focus at the start, so the first Tab lands on the mode cluster and the
  // fourth comes back round to the readout. The hidden BFO scale and spin field must be passed
  // over.
  const std::vector<toolkit::View*> order = {panel->modeCluster(), panel->filterCluster(),
                                             panel->agcCluster(), panel->frequencyReadout()};
  for (toolkit::View* v : order) {
    key(kb::kTab);
    EXPECT_TRUE(v->focused());
  }
}

TEST_F(ControlPanelTest, TheDefaultSettingGoesOutAsTheFirstFrameAfterAChange) {
  // 10,000,000 Hz, FSK, 1.2 kHz, medium, BFO 128, address 63: moved up and back.
  key(kb::kPgUp);
  // The first frame carries 10,000,010 Hz; stepping back gives a second frame, which holds the
  // default setting unchanged.
  key(kb::kPgDn);
  ASSERT_EQ(frames().size(), 2u);
  // Byte 0 is 0x80 plus the address, so 63 gives 0xBF. Bytes 1 to 3 hold two decimal digits each,
  // from tens of hertz up to megahertz, and the low two bits of byte 4 hold the tens of megahertz,
  // here 1. The rest of byte 4 carries filter and AGC, byte 5 the mode and byte 7 the BFO value,
  // 128 = 0x80.
  EXPECT_EQ(frames()[1], (Frame{0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}));
}

TEST_F(ControlPanelTest, ATypedEntryIsSentWhenItEnds) {
  // The cases pin the editing rules. A sixth whole digit, a third decimal and a second point are
  // ignored: 123456 gives 12,345 kHz and 1.234 gives 1.23 kHz. Backspace right after the point
  // removes the whole digit before it, so "12.", Backspace, "5" gives 1.5 kHz. Backspace on the
  // only decimal takes the point with it, so "12.5", Backspace, "3" gives 123 kHz. 99,999 kHz is
  // displayed but yields no frame.
  const struct {
    const char* script;
    int32_t shown;
    std::vector<Frame> frames;
  } cases[] = {
      {"145\r", 145'000, {{0xBF, 0x00, 0x45, 0x01, 0xB0, 0x08, 0x00, 0x80}}},
      {"10000.5\t", 10'000'500, {{0xBF, 0x50, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}}},
      {"12.05\r", 12'050, {{0xBF, 0x05, 0x12, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      {"12.50\r", 12'500, {{0xBF, 0x50, 0x12, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      {"123456\r", 12'345'000, {{0xBF, 0x00, 0x45, 0x23, 0xB1, 0x08, 0x00, 0x80}}},
      {"1.234\r", 1'230, {{0xBF, 0x23, 0x01, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      {"1..5\r", 1'500, {{0xBF, 0x50, 0x01, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      {"99999\r", 99'999'000, {}},
      {"12\x1b\r", 0, {{0xBF, 0x00, 0x00, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      {"12.\b5\r", 1'500, {{0xBF, 0x50, 0x01, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      {"12.5\b3\r", 123'000, {{0xBF, 0x00, 0x23, 0x01, 0xB0, 0x08, 0x00, 0x80}}},
      {"\b\b1\b\b\r", 0, {{0xBF, 0x00, 0x00, 0x00, 0xB0, 0x08, 0x00, 0x80}}},
      // The step's frame, asked for before the entry's was due, takes its place.
      {"145^", 145'010, {{0xBF, 0x01, 0x45, 0x01, 0xB0, 0x08, 0x00, 0x80}}},
  };
  for (const auto& c : cases) {
    // Each case begins at 10 MHz, so a zero or a low value in the result can only come from the
    // typed keys.
    startAt(10'000'000);
    keys(c.script);
    EXPECT_EQ(shownFrequency(), c.shown) << c.script;
    EXPECT_EQ(frames(), c.frames) << c.script;
    EXPECT_FALSE(panel->entryActive()) << c.script;
  }
}

TEST_F(ControlPanelTest, TheReadoutShowsEachKeyOfAnEntryAndNothingIsSentMeanwhile) {
  // The first digit replaces the old 10,000,000 Hz instead of adding to it, and later digits shift
  // the whole kilohertz left: 1, 14, 145. The point alone changes nothing on the display; the 2
  // after it adds 200 Hz.
  const struct {
    char key;
    int32_t shown;
  } steps[] = {{'1', 1'000}, {'4', 14'000}, {'5', 145'000}, {'.', 145'000}, {'2', 145'200}};
  for (const auto& s : steps) {
    keys(std::string(1, s.key));
    EXPECT_EQ(shownFrequency(), s.shown) << s.key;
    EXPECT_TRUE(panel->entryActive());
  }
  EXPECT_EQ(screen.text(kReadoutAt.x, kReadoutAt.y + 1, 14), "\xB3   .145.200 \xB3");
  EXPECT_TRUE(frames().empty());
}

// Esc also forgets the point, so the 7 typed next counts as whole kilohertz and gives 7,000 Hz.
// The zero in between is displayed but not sent, because the entry has not ended.
TEST_F(ControlPanelTest, EscClearsTheEntryToZeroAndKeepsItActive) {
  keys("12.3\x1b");
  EXPECT_EQ(shownFrequency(), 0);
  EXPECT_TRUE(panel->entryActive());
  EXPECT_FALSE(panel->decimalSeen());
  EXPECT_TRUE(frames().empty());
  keys("7\r");
  EXPECT_EQ(sentFrequencies(), std::vector<int32_t>{7'000});
}

// The point is not a character that Backspace removes: the 2 before it goes, leaving 1 kHz, and
// the next digit would still be a decimal.
TEST_F(ControlPanelTest, BackspaceAfterThePointKeepsThePointInForce) {
  keys("12.\b");
  EXPECT_EQ(panel->integerDigits(), "1");
  EXPECT_TRUE(panel->decimalSeen());
  EXPECT_EQ(shownFrequency(), 1'000);
}

// Only a digit opens an entry. Otherwise a stray point, Backspace or Esc would wipe the frequency
// on display.
TEST_F(ControlPanelTest, EditingKeysBeforeADigitStartNoEntry) {
  for (const char* script : {".", "\b", "\x1b"}) {
    keys(script);
    EXPECT_FALSE(panel->entryActive()) << script;
    EXPECT_EQ(shownFrequency(), 10'000'000) << script;
  }
  EXPECT_TRUE(frames().empty());
}

TEST_F(ControlPanelTest, AnEntryWorksWhicheverControlHasTheFocus) {
  // The AGC cluster is the last stop before the readout, and its value must still be 1 afterwards,
  // which shows that the digits and Enter did not reach it as a choice.
  focusByTab(panel->agcCluster());
  keys("3500\r");
  EXPECT_EQ(sentFrequencies(), std::vector<int32_t>{3'500'000});
  EXPECT_EQ(panel->agcCluster()->value, 1);
}

TEST_F(ControlPanelTest, AMouseChangeDuringAnEntrySendsTheValueShownSoFar) {
  keys("145");
  clickItem(kModeAt, 0);  // USB
  // The click sends the whole setting at once, so the unfinished 145 kHz goes out with the new
  // mode, 0x0C in byte 5. The entry stays open, and the 6 typed next extends 145 to 1456 kHz.
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(frames()[0], (Frame{0xBF, 0x00, 0x45, 0x01, 0xB0, 0x0C, 0x00, 0x80}));
  EXPECT_TRUE(panel->entryActive());
  keys("6\r");
  EXPECT_EQ(sentFrequencies(), (std::vector<int32_t>{145'000, 1'456'000}));
}

TEST_F(ControlPanelTest, ModeChangesSendTheFrameFirstThenShowOrHideTheBfoScale) {
  std::vector<bool> bfoVisibleAtWrite;
  // The callback runs at the moment of the write and notes whether the scale is visible just then.
  // CW must be written while the scale is still hidden and LSB while it is still shown, hence
  // false, then true.
  recorder.onWrite = [&] {
    bfoVisibleAtWrite.push_back(panel->bfoReadout()->getState(toolkit::sfVisible));
  };
  clickItem(kModeAt, 4);  // CW
  EXPECT_TRUE(panel->bfoReadout()->getState(toolkit::sfVisible));
  EXPECT_TRUE(panel->modeCluster()->focused());
  // The literal is split because a hex escape takes in every hex digit that follows: joined up, B
  // and F would become part of \xC4.
  EXPECT_NE(screen.find("\xDA\xC4"
                        "BFO"),
            std::nullopt);
  clock.advanceMs(kFrameMs);  // the CW frame had its time
  clickItem(kModeAt, 1);      // LSB
  EXPECT_FALSE(panel->bfoReadout()->getState(toolkit::sfVisible));
  EXPECT_TRUE(panel->modeCluster()->focused());
  EXPECT_EQ(screen.find("\xDA\xC4"
                        "BFO"),
            std::nullopt);
  EXPECT_EQ(bfoVisibleAtWrite, (std::vector<bool>{false, true}));
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(frames()[0], (Frame{0xBF, 0x00, 0x00, 0x00, 0xB1, 0x0D, 0x00, 0x80}));
  EXPECT_EQ(frames()[1], (Frame{0xBF, 0x00, 0x00, 0x00, 0xB1, 0x09, 0x00, 0x80}));
}

// Hiding the scale must not move the focus, even though the scale held it shortly before. Up from
// CW, item 4, leads to ISB, item 3, which has no use for the scale.
TEST_F(ControlPanelTest, TheModeClusterKeepsTheFocusWhenUpLeavesCw) {
  clickItem(kModeAt, 4);
  panel->bfoReadout()->select();
  focusByTab(panel->modeCluster());
  key(kb::kUp);  // ISB
  EXPECT_EQ(panel->modeCluster()->value, 3);
  EXPECT_TRUE(panel->modeCluster()->focused());
  EXPECT_FALSE(panel->bfoReadout()->getState(toolkit::sfVisible));
}

TEST_F(ControlPanelTest, ClustersSendTheirValueInTheFrame) {
  // In byte 4 the top three bits are the filter and the next three the AGC. With medium AGC,
  // filter 0 gives 0x71 and filter 1 gives 0x91; with the 1.2 kHz filter, short AGC gives 0xB5.
  // Filter items 3 and 4 share one code, as do AGC items 2 and 3, so the frame alone does not tell
  // them apart.
  const struct {
    toolkit::Point at;
    int item;
    uint8_t byte4, byte5;
  } cases[] = {
      {kFilterAt, 0, 0x71, 0x08}, {kFilterAt, 1, 0x91, 0x08}, {kFilterAt, 3, 0xD1, 0x08},
      {kFilterAt, 4, 0xD1, 0x08}, {kFilterAt, 5, 0x11, 0x08}, {kAgcAt, 0, 0xB5, 0x08},
      {kAgcAt, 2, 0xAD, 0x08},    {kAgcAt, 3, 0xAD, 0x08},    {kModeAt, 0, 0xB1, 0x0C},
      {kModeAt, 2, 0xB1, 0x06},   {kModeAt, 3, 0xB1, 0x02},
  };
  for (const auto& c : cases) {
    startWith(ControlPanel::kInitialData);
    clickItem(c.at, c.item);
    ASSERT_EQ(frames().size(), 1u) << c.at.y << " " << c.item;
    EXPECT_EQ(frames()[0], (Frame{0xBF, 0x00, 0x00, 0x00, c.byte4, c.byte5, 0x00, 0x80}))
        << c.at.y << " " << c.item;
  }
}

// Items 2 and 5 are the filter and mode of the starting setting, so neither click changes a value.
TEST_F(ControlPanelTest, AClickOnTheChosenItemSendsNothing) {
  clickItem(kFilterAt, 2);
  clickItem(kModeAt, 5);
  EXPECT_TRUE(frames().empty());
}

TEST_F(ControlPanelTest, LeftAndRightDoNothingOnTheClusters) {
  // The casts give the list one element type, since the three accessors need not return the same
  // class. AGC comes last on purpose: it still has the focus when Down is pressed after the loop.
  for (PanelCluster* cluster : {static_cast<PanelCluster*>(panel->modeCluster()),
                                static_cast<PanelCluster*>(panel->filterCluster()),
                                static_cast<PanelCluster*>(panel->agcCluster())}) {
    focusByTab(cluster);
    const uint16_t before = cluster->value;
    const int sel = cluster->sel;
    key(kb::kLeft);
    key(kb::kRight);
    EXPECT_EQ(cluster->value, before);
    EXPECT_EQ(cluster->sel, sel);
  }
  EXPECT_TRUE(frames().empty());
  key(kb::kDown);  // Up and Down still move
  EXPECT_EQ(panel->agcCluster()->value, 2);
  EXPECT_EQ(frames().size(), 1u);
}

TEST_F(ControlPanelTest, SetPanelDataTakesTheRecordShowsItAndSendsIt) {
  // The record fields are frequency, BFO, mode, filter, AGC and a reserved word. In the first case
  // the 5 Hz of 14,235,675 has no place in the frame, which starts at tens of hertz (0x67), while
  // the readout still displays it.
  const struct {
    PanelData data;
    bool bfoShown;
    Frame frame;
  } cases[] = {
      {{14'235'675, 100, 0, 1, 0, 0}, false, {0xBF, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64}},
      {{29'999'990, 255, 4, 3, 2, 0}, true, {0xBF, 0x99, 0x99, 0x99, 0xCE, 0x0D, 0x00, 0xFF}},
      {{7'000'000, 0, 2, 2, 1, 0}, false, {0xBF, 0x00, 0x00, 0x70, 0xB0, 0x06, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    recordBuffer = FrequencyRecord{};
    recordBuffer.Panel = encodePanelData(c.data);
    // Without a setting passed along, the broadcast makes the panel read the shared record buffer,
    // so the buffer must be filled first.
    toolkit::message(app->desktop(), toolkit::evBroadcast, cmSetPanelData);
    run();
    EXPECT_EQ(panel->panelData(), c.data);
    EXPECT_EQ(panel->bfoReadout()->getState(toolkit::sfVisible), c.bfoShown);
    ASSERT_FALSE(frames().empty());
    // Only the last frame is compared, which leaves open how many frames one record may cause.
    EXPECT_EQ(frames().back(), c.frame);
    EXPECT_EQ(screen.text(kReadoutAt.x + 1, kReadoutAt.y + 1, 12),
              FrequencyReadout::DisplayTextFor(c.data.frequency));
    clearFrames();
  }
}

TEST_F(ControlPanelTest, GetPanelDataClearsTheRecordBufferAndPutsTheSettingAtItsEnd) {
  PanelData data{14'235'675, 77, 4, 0, 2, 0xBEEF};
  startWith(data);
  // The buffer is filled with leftovers first, so the zeros found before kPanelOffset prove that
  // the panel cleared it and did not merely write its own part.
  recordBuffer.setModeName("JUNK");
  recordBuffer.ClassFlags = 3;
  recordBuffer.CommentLength = 5;
  recordBuffer.CommentText.fill('x');
  toolkit::message(app->desktop(), toolkit::evBroadcast, cmGetPanelData);
  const auto bytes = recordBuffer.encode();
  for (size_t i = 0; i < FrequencyRecord::kPanelOffset; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The reserved word comes back as the record gave it.
  EXPECT_EQ(recordBuffer.Panel, encodePanelData(data));
  EXPECT_TRUE(frames().empty());
}

// Given a setting passed with the broadcasts, as a network client's is, the panel should
// give or take that one and leave the database dialog's record buffer as it was.
TEST_F(ControlPanelTest, ASettingPassedWithTheBroadcastsLeavesTheRecordBufferAlone) {
  startWith({14'235'675, 77, 4, 0, 2, 0});
  recordBuffer.setModeName("KEPT");
  // The copy is taken after the name is set and compared after both broadcasts, so a write to the
  // buffer by either one would show.
  const auto before = recordBuffer.encode();
  PanelData shown{};
  toolkit::message(app->desktop(), toolkit::evBroadcast, cmGetPanelData, &shown);
  EXPECT_EQ(shown, panel->panelData());
  EXPECT_EQ(recordBuffer.encode(), before);
  PanelData wanted{14'235'680, 128, 0, 2, 1, 0};
  toolkit::message(app->desktop(), toolkit::evBroadcast, cmSetPanelData, &wanted);
  run();
  EXPECT_EQ(panel->panelData(), wanted);
  // Frequency, BFO, mode, filter and AGC all change here, yet they must go out together as one
  // frame.
  EXPECT_EQ(frames().size(), 1u);
  EXPECT_EQ(recordBuffer.encode(), before) << "a move of 5 Hz is not told the database";
}

// A stand-in for the database dialog: counts the frequency-moved notices and notes
// how many frames had gone out when each arrived.
class DatabaseStandIn : public toolkit::Window {
 public:
  // Both references are kept, not copied, so the device and the record buffer must outlive the
  // window.
  DatabaseStandIn(const platform::FakeSerialDevice& device, const FrequencyRecord& recordBuffer)
      : Window({0, 0, 40, 20}, "FREQUENCY DATABASE"), device_(device), recordBuffer_(recordBuffer) {
    eventMask |= toolkit::evBroadcast;
  }
  void handleEvent(toolkit::Event& event) override {
    if (event.what == toolkit::evBroadcast && event.message.command == cmFrequencyMoved) {
      // Buffer and write count are read while the notice is being handled. That shows the new
      // frequency is already in the buffer when the notice comes, and that its frame is not yet
      // written.
      notices.push_back({recordBuffer_.frequency(), device_.writes().size()});
      clearEvent(event);
    }
    Window::handleEvent(event);
  }
  std::vector<std::pair<int32_t, size_t>> notices;  // frequency, frames sent before

 private:
  const platform::FakeSerialDevice& device_;
  const FrequencyRecord& recordBuffer_;
};

TEST_F(ControlPanelTest, TheDatabaseHearsOfMovesOfMoreThanTenHertzBeforeTheFrame) {
  auto standIn = std::make_unique<DatabaseStandIn>(device, recordBuffer);
  // The plain pointer is taken before the desktop becomes the owner, because the unique_ptr is
  // empty after the move.
  DatabaseStandIn* database = standIn.get();
  app->desktop()->insert(std::move(standIn));
  databaseDialog.view = database;
  // The panel needs the focus back: a notice is held back while the database has it, as the end of
  // the test shows.
  panel->select();
  run();
  const size_t before = device.writes().size();
  keys("145\r");   // first frame of the run: compared with zero
  key(kb::kPgUp);  // 10 Hz: no notice
  key(kb::kHome);  // 100 Hz
  // Each move is measured from the last frame sent: 145,000 to 145,010 is exactly 10 Hz and stays
  // silent, while 145,010 to 145,110 is 100 Hz. Two frames had gone out before the second notice,
  // hence before + 2.
  ASSERT_EQ(database->notices.size(), 2u);
  EXPECT_EQ(database->notices[0], std::make_pair(145'000, before));
  EXPECT_EQ(database->notices[1], std::make_pair(145'110, before + 2));
  // Tuned from the database while it has the focus: not echoed back to it.
  database->select();
  startAt(7'000'000);
  EXPECT_EQ(database->notices.size(), 2u);
  EXPECT_EQ(sentFrequencies().size(), 0u);
  // The frame did go out: startAt leaves the list of sent frames empty, so the last setting sent
  // is what shows it.
  EXPECT_EQ(lastSent.frequency, 7'000'000);
}

TEST_F(ControlPanelTest, ARefusedSettingIsShownButNotSent) {
  // The address has room for 0 to 63, so 64 makes every setting unsendable.
  receiverAddress = 64;
  keys("145\r");
  EXPECT_EQ(shownFrequency(), 145'000);
  EXPECT_TRUE(frames().empty());
  // A refused setting must not be recorded as sent, or later comparisons would start from a value
  // the receiver never got.
  EXPECT_EQ(lastSent, PanelData{});
  receiverAddress = 5;
  // The address is read anew for each frame: 5 gives 0x85 without restarting the panel. The step
  // starts from the refused 145,000 Hz, so the frame carries 145,010.
  key(kb::kPgUp);
  const Frame expected{0x85, 0x01, 0x45, 0x01, 0xB0, 0x08, 0x00, 0x80};
  EXPECT_EQ(frames(), std::vector<Frame>{expected});
}

TEST_F(ControlPanelTest, ThePanelCanBeMovedButNotClosed) {
  toolkit::message(app->desktop(), toolkit::evCommand, toolkit::cmClose, panel);
  run();
  EXPECT_TRUE(app->desktop()->contains(panel));
  // The drag takes hold of the title row and moves 5 columns left and 2 rows down, so the origin
  // goes from (40, 0) to (35, 2).
  script.press({kPanelAt.x + 10, kPanelAt.y});
  script.move({kPanelAt.x + 5, kPanelAt.y + 2});
  script.release({kPanelAt.x + 5, kPanelAt.y + 2});
  run();
  EXPECT_EQ(panel->origin(), (toolkit::Point{35, 2}));
  EXPECT_TRUE(frames().empty());
}

}  // namespace
}  // namespace pr2250
