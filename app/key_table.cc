// SPDX-License-Identifier: GPL-3.0-or-later
// The key table's texts and its two renderings: the man page's and the F1 window's.
#include "app/key_table.h"

#include <algorithm>
#include <stdexcept>

#include "platform/system/translation.h"

namespace pr2250 {
namespace {

// Marks a text of the table for translation: the man page shows it in English, F1 in the
// operator's language.
constexpr const char* helpText(const char* english) { return english; }

// The texts are English, in UTF-8, with the man page's markup; they stay in this one table
// so that they can be translated.
const std::vector<KeySection> kSections = {
    {KeyWindow::kEverywhere,
     helpText("Everywhere"),
     "",
     {
         {"*Alt+X*",
          helpText("Leave the console. Open entry dialogs with unsaved changes ask first.")},
         {"*F1*",
          helpText(
              "List the keys of the window that has the focus, and which button *Enter* presses "
              "there; *Up*, *Down*, *PgUp* and *PgDn* scroll the list, *Esc* closes it. During a "
              "scan it lists the scan's keys, and the scan goes on."),
          true},
         {"*F4*",
          helpText(
              "With *--audio*: the HEARD window, the holds of the listening scan. It opens from "
              "the desktop and over a running scan, which goes on; not from a dialog."),
          true, true},
         {"*F10*, *Alt+P*", helpText("The Presets menu: the PRESET VALUES dialog.")},
         {helpText("*F6*, *Shift+F6*, a click on a window"),
          helpText(
              "Move to the next or the previous window. At start the FREQUENCY DATABASE list has "
              "the focus; *F6* reaches the RECEIVER CONTROL panel.")},
         {"*Tab*, *Shift+Tab*", helpText("Move between the controls of a window.")},
         {helpText("The mouse wheel"),
          helpText(
              "Over a list (the database, the modes, the scan's modes, the F1 list of keys): "
              "scroll it three lines a notch. The focus stays where it is, so nothing is tuned "
              "or chosen, not even with \"Tune while scrolling\". Over the RECEIVER CONTROL "
              "panel's readouts it tunes.")},
         {helpText("*Alt* with a letter"),
          helpText(
              "Press the button or reach the control whose label shows that letter highlighted.")},
         {helpText("A letter alone, in a message box"),
          helpText(
              "Press the button that shows it highlighted: *y* for Yes, *n* for No, *k* for OK. "
              "Elsewhere letters go to the control that has the focus.")},
     },
     "",
     ""},
    {KeyWindow::kPanel,
     helpText("RECEIVER CONTROL panel"),
     "",
     {
         {"*0*-*9*, *.*",
          helpText(
              "Type a frequency in kilohertz; *Backspace* takes back a character, *Esc* drops the "
              "entry. Any other key (such as *Enter*) sends it.")},
         {"*Ins*, *Del*", helpText("Tune 500 Hz up or down.")},
         {"*Home*, *End*", helpText("Tune 100 Hz up or down.")},
         {"*PgUp*, *PgDn*", helpText("Tune 10 Hz up or down.")},
         {"*Left*, *Right*",
          helpText(
              "In the frequency readout: choose the digit to step. In the BFO scale: move the BFO "
              "by one step.")},
         {"*Up*, *Down*",
          helpText(
              "In the frequency readout: step the chosen digit. In the mode, filter and AGC boxes: "
              "choose the setting.")},
         {"*Grey +*, *Grey -*",
          helpText(
              "Continuous tuning up or down with the step of the chosen digit, until the next key "
              "or mouse click.")},
         {helpText("The mouse wheel"),
          helpText(
              "Over the frequency readout: step the digit under the pointer up or down, once a "
              "notch, each step in a frame of its own. Over the BFO scale: move the BFO one step "
              "a notch. The focus stays where it is.")},
     },
     "",
     ""},
    {KeyWindow::kDatabase,
     "FREQUENCY DATABASE",
     "",
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*, *Home*, *End*, *Ctrl+PgUp*, *Ctrl+PgDn*",
          helpText(
              "Move in the list. With \"Tune while scrolling\" checked, each line passed tunes the "
              "receiver. The list follows the receiver: a frequency tuned on the panel focuses the "
              "entry at or above it on the fifth line; above every entry the focus stands on an "
              "empty line after the last.")},
         {"*Enter*, *Alt+A*, *Ins*",
          helpText("Add the receiver's frequency: opens a DATABASE ENTRY dialog.")},
         {"*Alt+T*", helpText("Tune the receiver to the focused entry.")},
         {"*0*-*9*, *.*",
          helpText(
              "Type a frequency in kilohertz: the RECEIVER CONTROL panel takes the focus and the "
              "entry, as after *F6*, and *Enter* sends it.")},
         {helpText("*Space*, double click, *Alt+V*"),
          helpText("View or edit the focused entry's record.")},
         {"*Del*",
          helpText(
              "Delete every record of the focused entry's frequency, after \"Delete 14.235.670 "
              "USB ...?\" asks.")},
         {"*Ctrl+F*",
          helpText(
              "Find: a one-line field opens over the window's foot with the last query. A query "
              "that is wholly a number (digits with at most one point, as in _14235.67_) is a "
              "frequency in kHz and focuses the nearest entry. Any other text is looked for in the "
              "mode names and the comments, regardless of case, accented letters counting as plain "
              "ones (_danemark_ finds Dänemark); each *Enter* focuses the next entry that "
              "holds it after the focused one, going round to the first after the last. *Esc* "
              "closes the field. Finding tunes nothing: *Alt+T* then tunes the entry found. When "
              "the comments cannot be read a message says so and only the modes are searched.")},
         {"*F3*",
          helpText(
              "Find the next entry for the last query, without the field (with no query yet, open "
              "it).")},
         {"*Alt+S*", helpText("Open the SCAN SELECTION dialog.")},
     },
     helpText(
         "*Enter* presses Add Receiver Freq., the default button, unless another button has the "
         "focus."),
     "*Del* takes the records out of LISTFREQ.HRD for good, also an older one of that frequency "
     "the list never showed, so that no rebuild of the index brings it back: the remaining "
     "records are written as a complete new LISTFREQ.HRD beside the old one, forced to the disk "
     "and renamed over it, and the index follows. The list then focuses the entry after it (the "
     "one before, for the last), and an entry dialog open on that frequency closes. When the new "
     "file cannot be written a message says why and nothing changes."},
    {KeyWindow::kEntry,
     "DATABASE ENTRY",
     helpText(
         "The frequency is shown, not edited. The transmission mode field turns letters into "
         "capitals and opens the SELECT TRANSMISSION MODE list by itself once five characters are "
         "typed into an empty field; *Down* or *Alt+Down* opens it at once, at the text typed so "
         "far. In the list, typed letters (in either case) go on finding a mode from what the "
         "field "
         "holds, so a full name typed into the field finds that name (a first letter that leads "
         "nowhere from there starts a new search); *Backspace* takes typed "
         "letters back, *Enter* or a double click chooses the mode, and *Esc* leaves the field as "
         "typed. *Tab* moves to the comment: 80 characters, *Enter* starts a new line."),
     {
         {"*Alt+S*",
          helpText(
              "Save the record. A mode that is not in the catalogue is refused (choose UNKNOWN "
              "when none fits). A new record for a frequency already in the database asks whether "
              "to overwrite it, then whether to keep its old comment. A new frequency is refused "
              "when the receiver cannot tune to it (above 29,999.99 kHz), or when the database "
              "holds 16,380 frequencies or its file 32,768 records.")},
         {"*Alt+D*",
          helpText(
              "Delete (a record from the database only): as *Del* in the FREQUENCY DATABASE list, "
              "for this dialog's frequency; on Yes the dialog closes.")},
         {helpText("*Esc*, *Alt+C*, *Enter* outside the comment"),
          helpText(
              "Close the dialog (Cancel is the default button). When the mode or the comment was "
              "changed, \"The record has changed. Save the changes?\" asks first: Yes saves and "
              "closes (a refused save "
              "keeps the dialog open), No closes without saving, Esc returns to the dialog.")},
     },
     helpText("*Enter* outside the comment presses Cancel, the default button, unless Save has the "
              "focus: it does not save. *Alt+S* saves."),
     ""},
    {KeyWindow::kModeList,
     "SELECT TRANSMISSION MODE",
     "",
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*, *Home*, *End*", helpText("Move in the list of modes.")},
         {helpText("letters"),
          helpText("Go on finding a mode from what the mode field holds, in either case; a first "
                   "letter that no mode continues it with starts a new search (_volme_ then _usb_ "
                   "finds USB).")},
         {"*Backspace*", helpText("Take typed letters back.")},
         {helpText("*Enter*, double click"), helpText("Choose the mode for the field.")},
         {"*Esc*", helpText("Leave the field as typed.")},
     },
     helpText("*Enter* chooses the mode under the cursor."),
     ""},
    {KeyWindow::kScan,
     "SCAN SELECTION",
     "",
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*",
          helpText(
              "Move in the list of modes; *Enter* marks or unmarks the mode under the cursor, and "
              "a marked mode shows a check mark (*\\** where the terminal shows only ASCII) before "
              "its name. A click gives the list the focus without moving the cursor.")},
         {helpText("Letters and digits"),
          helpText(
              "Move to the first mode that begins with what was typed (small letters as capitals); "
              "*Backspace* takes the last character back, and after *Enter* the next letters look "
              "afresh. Letters never press a button here: use *Alt* with the letter.")},
         {helpText("*Alt+D*, then *Up*, *Down*"),
          helpText(
              "Set the dwell time, 1 to 15 seconds. The dialog opens with the dwell time it last "
              "closed with (1 the first time, 2 with *--audio*).")},
         {"*Alt+S*",
          helpText(
              "Start the scan: every database entry of a marked mode is tuned in turn, from the "
              "first, forward, dwelling the dwell time on each; the first is tuned at once. The "
              "dialog hides but keeps the keyboard, and the status line shows the scan: \"SCAN "
              "3/12 8.456.500 FAX\", the place of the entry held among those scanned, its "
              "frequency and mode. With no entry of a marked mode a message says so and nothing "
              "runs.")},
         {"*Space*",
          helpText(
              "While scanning: pause (the dialog shows again, the status line says \"SCAN "
              "paused\"). While paused: resume where the scan stopped, in the same direction, with "
              "the dwell time now set. After a mark was changed there is nothing to resume: start "
              "again."),
          true},
         {"*Up*, *Down*", helpText("While scanning: reverse the direction."), true},
         {"*Esc*, *Alt+E*",
          helpText(
              "End the scan and close the dialog; the entry tuned last stays tuned. While the F1 "
              "list is open *Esc* closes the list, not the scan."),
          true},
         {"*Alt+C*",
          helpText("Clear all marks. A running scan goes on over the entries already flagged.")},
         {"*L*",
          helpText(
              "With *--audio*, while scanning: lock the held entry out of the scan and move on at "
              "once. Locked-out entries are skipped until *Alt+C* clears the marks."),
          true, true},
     },
     helpText("No button is the default: *Enter* presses the button that has the focus."),
     helpText(
         "The entries flagged by the last start are kept with the index in FREQLIST.NDX; the "
         "marked modes and the dwell time are kept in the state file (see *STATE*). With *--audio* "
         "the dialog also has the signal controls (see *LISTENING SCAN*).")},
    {KeyWindow::kHeard,
     "HEARD",
     helpText(
         "Every hold of the listening scan, newest first: its UTC start, how long it lasted, "
         "the frequency, the transmission mode, the peak level above the noise floor, a note "
         "where it was recorded, and the comment's first line. Holds the scan adds show within "
         "a second."),
     {
         {"*Up*, *Down*, *PgUp*, *PgDn*, *Home*, *End*", helpText("Move in the list.")},
         {helpText("*Enter*, double click"),
          helpText(
              "Tune the receiver to the hold's database entry, as Tune Receiver does (a frequency "
              "no longer in the database is tuned with the receiver's present setting). A running "
              "scan tunes on at its next step.")},
         {"*P*",
          helpText(
              "Play the hold's recording on the *--play* device; the line at the window's foot "
              "says what plays, or why it cannot.")},
         {"*Space*", helpText("Stop playing.")},
         {"*Del*",
          helpText(
              "Delete the hold from the log, and its recording, after \"Delete the hold ...?\" "
              "asks. A hold that still goes on is not deleted.")},
         {"*Ctrl+F*, *F3*",
          helpText(
              "Find, as in the FREQUENCY DATABASE list: a number of kilohertz finds the holds on "
              "the heard frequency nearest to it, other text the holds whose mode or comment holds "
              "it; each *Enter* or *F3* the next one.")},
         {"*Esc*", helpText("Close the window.")},
     },
     "",
     ""},
    {KeyWindow::kPresets,
     "PRESET VALUES",
     helpText(
         "The receiver address (0 to 63) and the three frequency offsets (0 to 7990 Hz) are kept "
         "in Plessey.SYS; the offsets are stored only. The line under the COM buttons shows the "
         "device of the button under the cursor."),
     {
         {"*Up*, *Down*, *Left*, *Right*", helpText("On the serial port: choose COM1 to COM4.")},
         {"*Alt+O*",
          helpText(
              "Apply the values. A value out of its range is refused with a message, and its field "
              "gets the focus; a new COM port is opened at once.")},
         {helpText("*Esc*, *Alt+C*, *Enter* in a field"),
          helpText("Close the dialog without applying anything.")},
     },
     helpText(
         "*Enter* presses Cancel, the default button, unless Ok has the focus: nothing is applied. "
         "*Alt+O* applies."),
     ""},
};

// The F1 window's heading during a scan, over the keys the scan takes.
constexpr const char* kRunningScanTitle = helpText("A running scan");

// Longest line of a man page paragraph, counted in bytes with the markup included, because the
// text is wrapped as it stands in the table.
constexpr int kManWidth = 80;
// A key's action follows a tab, in lines of at most this many characters.
constexpr int kManActionWidth = 76;
// Blank cells before each line of a key's action in the F1 window, which set it off from the key
// names at the left edge. They are part of the width, not added to it.
constexpr int kHelpIndent = 4;

// Greedy word wrap at `width` cells.
std::vector<std::string> wrap(const std::string& text, int width) {
  // Width is counted in bytes. For F1's CP437 text a byte is a cell; in the man page's UTF-8 an
  // accented letter counts as two, so a line holding one may break slightly early but does not run
  // over. A text that is empty or all blanks gives no lines at all, not one empty line.
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    // After the last word find() returns npos, which min() turns into the text's length. The next
    // `at` is then one past the end, and that ends the loop.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    // Two blanks in a row, or one at the start, yield an empty word. Skipping it folds runs of
    // blanks into one and keeps lines from starting with a blank.
    if (word.empty()) continue;
    // The 1 is the blank that would join the word to the line. At width 10, "tune the dial" first
    // builds "tune the" (8); "dial" would make 8 + 1 + 4 = 13, so it starts a new line. The test
    // for an empty line means that a word longer than the width gets a line to itself, uncut and
    // wider than asked, rather than an empty line before it.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The loop stores a line only when the next word does not fit, so the last one is still pending
  // here.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The text as the F1 window shows it: scdoc's bold and underline marks left out, an
// escaped character kept.
std::string withoutMarkup(const char* text) {
  std::string out;
  // Marks are dropped one by one, without pairing them, so a star or underscore meant to be seen
  // must be escaped in the table and in its translations alike. The check mark's text shows this:
  // of star, backslash, star, star, the first star is dropped, the escaped one is kept and the
  // last is dropped, which leaves a single star.
  for (const char* c = text; *c != '\0'; ++c) {
    // The extra step past the backslash takes the next character unexamined, which is how an
    // escaped mark survives. A backslash at the very end has nothing to escape and is kept as an
    // ordinary character; without the check for the terminator the loop would step over the end of
    // the string.
    if (*c == '\\' && c[1] != '\0') {
      out += *++c;
    } else if (*c != '*' && *c != '_') {
      out += *c;
    }
  }
  return out;
}

// Adds a man page paragraph, in English and with its markup, closed by the blank line that
// separates it from what follows. An empty text adds nothing, not even that blank line, so
// sections without an intro or an outro leave no gap. "No text" must be an empty string, as a null
// pointer would be read here.
void addParagraph(std::string& out, const char* text) {
  if (*text == '\0') return;
  for (const std::string& line : wrap(text, kManWidth)) out += line + "\n";
  out += "\n";
}

// A text of the table as F1 shows it: in the operator's language, in CP437, without the
// markup.
std::string shownText(const char* english) {
  // Translation comes before the markup is removed, because the table's string, marks included, is
  // what gets looked up; stripped first, it would no longer match. The named string also keeps the
  // characters alive while withoutMarkup() reads them through the pointer.
  const std::string text = platform::screenText(english);
  return withoutMarkup(text.c_str());
}

// Wraps the text after translation and with the marks gone, so that only what is visible counts
// towards the width. The indent is taken off before wrapping and put back in front of each line:
// with a width of 60 and an indent of 4, words fill at most 56 cells and the line still ends
// within 60. `width` must therefore be larger than the indent.
void addHelpParagraph(std::vector<std::string>& out, const char* text, int indent, int width) {
  for (const std::string& line : wrap(shownText(text), width - indent))
    out.push_back(std::string(static_cast<size_t>(indent), ' ') + line);
}

// The key names stand at the left edge and the action is indented below them. Both are wrapped,
// since a list of keys can be long too, as the database list's movement keys are. No blank line
// follows; the indent alone tells one key from the next.
void addHelpKey(std::vector<std::string>& out, const KeyLine& key, int width) {
  addHelpParagraph(out, key.keys, 0, width);
  addHelpParagraph(out, key.action, kHelpIndent, width);
}

// Lays out one section for F1: title, blank line, the paragraphs, then the keys. The outro is not
// shown here; only manKeysSection() prints it. The title is not wrapped, so it has to fit the
// window by itself.
void addHelpSection(std::vector<std::string>& out, const KeySection& section, int width) {
  out.push_back(shownText(section.title));
  out.push_back("");
  // What Enter presses comes first here, so that it is in view when the window opens; the man page
  // puts it after the keys.
  for (const char* paragraph : {section.enterPresses, section.intro}) {
    // Tested here although an empty text would wrap to no lines anyway: the blank line pushed
    // below would still be added and leave a hole.
    if (*paragraph == '\0') continue;
    addHelpParagraph(out, paragraph, 0, width);
    out.push_back("");
  }
  for (const KeyLine& key : section.keys) addHelpKey(out, key, width);
}

}  // namespace

// Finds a window's section by a search from the front, so a second section for the same window
// would never be returned. The reference points into the constant table and need not be copied
// unless the caller wants to change it, as helpLines() does.
const KeySection& keySection(KeyWindow window) {
  for (const KeySection& s : kSections) {
    if (s.window == window) return s;
  }
  // Reached when a KeyWindow value has no section in the table. That is a programming error, so it
  // is raised rather than shown as an empty window; a new value needs its section added along with
  // it.
  throw std::logic_error("a window without keys");
}

// Builds the whole KEYS part of the man page as scdoc source, with the sections and keys in the
// table's order. Nothing is filtered or translated: keys that need audio or a running scan are
// printed too, and their own texts state the condition.
std::string manKeysSection() {
  std::string out = "# KEYS\n\n";
  for (const KeySection& section : kSections) {
    out += "## " + std::string(section.title) + "\n\n";
    addParagraph(out, section.intro);
    for (const KeyLine& key : section.keys) {
      // The key names go out on one line, unwrapped. The action lines below start with a tab,
      // which scdoc reads as an indented block, and the blank line after them ends the entry so
      // that the next key starts a paragraph of its own.
      out += std::string(key.keys) + "\n";
      for (const std::string& line : wrap(key.action, kManActionWidth)) out += "\t" + line + "\n";
      out += "\n";
    }
    // The man page order is intro, keys, Enter, outro. Either of these two may be empty and then
    // adds nothing.
    addParagraph(out, section.enterPresses);
    addParagraph(out, section.outro);
  }
  return out;
}

// Gives the F1 window its text as finished lines, which makeHelpWindow() can size itself by and
// HelpText can draw as they are. `scanning` outranks `window`: during a scan the focused window
// does not matter, because the scan takes the keys. `listening` concerns the keys marked as
// listening only.
std::vector<std::string> helpLines(KeyWindow window, bool scanning, int width, bool listening) {
  std::vector<std::string> lines;
  if (scanning) {
    lines = {shownText(kRunningScanTitle), ""};
    // The scan's own keys come before the general ones, and only those flagged for use while
    // scanning. Without listening that gives Space, Up and Down, Esc and Alt+E, then F1. With
    // listening, L follows Esc and Alt+E, and F4 follows F1.
    for (const KeyWindow w : {KeyWindow::kScan, KeyWindow::kEverywhere}) {
      for (const KeyLine& key : keySection(w).keys) {
        // A key that works during a scan must carry the flag in the table, or it is missing from
        // this list; the man page prints it either way.
        if (key.whileScanning && (listening || !key.listeningOnly)) addHelpKey(lines, key, width);
      }
    }
    return lines;
  }
  // A copy, because the next step may remove keys from it and the table is shared and constant.
  KeySection shown = keySection(window);
  if (!listening) std::erase_if(shown.keys, [](const KeyLine& key) { return key.listeningOnly; });
  addHelpSection(lines, shown, width);
  // The general keys follow those of the window after a blank line. When the window asked for is
  // itself kEverywhere, its section has just been added, and without this test it would appear
  // twice.
  if (window != KeyWindow::kEverywhere) {
    lines.push_back("");
    addHelpSection(lines, keySection(KeyWindow::kEverywhere), width);
  }
  return lines;
}

}  // namespace pr2250
