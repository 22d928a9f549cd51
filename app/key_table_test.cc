// SPDX-License-Identifier: GPL-3.0-or-later
// The key table: the man page's KEYS section is the table's rendering, and the F1
// window's lines for each window fit and say which button Enter presses.
#include "app/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "platform/system/man_page_synopsis.h"
#include "platform/system/scoped_language.h"

namespace pr2250 {
namespace {

// A file that can't be opened yields an empty string here, so it shows up as a failed search for
// the heading in the caller.
std::string manPageSource() {
  std::ifstream in(PR2250RC_MAN_PAGE_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(KeyTableTest, TheManPagesKeysSectionIsTheTable) {
  const std::string page = manPageSource();
  const size_t begin = page.find("# KEYS\n");
  ASSERT_NE(begin, std::string::npos);
  // The pattern needs a single # and a space at the start of a line, so a "## " subheading does
  // not end the section.
  const size_t end = page.find("\n# ", begin + 1);
  ASSERT_NE(end, std::string::npos);
  // The match starts at the newline of the blank line, and the + 1 keeps that newline, as
  // manKeysSection() ends with it too. For "# KEYS\nx\n\n# B", begin is 0 and end is 9, so ten
  // characters are compared, up to the "# B".
  EXPECT_EQ(page.substr(begin, end + 1 - begin), manKeysSection())
      << "doc/man/pr2250rc.1.scd's KEYS section should read, from the table in "
         "app/key_table.cc:\n"
      << manKeysSection();
}

TEST(KeyTableTest, TheManPagesSynopsisNamesEveryOption) {
  const std::string synopsis = platform::manPageSynopsis(PR2250RC_MAN_PAGE_SOURCE);
  // Stops here when no synopsis was found, so that the comparison below has text to work on.
  ASSERT_FALSE(synopsis.empty());
  EXPECT_EQ(platform::optionsMissingFrom(synopsis, commandLineOptions()), "");
}

TEST(KeyTableTest, F1SpeaksTheOperatorsLanguageAndQuotesTheQuestionInIt) {
  // The man page stays English; F1 follows the operator's language, the question with it.
  const struct {
    const char* locale;
    const char* heading;
    const char* question;
    const char* letters;
  } cases[] = {
      {"C.UTF-8", "Everywhere", "\"The record has changed. Save the changes?\"", "y for Yes"},
      {"nl_NL.UTF-8", "Overal", "\"Record is gewijzigd. Wijzigingen bewaren ?\"", "j voor Ja"},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so one case's language is gone before the next is installed.
    const platform::ScopedLanguage language(c.locale);
    ASSERT_TRUE(language.installed()) << c.locale;
    std::string text;
    // The width of 200 leaves room for the quoted question on one line; wrapped, it would have a
    // newline inside it and the searches below would miss it.
    for (const std::string& line : helpLines(KeyWindow::kEntry, false, 200)) text += line + "\n";
    EXPECT_NE(text.find(c.heading), std::string::npos) << c.locale << "\n" << text;
    EXPECT_NE(text.find(c.question), std::string::npos) << c.locale << "\n" << text;
    EXPECT_NE(text.find(c.letters), std::string::npos) << c.locale << "\n" << text;
    // Checked inside the loop, while the case's language is in force, to show that the man page's
    // text does not follow it.
    EXPECT_NE(manKeysSection().find("\"The record has changed. Save the changes?\""),
              std::string::npos)
        << c.locale;
  }
}

TEST(KeyTableTest, F1GivesDeleteOneLine) {
  const std::vector<std::string> lines = helpLines(KeyWindow::kDatabase, false, 200);
  // Matches a whole line, so the key must stand alone, with its action on the line after it.
  const auto del = std::find(lines.begin(), lines.end(), "Del");
  ASSERT_NE(del, lines.end());
  ASSERT_NE(del + 1, lines.end());
  // The rfind from position 0 asks whether the line starts with four spaces, which would make it a
  // second line of the action.
  EXPECT_TRUE(del + 2 == lines.end() || (del + 2)->rfind("    ", 0) != 0) << *(del + 1);
}

TEST(KeyTableTest, EveryWindowHasItsKeysAndTheDialogsTheirEnterButton) {
  struct Case {
    KeyWindow window;
    const char* title;
    const char* enter;  // what the lines say of Enter; "" for a window without buttons
  };
  const Case cases[] = {
      {KeyWindow::kPanel, "RECEIVER CONTROL panel", ""},
      {KeyWindow::kDatabase, "FREQUENCY DATABASE", "Enter presses Add Receiver Freq."},
      {KeyWindow::kEntry, "DATABASE ENTRY", "Enter outside the comment presses Cancel"},
      {KeyWindow::kModeList, "SELECT TRANSMISSION MODE", "Enter chooses the mode"},
      {KeyWindow::kScan, "SCAN SELECTION", "Enter presses the button that has the focus"},
      {KeyWindow::kPresets, "PRESET VALUES", "Enter presses Cancel"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = helpLines(c.window, false, 60);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.title);
    std::string text;
    for (const std::string& line : lines) {
      // Counts bytes, which is at least as strict as counting cells: a character outside ASCII
      // takes more than one byte.
      EXPECT_LE(line.size(), 60u) << line;
      for (const char* markup : {"*Alt", "Enter*", "\\"})
        EXPECT_EQ(line.find(markup), std::string::npos) << "no markup: " << line;
      // Joined by a space rather than a newline, so a sentence wrapped at 60 columns can still be
      // found whole.
      text += line + " ";
    }
    if (*c.enter != '\0') {
      EXPECT_NE(text.find(c.enter), std::string::npos) << c.title;
    }
    EXPECT_NE(text.find("Everywhere"), std::string::npos) << c.title;
    EXPECT_NE(text.find("Alt+X"), std::string::npos) << c.title;
  }
}

TEST(KeyTableTest, DuringAScanOnlyTheScansKeysShow) {
  const std::vector<std::string> lines = helpLines(KeyWindow::kScan, true, 60);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  EXPECT_EQ(lines.front(), "A running scan");
  // The newlines on both sides make each key match a full line; the heading checked above supplies
  // the one before the first key.
  for (const char* key : {"\nSpace\n", "\nUp, Down\n", "\nEsc, Alt+E\n", "\nF1\n"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  for (const char* other : {"Alt+D", "Alt+C", "Alt+X", "Everywhere", "\nL\n"})
    EXPECT_EQ(text.find(other), std::string::npos) << other;
}

TEST(KeyTableTest, TheLockoutKeyIsListedOnlyWhenTheScanListens) {
  for (const bool scanning : {true, false}) {
    for (const bool listening : {true, false}) {
      std::string text;
      for (const std::string& line : helpLines(KeyWindow::kScan, scanning, 60, listening))
        text += line + "\n";
      // Presence must equal `listening` in all four combinations, so a running scan alone neither
      // adds nor hides the key.
      EXPECT_EQ(text.find("\nL\n") != std::string::npos, listening) << scanning;
    }
  }
}

}  // namespace
}  // namespace pr2250
