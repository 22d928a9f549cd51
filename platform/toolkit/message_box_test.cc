// The message box: titles, size and centring, line breaks and centred lines,
// the returned commands, and the idle callback during its run.
#include "platform/toolkit/message_box.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

class MessageBoxTest : public testing::ControlTest {
 protected:
  // Runs a box and captures the screen while it is shown.
  uint16_t show(std::string_view text, uint16_t options, std::vector<uint16_t> keys) {
    app.onIdle = [this, keys] {
      app.flushScreen();
      shown.clear();
      for (int y = 0; y < env.screen.size().y; ++y) shown.push_back(env.screen.rowText(y));
      for (uint16_t k : keys) env.input.key(k);
      app.onIdle = nullptr;
    };
    return messageBox(text, options);
  }
  // The rows of the box: from its top frame row to its bottom one.
  std::vector<std::string> boxRows() const {
    std::vector<std::string> rows;
    for (const std::string& r : shown) {
      if (r.find('\xC9') != std::string::npos || !rows.empty()) rows.push_back(r);
      if (r.find('\xBC') != std::string::npos) break;
    }
    return rows;
  }
  std::vector<std::string> shown;
};

TEST_F(MessageBoxTest, ReturnsTheCommandOfTheChosenButton) {
  struct Case {
    uint16_t options;
    std::vector<uint16_t> keys;
    uint16_t result;
  };
  const Case cases[] = {
      {mfError | mfOKButton, {kb::kEnter}, cmOK},
      {mfError | mfOKButton, {kb::kEsc}, cmCancel},
      {mfInformation | mfYesButton | mfNoButton, {kb::kEnter}, cmYes},
      {mfInformation | mfYesButton | mfNoButton, {altCode('N')}, cmNo},
      {mfInformation | mfYesButton | mfNoButton, {kb::kTab, kb::kSpace}, cmNo},
      {mfInformation | mfYesButton | mfNoButton, {kb::kEsc}, cmCancel},
      {mfConfirmation | mfYesNoCancel, {kb::kTab, kb::kTab, kb::kEnter}, cmCancel},
      {mfWarning | mfOKCancel, {altCode('K')}, cmOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show("Text", c.options, c.keys), c.result) << std::hex << c.options;
  }
  EXPECT_GE(app.idleCalls, 8) << "the idle callback runs during the box";
}

TEST_F(MessageBoxTest, TitlesOfTheKinds) {
  const std::pair<uint16_t, std::string> kinds[] = {{mfError, " Error "},
                                                    {mfWarning, " Warning "},
                                                    {mfInformation, " Information "},
                                                    {mfConfirmation, " Confirm "}};
  for (const auto& [kind, title] : kinds) {
    show("x", kind | mfOKButton, {kb::kEsc});
    ASSERT_FALSE(boxRows().empty());
    EXPECT_NE(boxRows().front().find(title), std::string::npos) << title;
  }
}

TEST_F(MessageBoxTest, IsSizedToItsTextCentredWithBreaksAndCentredLines) {
  const std::string text =
      "Transmission mode is not listed.\r\x03"
      "Find a listed mode or select\r\x03"
      "UNKNOWN";
  show(text, mfError | mfOKButton, {kb::kEnter});
  const std::vector<std::string> rows = boxRows();
  // Three text lines: frame, blank, three lines, blank, button and its shadow, frame.
  ASSERT_EQ(rows.size(), 9u);
  const size_t left = rows[0].find('\xC9');
  const size_t right = rows[0].find('\xBB');
  EXPECT_EQ(right - left + 1, 38u) << "32 characters of text and three columns each side";
  EXPECT_EQ(left, (80 - 38) / 2) << "centred on the 80-column desktop";
  int top = 0;
  for (int y = 0; y < static_cast<int>(shown.size()); ++y) {
    if (shown[static_cast<size_t>(y)] == rows[0]) top = y;
  }
  EXPECT_EQ(top, 1 + (23 - 9) / 2) << "centred below the menu bar";
  EXPECT_EQ(rows[2].substr(left + 3, 32), "Transmission mode is not listed.");
  EXPECT_EQ(rows[3].substr(left + 3, 32), "  Find a listed mode or select  ");
  EXPECT_EQ(rows[4].substr(left + 3, 32), "            UNKNOWN             ");
  EXPECT_NE(rows[6].find("OK"), std::string::npos);
}

TEST_F(MessageBoxTest, LongTextIsWrappedAndWithoutApplicationTheBoxCancels) {
  const std::string text =
      "\x03No frequencies complying with the selected transmission mode(s) found.";
  show(text, mfInformation | mfOKButton, {kb::kEnter});
  const std::vector<std::string> rows = boxRows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_NE(rows[2].find("No frequencies complying with the selected transmission"),
            std::string::npos);
  EXPECT_NE(rows[3].find("mode(s) found."), std::string::npos);
  Application::clearRunning();
  EXPECT_EQ(messageBox("x", mfOKButton), cmCancel);
}

}  // namespace
}  // namespace toolkit
