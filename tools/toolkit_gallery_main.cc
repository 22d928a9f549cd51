// SPDX-License-Identifier: GPL-3.0-or-later
// A gallery of the toolkit's dialog controls in a real terminal: one dialog with
// every control, and buttons and a menu that show a message box of each kind,
// so that the look and the keys can be tried by hand. Alt+X ends it.
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/system/clock.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/memo.h"
#include "platform/toolkit/message_box.h"
#include "platform/toolkit/scroll_bar.h"
#include "platform/toolkit/static_text.h"

namespace {

using namespace toolkit;  // NOLINT: a small tool that uses nothing else

// Shows one dialog and lets five commands, sent by its buttons or mostly also by the menu, open a
// message box. GalleryApp::handleEvent() picks these commands out by their range, so their numbers
// must stay next to each other, and show() opens the box and writes its answer into the dialog.
// buildGallery() makes the controls once, and the pointers it returns are how the clock, the
// status text and the data summary reach them later. idle() and nextDeadlineMs() work as a pair to
// keep the clock text going.
constexpr uint16_t cmShowError = 2001;
constexpr uint16_t cmShowWarning = 2002;
constexpr uint16_t cmShowInformation = 2003;
constexpr uint16_t cmShowConfirmation = 2004;
constexpr uint16_t cmShowData = 2005;

// The row numbers of the mode list index this array directly, both for the list's text and in
// dataSummary().
constexpr std::array<const char*, 8> kModes = {"AM",  "CW",  "FAX",     "FSK",
                                               "ISB", "LSB", "UNKNOWN", "USB"};

std::string commandName(uint16_t command) {
  switch (command) {
    case cmOK:
      return "OK";
    case cmYes:
      return "Yes";
    case cmNo:
      return "No";
    case cmCancel:
      return "Cancel";
    default:
      // A command without a name here is shown by its number.
      return std::to_string(command);
  }
}

// The dialog with one of each control.
struct Gallery {
  // None of these pointers owns anything: the controls belong to the dialog and the dialog to the
  // desktop, so they hold only while the dialog exists.
  Dialog* dialog = nullptr;
  InputLine* name = nullptr;
  RadioButtons* port = nullptr;
  CheckBoxes* options = nullptr;
  Memo* comment = nullptr;
  ListBox* numbers = nullptr;
  ListBox* modes = nullptr;
  StaticText* status = nullptr;
  StaticText* clock = nullptr;
};

// insert() takes over a control and hands back a plain pointer to it, which later controls and the
// returned Gallery use. A control must therefore be inserted before its label, and a scroll bar
// before its list.
Gallery buildGallery(Desktop& desktop) {
  Gallery g;
  auto d = std::make_unique<Dialog>(Rect{0, 0, 76, 22}, "CONTROL GALLERY");
  d->options |= ofCentered;
  // Clears this one flag and keeps the others; the cast is there because ~ works on an int.
  d->flags &= static_cast<uint8_t>(~wfClose);

  g.name = d->insert(std::make_unique<InputLine>(Rect{11, 2, 33, 3}, 40));
  g.name->setText("A text longer than its field scrolls");
  // The letter between the tildes is the shortcut, and the last argument is the control it leads
  // to.
  d->insert(std::make_unique<Label>(Rect{1, 2, 11, 3}, "~N~ame", g.name));
  auto* disabled = d->insert(std::make_unique<InputLine>(Rect{11, 3, 33, 4}, 20));
  disabled->setText("display only");
  disabled->enable(false);
  d->insert(std::make_unique<Label>(Rect{1, 3, 11, 4}, "Disabled", disabled));

  g.port = d->insert(std::make_unique<RadioButtons>(
      Rect{2, 6, 24, 8}, std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
  // Both fields are set to the same index, so the marked button and the one the cursor is on
  // agree: 2 is the third, COM3.
  g.port->value = 2;
  g.port->sel = 2;
  d->insert(std::make_unique<Label>(Rect{2, 5, 20, 6}, "~P~ort", g.port));
  g.options = d->insert(std::make_unique<CheckBoxes>(
      Rect{2, 10, 34, 13},
      std::vector<std::string>{"~T~une while scrolling", "~U~pper case", "~R~epeat"}));
  d->insert(std::make_unique<Label>(Rect{2, 9, 20, 10}, "~O~ptions", g.options));

  g.comment = d->insert(std::make_unique<Memo>(Rect{3, 15, 35, 18}));
  g.comment->setText("Up to 80 bytes,\r\nlines end in CR LF.");
  d->insert(std::make_unique<Label>(Rect{3, 14, 12, 15}, "Co~m~ment", g.comment));

  auto* bar = d->insert(std::make_unique<ScrollBar>(Rect{73, 3, 74, 9}));
  // Six rows in two columns show 12 of the 40 lines at a time, so the list has to scroll.
  g.numbers = d->insert(std::make_unique<ListBox>(Rect{39, 3, 73, 9}, 2, bar));
  g.numbers->newList(40, [](int i) { return "Line " + std::to_string(i); });
  d->insert(std::make_unique<Label>(Rect{39, 2, 70, 3}, "~L~ist in two columns", g.numbers));
  // The rectangle has no width and no height: the list has a scroll bar to work with, but nothing
  // of it is drawn.
  auto* hiddenBar = d->insert(std::make_unique<ScrollBar>(Rect{1, 1, 1, 1}));
  g.modes = d->insert(std::make_unique<ListBox>(Rect{39, 11, 60, 15}, 1, hiddenBar));
  g.modes->newList(static_cast<int>(kModes.size()), [](int i) { return std::string(kModes[i]); });
  g.modes->showCursor();
  d->insert(std::make_unique<Label>(Rect{39, 10, 72, 11}, "Mo~d~es (zero-size bar)", g.modes));

  g.status = d->insert(std::make_unique<StaticText>(Rect{39, 16, 74, 17}, "No box shown yet."));
  g.clock = d->insert(std::make_unique<StaticText>(Rect{39, 17, 74, 18}, ""));
  d->insert(std::make_unique<StaticText>(
      Rect{2, 1, 74, 2}, "\x03Tab moves, Alt+letter jumps, Enter presses the default button."));

  const std::array<std::pair<const char*, uint16_t>, 5> buttons = {
      {{"~E~rror", cmShowError},
       {"~W~arning", cmShowWarning},
       {"~I~nfo", cmShowInformation},
       {"~C~onfirm", cmShowConfirmation},
       {"D~a~ta", cmShowData}}};
  // Each button is 12 columns wide and starts 14 after the one before: 2, 16, 30, 44 and 58. The
  // last ends at 70, inside the dialog's 76, so a sixth would not fit.
  int x = 2;
  for (const auto& [title, command] : buttons) {
    // Just one button may answer Enter from elsewhere in the dialog, and here it is the data box.
    const uint8_t flags = command == cmShowData ? bfDefault : bfNormal;
    d->insert(std::make_unique<Button>(Rect{x, 19, x + 12, 21}, title, command, flags));
    x += 14;
  }
  d->selectNext(false);
  // The desktop owns the dialog from here on and `d` is empty, so g.dialog is the way to reach it.
  g.dialog = desktop.insert(std::move(d));
  return g;
}

// Handed to the Application constructor, which supplies the rectangle. The outer item has command
// 0 because it only opens its submenu; the inner ones send the same commands as the buttons,
// without the data box.
std::unique_ptr<MenuBar> galleryMenu(const Rect& r) {
  return std::make_unique<MenuBar>(
      r, std::vector<MenuItem>{{"~B~oxes",
                                0,
                                0,
                                0,
                                {{"~E~rror box", cmShowError, 0, 0, {}},
                                 {"~W~arning box", cmShowWarning, 0, 0, {}},
                                 {"~I~nformation box", cmShowInformation, 0, 0, {}},
                                 {"~C~onfirmation box", cmShowConfirmation, 0, 0, {}}}}});
}

class GalleryApp : public Application {
 public:
  // The desktop belongs to the base class, which is complete before this body runs, so the dialog
  // can be put on it here.
  explicit GalleryApp(Environment env) : Application(env, galleryMenu) {
    gallery_ = buildGallery(*desktop());
  }

  void handleEvent(Event& event) override {
    // The base class goes first, so the test below sees only what it leaves in the event.
    Application::handleEvent(event);
    if (event.what != evCommand) return;
    const uint16_t command = event.message.command;
    if (command < cmShowError || command > cmShowData) return;
    // Marks the command as handled before the box opens, since the box runs until it is answered.
    clearEvent(event);
    show(command);
  }

  // The clock keeps going while a message box runs: the idle callback does it.
  void idle() override {
    const platform::LocalDateTime t = clock().localNow();
    char text[40];
    std::snprintf(text, sizeof text, "Idle clock %02d:%02d:%02d", t.hour, t.minute, t.second);
    // Idle calls come more often than the second changes; leaving an equal text alone avoids
    // needless drawing.
    if (gallery_.clock->text() != text) gallery_.clock->setText(text);
  }
  std::optional<int64_t> nextDeadlineMs() override {
    const int64_t now = clock().monotonicMs();
    // The next full second of the monotonic clock: 12,345 gives 13,000, and exactly 13,000 gives
    // 14,000, so the deadline always lies ahead.
    return now - now % 1000 + 1000;
  }

 private:
  void show(uint16_t command) {
    // Keeps a defined answer for the default case, where no box is shown.
    uint16_t result = cmCancel;
    switch (command) {
      case cmShowError:
        result = messageBox(*this, "Getal moet tussen    0 en   63 liggen.", mfError | mfOKButton);
        break;
      case cmShowWarning:
        // \r ends a line and \x03 centres the one after it. The literal is split before "Find"
        // because F is a hex digit and would otherwise become part of the escape.
        result = messageBox(*this,
                            "Transmission mode is not listed.\r\x03"
                            "Find a listed mode or select\r\x03"
                            "UNKNOWN",
                            mfWarning | mfOKButton);
        break;
      case cmShowInformation:
        result = messageBox(
            *this, "\x03No frequencies complying with the selected transmission mode(s) found.",
            mfInformation | mfOKButton);
        break;
      case cmShowConfirmation:
        result = messageBox(*this, "\x03Record is gewijzigd.\r\r\x03 Wijzigingen bewaren ?",
                            mfConfirmation | mfYesNoCancel);
        break;
      case cmShowData:
        result = messageBox(*this, dataSummary(), mfInformation | mfOKButton);
        break;
      default:
        break;
    }
    // Reached only after the box has closed, so the dialog shows the answer to the latest box.
    gallery_.status->setText("Last box returned " + commandName(result) + ".");
  }

  std::string dataSummary() const {
    const Gallery& g = gallery_;
    // Reads the controls at the moment of the call, so the box shows what has been typed and
    // chosen so far. The focused row must lie within kModes, whose size is also the list's length.
    return "Name: " + g.name->text + "\rPort index: " + std::to_string(g.port->value) +
           "\rOptions mask: " + std::to_string(g.options->value) +
           "\rComment: " + std::to_string(g.comment->text().size()) + " of 80 bytes" +
           "\rList focus: " + std::to_string(g.numbers->focused) + ", mode " +
           std::string(kModes[static_cast<size_t>(g.modes->focused)]);
  }

  Gallery gallery_;
};

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<platform::NcursesTerminal> terminal =
      platform::NcursesTerminal::open(platform::TerminalOptions{}, error);
  if (terminal == nullptr) {
    std::fprintf(stderr, "toolkit-gallery: %s\n", error.c_str());
    return 1;
  }
  platform::TerminalGuard guard;
  platform::SystemClock clock;
  {
    // The application holds on to the terminal and the clock, so the inner block destroys it
    // before the terminal is restored.
    GalleryApp app({*terminal, *terminal, clock});
    app.run();
  }
  terminal->restore();
  return 0;
}
