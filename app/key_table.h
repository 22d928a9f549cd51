// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of the console's keys, window by window. It feeds the F1 window and
// the KEYS section of the man page (a test holds the page to it).
#pragma once

#include <string>
#include <vector>

namespace pr2250 {

// The windows that have keys of their own.
enum class KeyWindow {
  kEverywhere,
  kPanel,
  kDatabase,
  kEntry,
  kModeList,
  kScan,
  kPresets,
  kHeard,
};

// One entry: the keys and what they do, in the man page's markup (*Alt+X* for a key).
struct KeyLine {
  const char* keys;
  const char* action;
  bool whileScanning = false;  // one of the keys a running scan takes
  bool listeningOnly = false;  // only with --audio: the F1 list shows it only then
};

struct KeySection {
  KeyWindow window;
  const char* title;  // as the man page heads it: "RECEIVER CONTROL panel"
  const char* intro;  // a paragraph before the keys; "" for none
  std::vector<KeyLine> keys;
  // Which button Enter presses in a dialog, as a sentence; "" where no button is.
  const char* enterPresses;
  const char* outro;  // a paragraph after the keys, in the man page only; "" for none
};

const KeySection& keySection(KeyWindow window);

// The man page's KEYS section in scdoc, from "# KEYS" to the blank line before the
// next section: text wrapped at 80 columns, a key's action indented by a tab.
std::string manKeysSection();

// The F1 window's lines, at most `width` cells each: the window's section (only the keys
// of a running scan when `scanning`), then, except during a scan, the keys that work
// everywhere. Markup is left out.
// `listening`: the console captures audio for the scan (the --audio keys are listed).
std::vector<std::string> helpLines(KeyWindow window, bool scanning, int width,
                                   bool listening = false);

}  // namespace pr2250
