// SPDX-License-Identifier: GPL-3.0-or-later
// The key table's texts and its two renderings: the man page's and the F1 window's.
#include "app/key_table.h"

#include <algorithm>
#include <stdexcept>

#include "platform/terminal/cp437.h"

namespace pr2250 {
namespace {

// The texts are English, in CP437 as the screen shows them; they stay in this one table so
// that they can be translated.
const std::vector<KeySection> kSections = {
    {KeyWindow::kEverywhere,
     "Everywhere",
     "",
     {
         {"*Alt+X*", "Leave the console. Open entry dialogs with unsaved changes ask first."},
         {"*F1*",
          "List the keys of the window that has the focus, and which button *Enter* presses "
          "there; *Up*, *Down*, *PgUp* and *PgDn* scroll the list, *Esc* closes it. During a "
          "scan it lists the scan's keys, and the scan goes on.",
          true},
         {"*F10*, *Alt+P*", "The Presets menu: the PRESET VALUES dialog."},
         {"*F6*, *Shift+F6*, a click on a window",
          "Move to the next or the previous window. At start the FREQUENCY DATABASE list has "
          "the focus; *F6* reaches the RECEIVER CONTROL panel."},
         {"*Tab*, *Shift+Tab*", "Move between the controls of a window."},
         {"*Alt* with a letter",
          "Press the button or reach the control whose label shows that letter highlighted."},
         {"A letter alone, in a message box",
          "Press the button that shows it highlighted: *y* for Yes, *n* for No, *k* for OK. "
          "Elsewhere letters go to the control that has the focus."},
     },
     "",
     ""},
    {KeyWindow::kPanel,
     "RECEIVER CONTROL panel",
     "",
     {
         {"*0*-*9*, *.*",
          "Type a frequency in kilohertz; *Backspace* takes back a character, *Esc* drops the "
          "entry. Any other key (such as *Enter*) sends it."},
         {"*Ins*, *Del*", "Tune 500 Hz up or down."},
         {"*Home*, *End*", "Tune 100 Hz up or down."},
         {"*PgUp*, *PgDn*", "Tune 10 Hz up or down."},
         {"*Left*, *Right*",
          "In the frequency readout: choose the digit to step. In the BFO scale: move the BFO "
          "by one step."},
         {"*Up*, *Down*",
          "In the frequency readout: step the chosen digit. In the mode, filter and AGC boxes: "
          "choose the setting."},
         {"*Grey +*, *Grey -*",
          "Continuous tuning up or down with the step of the chosen digit, until the next key "
          "or mouse click."},
     },
     "",
     ""},
    {KeyWindow::kDatabase,
     "FREQUENCY DATABASE",
     "",
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*, *Home*, *End*, *Ctrl+PgUp*, *Ctrl+PgDn*",
          "Move in the list. With \"Tune while scrolling\" checked, each line passed tunes the "
          "receiver. The list follows the receiver: a frequency tuned on the panel focuses the "
          "entry at or above it on the fifth line; above every entry the focus stands on an "
          "empty line after the last."},
         {"*Enter*, *Alt+A*, *Ins*",
          "Add the receiver's frequency: opens a DATABASE ENTRY dialog."},
         {"*Alt+T*", "Tune the receiver to the focused entry."},
         {"*0*-*9*, *.*",
          "Type a frequency in kilohertz: the RECEIVER CONTROL panel takes the focus and the "
          "entry, as after *F6*, and *Enter* sends it."},
         {"*Space*, double click, *Alt+V*", "View or edit the focused entry's record."},
         {"*Del*",
          "Delete the focused entry's frequency: \"Delete 14.235.670 USB ...?\" (with the "
          "first words of its comment) asks first. Yes takes every record of that frequency "
          "out of LISTFREQ.HRD for good, also an older one the list never showed, so that no "
          "rebuild of the index brings it back: the remaining records are written as a "
          "complete new LISTFREQ.HRD beside the old one, forced to the disk and renamed over "
          "it, and the index follows. The list focuses the entry after it (the one before, for "
          "the last). An entry dialog open on that frequency closes. When the new file cannot "
          "be written a message says why and nothing changes."},
         {"*Ctrl+F*",
          "Find: a one-line field opens over the window's foot with the last query. A query "
          "that is wholly a number (digits with at most one point, as in _14235.67_) is a "
          "frequency in kHz and focuses the nearest entry. Any other text is looked for in the "
          "mode names and the comments, regardless of case, accented letters counting as plain "
          "ones (_danemark_ finds D\x84"
          "nemark); each *Enter* focuses the next entry that "
          "holds it after the focused one, going round to the first after the last. *Esc* "
          "closes the field. Finding tunes nothing: *Alt+T* then tunes the entry found. When "
          "the comments cannot be read a message says so and only the modes are searched."},
         {"*F3*",
          "Find the next entry for the last query, without the field (with no query yet, open "
          "it)."},
         {"*Alt+S*", "Open the SCAN SELECTION dialog."},
     },
     "*Enter* presses Add Receiver Freq., the default button, unless another button has the "
     "focus.",
     ""},
    {KeyWindow::kEntry,
     "DATABASE ENTRY",
     "The frequency is shown, not edited. The transmission mode field turns letters into "
     "capitals and opens the SELECT TRANSMISSION MODE list by itself once five characters are "
     "typed into an empty field; *Down* or *Alt+Down* opens it at once, at the text typed so "
     "far. In the list, typed letters (in either case) go on finding a mode from what the field "
     "holds, so a full name typed into the field finds that name (a first letter that leads "
     "nowhere from there starts a new search); *Backspace* takes typed "
     "letters back, *Enter* or a double click chooses the mode, and *Esc* leaves the field as "
     "typed. *Tab* moves to the comment: 80 characters, *Enter* starts a new line.",
     {
         {"*Alt+S*",
          "Save the record. A mode that is not in the catalogue is refused (choose UNKNOWN "
          "when none fits). A new record for a frequency already in the database asks whether "
          "to overwrite it, then whether to keep its old comment. A new frequency is refused "
          "when the receiver cannot tune to it (above 29,999.99 kHz), or when the database "
          "holds 16,380 frequencies or its file 32,768 records."},
         {"*Alt+D*",
          "Delete (a record from the database only): as *Del* in the FREQUENCY DATABASE list, "
          "for this dialog's frequency; on Yes the dialog closes."},
         {"*Esc*, *Alt+C*, *Enter* outside the comment",
          "Close the dialog (Cancel is the default button). When the mode or the comment was "
          "changed, \"Record is gewijzigd.\" asks first: Yes saves and closes (a refused save "
          "keeps the dialog open), No closes without saving, Esc returns to the dialog."},
     },
     "*Enter* outside the comment presses Cancel, the default button, unless Save has the "
     "focus: it does not save. *Alt+S* saves.",
     ""},
    {KeyWindow::kModeList,
     "SELECT TRANSMISSION MODE",
     "",
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*, *Home*, *End*", "Move in the list of modes."},
         {"letters",
          "Go on finding a mode from what the mode field holds, in either case; a first "
          "letter that no mode continues it with starts a new search (_volme_ then _usb_ "
          "finds USB)."},
         {"*Backspace*", "Take typed letters back."},
         {"*Enter*, double click", "Choose the mode for the field."},
         {"*Esc*", "Leave the field as typed."},
     },
     "*Enter* chooses the mode under the cursor.",
     ""},
    {KeyWindow::kScan,
     "SCAN SELECTION",
     "",
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*",
          "Move in the list of modes; *Enter* marks or unmarks the mode under the cursor, and "
          "a marked mode shows a check mark (*\\** where the terminal shows only ASCII) before "
          "its name. A click gives the list the focus without moving the cursor."},
         {"Letters and digits",
          "Move to the first mode that begins with what was typed (small letters as capitals); "
          "*Backspace* takes the last character back, and after *Enter* the next letters look "
          "afresh. Letters never press a button here: use *Alt* with the letter."},
         {"*Alt+D*, then *Up*, *Down*",
          "Set the dwell time, 1 to 15 seconds. The dialog opens with the dwell time it last "
          "closed with (1 the first time, 2 with *--audio*)."},
         {"*Alt+S*",
          "Start the scan: every database entry of a marked mode is tuned in turn, from the "
          "first, forward, dwelling the dwell time on each; the first is tuned at once. The "
          "dialog hides but keeps the keyboard, and the status line shows the scan: \"SCAN "
          "3/12 8.456.500 FAX\", the place of the entry held among those scanned, its "
          "frequency and mode. With no entry of a marked mode a message says so and nothing "
          "runs."},
         {"*Space*",
          "While scanning: pause (the dialog shows again, the status line says \"SCAN "
          "paused\"). While paused: resume where the scan stopped, in the same direction, with "
          "the dwell time now set. After a mark was changed there is nothing to resume: start "
          "again.",
          true},
         {"*Up*, *Down*", "While scanning: reverse the direction.", true},
         {"*Esc*, *Alt+E*",
          "End the scan and close the dialog; the entry tuned last stays tuned. While the F1 "
          "list is open *Esc* closes the list, not the scan.",
          true},
         {"*Alt+C*", "Clear all marks. A running scan goes on over the entries already flagged."},
         {"*L*",
          "With *--audio*, while scanning: lock the held entry out of the scan and move on at "
          "once. Locked-out entries are skipped until *Alt+C* clears the marks.",
          true, true},
     },
     "No button is the default: *Enter* presses the button that has the focus.",
     "The entries flagged by the last start are kept with the index in FREQLIST.NDX; the "
     "marked modes and the dwell time are kept in the state file (see *STATE*). With *--audio* "
     "the dialog also has the signal controls (see *LISTENING SCAN*)."},
    {KeyWindow::kPresets,
     "PRESET VALUES",
     "The receiver address (0 to 63) and the three frequency offsets (0 to 7990 Hz) are kept "
     "in Plessey.SYS; the offsets are stored only. The line under the COM buttons shows the "
     "device of the button under the cursor.",
     {
         {"*Up*, *Down*, *Left*, *Right*", "On the serial port: choose COM1 to COM4."},
         {"*Alt+O*",
          "Apply the values. A value out of its range is refused with a message, and its field "
          "gets the focus; a new COM port is opened at once."},
         {"*Esc*, *Alt+C*, *Enter* in a field", "Close the dialog without applying anything."},
     },
     "*Enter* presses Cancel, the default button, unless Ok has the focus: nothing is applied. "
     "*Alt+O* applies.",
     ""},
};

// The F1 window's heading during a scan, over the keys the scan takes.
constexpr const char* kRunningScanTitle = "A running scan";

constexpr int kManWidth = 80;
// A key's action follows a tab, in lines of at most this many characters.
constexpr int kManActionWidth = 76;
constexpr int kHelpIndent = 4;

// Greedy word wrap at `width` cells.
std::vector<std::string> wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The text as the F1 window shows it: scdoc's bold and underline marks left out, an
// escaped character kept.
std::string withoutMarkup(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\\' && c[1] != '\0') {
      out += *++c;
    } else if (*c != '*' && *c != '_') {
      out += *c;
    }
  }
  return out;
}

// The man page is UTF-8.
std::string utf8(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) {
    const char32_t u = platform::cp437ToUnicode(static_cast<uint8_t>(c));
    if (u < 0x80) {
      out += c;
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

void addParagraph(std::string& out, const char* text) {
  if (*text == '\0') return;
  for (const std::string& line : wrap(text, kManWidth)) out += utf8(line) + "\n";
  out += "\n";
}

void addHelpParagraph(std::vector<std::string>& out, const char* text, int indent, int width) {
  for (const std::string& line : wrap(withoutMarkup(text), width - indent))
    out.push_back(std::string(static_cast<size_t>(indent), ' ') + line);
}

void addHelpKey(std::vector<std::string>& out, const KeyLine& key, int width) {
  addHelpParagraph(out, key.keys, 0, width);
  addHelpParagraph(out, key.action, kHelpIndent, width);
}

void addHelpSection(std::vector<std::string>& out, const KeySection& section, int width) {
  out.push_back(section.title);
  out.push_back("");
  for (const char* paragraph : {section.enterPresses, section.intro}) {
    if (*paragraph == '\0') continue;
    addHelpParagraph(out, paragraph, 0, width);
    out.push_back("");
  }
  for (const KeyLine& key : section.keys) addHelpKey(out, key, width);
}

}  // namespace

const KeySection& keySection(KeyWindow window) {
  for (const KeySection& s : kSections) {
    if (s.window == window) return s;
  }
  throw std::logic_error("a window without keys");
}

std::string manKeysSection() {
  std::string out = "# KEYS\n\n";
  for (const KeySection& section : kSections) {
    out += "## " + utf8(section.title) + "\n\n";
    addParagraph(out, section.intro);
    for (const KeyLine& key : section.keys) {
      out += utf8(key.keys) + "\n";
      for (const std::string& line : wrap(key.action, kManActionWidth))
        out += "\t" + utf8(line) + "\n";
      out += "\n";
    }
    addParagraph(out, section.enterPresses);
    addParagraph(out, section.outro);
  }
  return out;
}

std::vector<std::string> helpLines(KeyWindow window, bool scanning, int width, bool listening) {
  std::vector<std::string> lines;
  if (scanning) {
    lines = {kRunningScanTitle, ""};
    for (const KeyWindow w : {KeyWindow::kScan, KeyWindow::kEverywhere}) {
      for (const KeyLine& key : keySection(w).keys) {
        if (key.whileScanning && (listening || !key.listeningOnly)) addHelpKey(lines, key, width);
      }
    }
    return lines;
  }
  KeySection shown = keySection(window);
  if (!listening) std::erase_if(shown.keys, [](const KeyLine& key) { return key.listeningOnly; });
  addHelpSection(lines, shown, width);
  if (window != KeyWindow::kEverywhere) {
    lines.push_back("");
    addHelpSection(lines, keySection(KeyWindow::kEverywhere), width);
  }
  return lines;
}

}  // namespace pr2250
