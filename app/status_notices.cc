// SPDX-License-Identifier: GPL-3.0-or-later
// The link and scan notices and their texts.
#include "app/status_notices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "panel/format_frequency.h"
#include "platform/serial/own_terminal.h"
#include "platform/system/translation.h"

namespace pr2250 {
namespace {

using toolkit::NoticePart;
using toolkit::NoticeTone;
using toolkit::Shrink;
using toolkit::StatusNotice;

// One row per error number; several numbers may share the same words, and linkReasonText() takes
// the first row that fits.
struct CodeText {
  int code;
  const char* text;
};

// Why a device would not take frames, by the system's error number.
constexpr CodeText kReasonByCode[] = {
    {ENOENT, "no such device"},
    {ENODEV, "no such device"},
    {ENXIO, "no such device"},
    {EACCES, "permission denied (dialout group?)"},
    {EPERM, "permission denied (dialout group?)"},
    {EBUSY, "device busy"},
    {ENOTTY, "not a serial device"},
    {EIO, "device error (unplugged?)"},
};

// Matched by the reason's text instead of a number, so a row works even when the state's code is
// 0.
struct ReasonText {
  const char* reason;
  const char* text;
};

// Reasons the console gives itself.
constexpr ReasonText kReasonByText[] = {
    {kLineStalled, "line stalled"},
    {kNoPortSelected, "no serial port selected"},
    {platform::kOwnTerminal, "this console's own terminal"},
};

constexpr const char* kComPrefix = "COM";

// The scan's words.
constexpr const char* kScanRunning = "SCAN";
constexpr const char* kScanPaused = "SCAN paused";
// A key hint with its rank in the notice; the leading blanks are part of the text, so a hint that
// gives way takes its separator with it.
struct Hint {
  const char* text;
  int rank;
};
// Above the ranks of the scan's other parts, so the hints give way before the mode, the frequency
// and the place.
constexpr int kRankHints = 4;
// Reversing is the hint an operator can best do without.
constexpr Hint kRunningHints[] = {{"  Space=pause", kRankHints},
                                  {" \x18\x19=reverse", kRankHints + 1},
                                  {" Esc=stop", kRankHints}};
constexpr Hint kPausedHints[] = {{"  Space=resume", kRankHints}, {" Esc=stop", kRankHints}};
constexpr const char* kLockOutHint = " L=lock out";
constexpr const char* kHeld = " held";
constexpr const char* kListening = " listening";
constexpr const char* kAudioLost = " audio lost";
constexpr const char* kDwellStepping = ": dwell stepping";
constexpr double kDbPerCell = 2;
constexpr char kCellFilled = '\xDB';
constexpr char kCellEmpty = '\xFA';
constexpr char kThresholdMark = '\xB3';

// Ranks: what gives way last has the lowest.
constexpr int kRankHead = 0;
constexpr int kRankReason = 1;
constexpr int kRankPath = 2;
constexpr int kRankPosition = 1;
constexpr int kRankFrequency = 2;
constexpr int kRankMode = 3;

// The frequency as the list shows it, without the blanks and points that stand
// for leading zeros.
std::string frequencyText(int32_t hertz) {
  const std::string text = FormatFrequency(hertz);
  const size_t first = text.find_first_not_of(" .");
  // Text of nothing but blanks and points comes back whole, since substr() would throw on npos.
  return first == std::string::npos ? text : text.substr(first);
}

}  // namespace

// The console's own reasons are tried first, so they win over whatever code the state carries;
// then the error number, then the reason itself.
std::string linkReasonText(const LinkState& state) {
  for (const ReasonText& r : kReasonByText) {
    if (state.reason == r.reason) return r.text;
  }
  for (const CodeText& c : kReasonByCode) {
    if (state.code == c.code) return c.text;
  }
  std::string text = state.reason;
  // An empty reason has no first letter to change, and the cast is needed because tolower() is
  // undefined for negative char values.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Parts are pushed in reading order while their ranks set what gives way: the path stands before
// the reason but has the higher rank, so it shrinks first.
std::optional<NoticeOffer> linkNotice(const LinkState& state) {
  if (!state.portIndex) return std::nullopt;
  StatusNotice notice;
  // The index counts from 0 and the name from 1: index 2 reads COM3.
  notice.parts.push_back({kComPrefix + std::to_string(*state.portIndex + 1), kRankHead});
  if (!state.device.empty())
    notice.parts.push_back({" " + state.device, kRankPath, Shrink::kCutLeft});
  if (!state.failing()) return NoticeOffer{kPriorityQuietLink, std::move(notice)};
  notice.tone = NoticeTone::kAttention;
  // The colon belongs to the reason's part, so none is left hanging when the reason is dropped.
  notice.parts.push_back({": " + linkReasonText(state), kRankReason, Shrink::kCutRight});
  return NoticeOffer{kPriorityLinkFailure, std::move(notice)};
}

// The result is always kLevelCells + 1 characters long, whatever the level, so the text after the
// bar does not move. No level yet draws as an empty bar.
std::string levelBar(std::optional<double> aboveFloorDb, double marginDb) {
  const double level = aboveFloorDb.value_or(0);
  // Only whole cells are filled: 9.5 dB gives 4.75, so 4 cells. Levels below the floor clamp to
  // none and loud ones to all ten.
  const int filled = std::clamp(static_cast<int>(level / kDbPerCell), 0, kLevelCells);
  // The margin is rounded to the nearest cell, not cut off: 15 dB gives 7.5 + 0.5, so the mark
  // stands before cell 8.
  const int mark = std::clamp(static_cast<int>(marginDb / kDbPerCell + 0.5), 0, kLevelCells);
  std::string bar;
  for (int cell = 0; cell < kLevelCells; ++cell) {
    if (cell == mark) bar += kThresholdMark;
    bar += cell < filled ? kCellFilled : kCellEmpty;
  }
  // The loop ends before this position, so a margin of 19 dB or more needs its mark added after
  // the last cell.
  if (mark == kLevelCells) bar += kThresholdMark;
  return bar;
}

namespace {

// Adds the squelch's parts after the mode. A lost device ends it early, as there is no level or
// hold to tell, and a scan that does not stop on signals shows the bar alone.
void addAudioParts(const AudioReport& audio, StatusNotice& notice) {
  if (audio.lost) {
    notice.parts.push_back({kAudioLost, kRankPosition});
    if (!audio.lostReason.empty()) {
      notice.parts.push_back({" (" + audio.lostReason + ")", kRankMode, Shrink::kCutRight});
    }
    // Ranked with "audio lost" and below the reason between them, so the two still read as one
    // phrase once the reason is gone.
    notice.parts.push_back({kDwellStepping, kRankPosition});
    return;
  }
  notice.parts.push_back({" " + levelBar(audio.aboveFloorDb, audio.marginDb), kRankMode});
  if (!audio.stopOnSignal) return;
  notice.parts.push_back({audio.held ? kHeld : kListening, kRankPosition});
  if (audio.held)
    notice.parts.push_back({" " + std::to_string(audio.heldSeconds) + " s", kRankMode});
  if (!audio.logOff.empty()) {
    // Translators: the status line's word that the heard log is not being written.
    notice.parts.push_back({" " + platform::screenTextIn("heard log", "log off"), kRankPosition});
    notice.parts.push_back({" (" + audio.logOff + ")", kRankMode, Shrink::kCutRight});
  }
  if (!audio.recordingFailed.empty()) {
    // Translators: the status line's words that a hold's recording could not be made whole.
    notice.parts.push_back(
        {" " + platform::screenTextIn("heard log", "recording failed"), kRankPosition});
    notice.parts.push_back({" (" + audio.recordingFailed + ")", kRankMode, Shrink::kCutRight});
  }
}

}  // namespace

// Builds the notice from left to right: state, place, frequency and mode, audio, key hints. The
// tone is left at its default, which is quiet.
NoticeOffer scanNotice(const ScanReport& report, const std::optional<AudioReport>& audio) {
  StatusNotice notice;
  notice.parts.push_back({report.paused ? kScanPaused : kScanRunning, kRankHead});
  const std::string held = report.held > 0 ? std::to_string(report.held) : "-";
  notice.parts.push_back({" " + held + "/" + std::to_string(report.count), kRankPosition});
  if (report.frequency) {
    notice.parts.push_back({" " + frequencyText(*report.frequency), kRankFrequency});
    // The mode is shown only beside a frequency; without a held entry's frequency it is ignored.
    if (!report.mode.empty()) notice.parts.push_back({" " + report.mode, kRankMode});
  }
  // While paused the audio report is left out altogether, even if it says a signal is held.
  if (audio && !report.paused) addAudioParts(*audio, notice);
  if (report.paused) {
    for (const Hint& hint : kPausedHints) notice.parts.push_back({hint.text, hint.rank});
  } else {
    for (const Hint& hint : kRunningHints) notice.parts.push_back({hint.text, hint.rank});
    // Locking out is offered only while audio is heard, and shares the rank of the reversing hint,
    // one above the others.
    if (audio && !audio->lost) notice.parts.push_back({kLockOutHint, kRankHints + 1});
  }
  return {kPriorityScan, std::move(notice)};
}

// Outranks only the quiet link notice, so a running scan or a link failure hides it.
NoticeOffer rebuiltIndexNotice() {
  StatusNotice notice;
  notice.tone = NoticeTone::kAttention;
  notice.parts = {{"FREQLIST.NDX rebuilt", 0, Shrink::kCutRight},
                  {" from the records", 1, Shrink::kDrop}};
  return {kPriorityRebuiltIndex, notice};
}

}  // namespace pr2250
