// SPDX-License-Identifier: GPL-3.0-or-later
// The DATABASE ENTRY dialog end to end: a new record for the receiver's frequency with a
// mode chosen from the SELECT TRANSMISSION MODE list and a two-line comment, saved to
// LISTFREQ.HRD byte for byte; and the question about a changed record at quit.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

// Screen cells: the entry dialog is centred on the 80 x 23 desktop (15,3, under the menu
// bar 15,4); its mode field's text starts at dialog column 18. The mode list's dialog
// stands at 22,9 of the desktop; its rows' text starts at column 24 from screen row 11.
constexpr int kModeFieldColumn = 33;
constexpr int kModeFieldRow = 8;
constexpr int kModeListColumn = 24;
constexpr int kModeListRow = 11;

std::string cell(const TmuxSession& tmux, int row, int column, int width) {
  const std::vector<std::string> rows = tmux.screen();
  return rows.size() > static_cast<size_t>(row)
             ? cellText(rows[static_cast<size_t>(row)], column, width)
             : "";
}

// The record the dialog should write: the mode, no class flags, the comment with CR LF
// between its lines, and the panel's setting (FSK, 1.2 kHz, medium AGC, BFO 128).
Bytes expectedRecord(int32_t hertz, const std::string& mode, const std::string& comment) {
  Bytes r = pr2250::fixtures::Record(hertz, mode, 0, comment);
  pr2250::fixtures::put32(r.data() + 109, 128);
  pr2250::fixtures::put16(r.data() + 113, 5);
  pr2250::fixtures::put16(r.data() + 115, 2);
  pr2250::fixtures::put16(r.data() + 117, 1);
  return r;
}

class EntryDialogTest : public ::testing::Test {
 protected:
  void start(const PaneSetup& pane = {}) {
    tmux_ = &console_.start({}, pane);
    ASSERT_TRUE(tmux_->waitFor("FREQUENCY DATABASE")) << tmux_->screenText();
    ASSERT_TRUE(tmux_->waitFor("10.000.000")) << tmux_->screenText();
  }
  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(EntryDialogTest, NewRecordWithAChosenModeAndATwoLineComment) {
  start();
  tmux_->sendKeys({"F6"});  // to the panel
  tmux_->typeText("14235.67");
  tmux_->sendKeys({"Enter"});
  ASSERT_EQ(console_.line().read(kFrameWait, kFrameSize).size(), kFrameSize);
  tmux_->sendKeys({"F6", "IC"});  // back to the database; Ins adds the receiver's frequency
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  ASSERT_TRUE(tmux_->waitFor("14.235.670")) << tmux_->screenText();

  // Five letters open the list at the first mode not below them, the one before on top.
  tmux_->typeText("rtty-");
  ASSERT_TRUE(tmux_->waitFor("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  EXPECT_EQ(cell(*tmux_, kModeListRow, kModeListColumn, 8), "RTTY    ");
  EXPECT_EQ(cell(*tmux_, kModeListRow + 1, kModeListColumn, 8), "RTTY-50 ");
  EXPECT_EQ(cell(*tmux_, kModeFieldRow, kModeFieldColumn, 6), "RTTY- ");
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForGone("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  EXPECT_EQ(cell(*tmux_, kModeFieldRow, kModeFieldColumn, 8), "RTTY-50 ");

  tmux_->sendKeys({"Tab"});
  tmux_->typeText("Heard at dusk");
  tmux_->sendKeys({"Enter"});
  tmux_->typeText("weak, fading");
  ASSERT_TRUE(tmux_->waitFor("weak, fading")) << tmux_->screenText();
  tmux_->sendKeys({"M-s"});
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  ASSERT_TRUE(tmux_->waitFor("14.235.670  RTTY-50")) << "the list shows the new entry";

  tmux_->sendKeys({"M-x"});
  ASSERT_EQ(tmux_->waitForExit(), 0);
  EXPECT_EQ(console_.dir().read("LISTFREQ.HRD"),
            expectedRecord(14'235'670, "RTTY-50", "Heard at dusk\r\nweak, fading"));
}

struct RefusedFrequencyCase {
  const char* lang;
  const char* refusal;
};

class RefusedFrequencyTest : public EntryDialogTest,
                             public ::testing::WithParamInterface<RefusedFrequencyCase> {};

TEST_P(RefusedFrequencyTest, SaveRefusesAFrequencyTheReceiverCannotTake) {
  // Given 99999 typed (the readout keeps 99.999.000, no frame goes out), a new record
  // for it should be refused on Save with the dialog kept, and nothing written.
  start(PaneSetup{80, 25, "tmux-256color", GetParam().lang});
  tmux_->sendKeys({"F6"});
  tmux_->typeText("99999");
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor("99.999.000")) << tmux_->screenText();
  tmux_->sendKeys({"F6", "IC"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->typeText("USB");
  ASSERT_TRUE(tmux_->waitFor("USB ")) << tmux_->screenText();
  tmux_->sendKeys({"M-s"});
  ASSERT_TRUE(tmux_->waitFor(GetParam().refusal)) << tmux_->screenText();
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForGone(GetParam().refusal)) << tmux_->screenText();
  EXPECT_NE(tmux_->screenText().find("DATABASE ENTRY"), std::string::npos) << tmux_->screenText();
  EXPECT_NE(tmux_->screenText().find("99.999.000"), std::string::npos) << tmux_->screenText();
  tmux_->sendKeys({"M-c", "n"});  // Cancel, and No to keeping the typed mode
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->sendKeys({"M-x"});
  ASSERT_EQ(tmux_->waitForExit(), 0);
  EXPECT_TRUE(console_.dir().read("LISTFREQ.HRD").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, RefusedFrequencyTest,
    ::testing::Values(RefusedFrequencyCase{"C.UTF-8", "The receiver cannot tune to 99.999.000 Hz:"},
                      RefusedFrequencyCase{"nl_NL.UTF-8",
                                           "De ontvanger kan niet afstemmen op 99.999.000 Hz:"}));

TEST_F(EntryDialogTest, FullModeNamesTypedInSmallLettersAreTheModesSaved) {
  start();
  tmux_->sendKeys({"IC"});  // a new record at the receiver's frequency
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  // Each name replaces the chosen one before it: the list opens at the fifth letter and
  // the rest of the name goes on searching from there.
  for (const std::string name : {"sitor-b", "pactor-iii", "stanag-4539"}) {
    tmux_->typeText(name);
    ASSERT_TRUE(tmux_->waitFor("SELECT TRANSMISSION MODE")) << tmux_->screenText();
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitForGone("SELECT TRANSMISSION MODE")) << tmux_->screenText();
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(cell(*tmux_, kModeFieldRow, kModeFieldColumn, 12),
              upper + std::string(12 - upper.size(), ' '))
        << tmux_->screenText();
  }
  tmux_->sendKeys({"M-s"});
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  ASSERT_TRUE(tmux_->waitFor("10.000.000  STANAG-4539")) << tmux_->screenText();
  tmux_->sendKeys({"M-x"});
  ASSERT_EQ(tmux_->waitForExit(), 0);
  const Bytes file = console_.dir().read("LISTFREQ.HRD");
  ASSERT_EQ(file.size(), 121u);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 1 + file[0]), "STANAG-4539");
}

class SearchAfreshTest : public EntryDialogTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(SearchAfreshTest, ALetterThatLeadsNowhereFromTheFieldsTextSearchesAfresh) {
  // Given the list opened from "volme" (VOLMET focused), "usb" should find USB: VOLMEU
  // leads nowhere, so U starts a new search; Enter writes USB.
  start(PaneSetup{80, 25, "tmux-256color", GetParam()});
  tmux_->sendKeys({"IC"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->typeText("volme");
  ASSERT_TRUE(tmux_->waitFor("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  ASSERT_TRUE(tmux_->waitFor("VOLMET")) << tmux_->screenText();
  tmux_->typeText("usb");
  ASSERT_TRUE(tmux_->waitFor("USB ")) << tmux_->screenText();
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForGone("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  EXPECT_EQ(cell(*tmux_, kModeFieldRow, kModeFieldColumn, 7), "USB    ") << tmux_->screenText();
  tmux_->sendKeys({"M-s"});
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->sendKeys({"M-x"});
  ASSERT_EQ(tmux_->waitForExit(), 0);
  const Bytes file = console_.dir().read("LISTFREQ.HRD");
  ASSERT_EQ(file.size(), 121u);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 1 + file[0]), "USB");
}

INSTANTIATE_TEST_SUITE_P(Languages, SearchAfreshTest, ::testing::Values("C.UTF-8", "nl_NL.UTF-8"));

TEST_F(EntryDialogTest, DownOpensTheModeListAtTheTextTypedSoFar) {
  start();
  tmux_->sendKeys({"IC"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  // An empty field: the list at its top.
  tmux_->sendKeys({"Down"});
  ASSERT_TRUE(tmux_->waitFor("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  EXPECT_EQ(cell(*tmux_, kModeListRow, kModeListColumn, 4), "ALE ");
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  // Three letters and Alt+Down: the list at the first mode they begin, typing goes on.
  tmux_->typeText("rtt");
  ASSERT_TRUE(tmux_->waitFor("RTT ")) << tmux_->screenText();
  tmux_->sendKeys({"M-Down"});
  ASSERT_TRUE(tmux_->waitFor("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  EXPECT_EQ(cell(*tmux_, kModeListRow + 1, kModeListColumn, 5), "RTTY ");
  tmux_->typeText("y-7");
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForGone("SELECT TRANSMISSION MODE")) << tmux_->screenText();
  EXPECT_EQ(cell(*tmux_, kModeFieldRow, kModeFieldColumn, 8), "RTTY-75 ");
}

// Under a Dutch locale, where the question is the DOS console's.
TEST_F(EntryDialogTest, EscAndEnterInAChangedEntryAskAndPlainLettersAnswer) {
  const Bytes old = pr2250::fixtures::Record(7'000'000, "CW", 0, "old");
  console_.dir().write("LISTFREQ.HRD", old);
  start(PaneSetup{80, 25, "tmux-256color", "nl_NL.UTF-8"});
  ASSERT_TRUE(tmux_->waitFor(" 7.000.000  CW")) << tmux_->screenText();

  // Untouched: Esc closes at once.
  tmux_->sendKeys({"M-v"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  EXPECT_EQ(tmux_->screenText().find("Record is gewijzigd."), std::string::npos);

  // A changed comment: Esc asks, n drops the change.
  tmux_->sendKeys({"M-v"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->sendKeys({"Tab", "End"});
  tmux_->typeText(" and new");
  ASSERT_TRUE(tmux_->waitFor("old and new")) << tmux_->screenText();
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitFor("Record is gewijzigd.")) << tmux_->screenText();
  tmux_->typeText("n");
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  EXPECT_EQ(console_.dir().read("LISTFREQ.HRD"), old);

  // Enter in the mode field asks; Esc at the question returns; j saves and closes.
  tmux_->sendKeys({"M-v"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->sendKeys({"Tab", "End"});
  tmux_->typeText(" again");
  ASSERT_TRUE(tmux_->waitFor("old again")) << tmux_->screenText();
  tmux_->sendKeys({"BTab", "Enter"});
  ASSERT_TRUE(tmux_->waitFor("Record is gewijzigd.")) << tmux_->screenText();
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("Record is gewijzigd.")) << tmux_->screenText();
  EXPECT_TRUE(tmux_->waitFor("DATABASE ENTRY"));
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitFor("Record is gewijzigd.")) << tmux_->screenText();
  // The buttons are Dutch, and their hot letters with them: j for Ja.
  EXPECT_NE(tmux_->screenText().find(" Ja "), std::string::npos) << tmux_->screenText();
  EXPECT_NE(tmux_->screenText().find(" Nee "), std::string::npos) << tmux_->screenText();
  tmux_->typeText("j");
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  EXPECT_EQ(console_.dir().read("LISTFREQ.HRD"),
            pr2250::fixtures::Record(7'000'000, "CW", 0, "old again"));
  tmux_->sendKeys({"M-x"});
  ASSERT_EQ(tmux_->waitForExit(), 0);
}

struct QuestionCase {
  const char* name;
  const char* lang;
  const char* firstLine;
  const char* secondLine;  // two rows below the first
  friend void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }
};

class ChangedRecordTest : public EntryDialogTest,
                          public ::testing::WithParamInterface<QuestionCase> {};

// The row that holds `text`, or -1.
int rowWith(const TmuxSession& tmux, const std::string& text) {
  const std::vector<std::string> rows = tmux.screen();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
  }
  return -1;
}

TEST_P(ChangedRecordTest, ChangedRecordIsAskedAboutAtQuit) {
  const QuestionCase& q = GetParam();
  console_.dir().write("LISTFREQ.HRD", pr2250::fixtures::Record(7'000'000, "CW", 0, "old"));
  start(PaneSetup{80, 25, "tmux-256color", q.lang});
  ASSERT_TRUE(tmux_->waitFor(" 7.000.000  CW")) << tmux_->screenText();
  tmux_->sendKeys({"M-v"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  tmux_->sendKeys({"Tab", "End"});
  tmux_->typeText(" and new");
  ASSERT_TRUE(tmux_->waitFor("old and new")) << tmux_->screenText();

  // Esc at the question keeps the console running with the dialog open.
  tmux_->sendKeys({"M-x"});
  ASSERT_TRUE(tmux_->waitFor(q.firstLine)) << tmux_->screenText();
  ASSERT_TRUE(tmux_->waitFor(q.secondLine)) << tmux_->screenText();
  const int first = rowWith(*tmux_, q.firstLine);
  EXPECT_EQ(rowWith(*tmux_, q.secondLine), first + 2) << tmux_->screenText();
  // The text the operator reads is the whole text: the blank before the second line too.
  const std::string second = tmux_->screen()[static_cast<size_t>(first + 2)];
  const size_t at = second.find(q.secondLine);
  ASSERT_GT(at, 0u);
  EXPECT_EQ(second[at - 1], ' ') << second;
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone(q.firstLine)) << tmux_->screenText();
  EXPECT_TRUE(tmux_->waitFor("DATABASE ENTRY"));

  // Yes saves, and the quit goes on.
  tmux_->sendKeys({"M-x"});
  ASSERT_TRUE(tmux_->waitFor(q.firstLine)) << tmux_->screenText();
  tmux_->sendKeys({"Enter"});
  ASSERT_EQ(tmux_->waitForExit(), 0);
  EXPECT_EQ(console_.dir().read("LISTFREQ.HRD"),
            pr2250::fixtures::Record(7'000'000, "CW", 0, "old and new"));
  tmux_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ChangedRecordTest,
    ::testing::Values(
        QuestionCase{"Dutch", "nl_NL.UTF-8", "Record is gewijzigd.", " Wijzigingen bewaren ?"},
        QuestionCase{"English", "C.UTF-8", "The record has changed.", " Save the changes?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
