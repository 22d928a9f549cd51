// SPDX-License-Identifier: GPL-3.0-or-later
// The database dialog's controls, following the receiver, tuning from the list, the
// scan steps, finding and deleting.
#include "database_window/database_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/frequency_removal.h"
#include "database/record_search.h"
#include "database_window/database_commands.h"
#include "database_window/entry_dialog.h"
#include "database_window/find_field.h"
#include "link/panel_data.h"
#include "panel/database_dialog_ref.h"
#include "panel/format_frequency.h"
#include "panel/panel_commands.h"
#include "platform/system/io_failure.h"
#include "platform/system/translation.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/message_box.h"
#include "scan/scan_commands.h"
#include "scan/scan_dialog.h"

namespace pr2250 {
namespace {

using toolkit::Event;
using toolkit::Rect;

// Puts `value` where `placeholder` stands in a translated text.
void fillIn(std::string& text, std::string_view placeholder, const std::string& value) {
  // Only the first occurrence is replaced. A translation without the placeholder stays as it is,
  // and the value does not appear.
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

// A digit or '.' (Alt and Ctrl with them type no character): a frequency in kilohertz.
bool startsFrequencyEntry(const toolkit::KeyDownEvent& key) {
  const uint8_t ch = key.charCode();
  return (ch >= '0' && ch <= '9') || ch == '.';
}

// A lockout is remembered by frequency and mode, not by index position, so it still names the same
// entry after insertions or deletions have shifted the positions.
ScanEntryKey scanKey(const IndexEntry& entry) { return {entry.Frequency, entry.modeName()}; }

// How the receiver hears the record it was just tuned to.
TunedReception receptionOf(const FrequencyRecord& record) {
  constexpr uint16_t kAmModeIndex = 2;  // USB, LSB, AM, ISB, CW, FSK
  const PanelData panel = decodePanelData(record.Panel);
  return {panel.mode == kAmModeIndex, panel.filter};
}

// The SCAN SELECTION dialog over `db`, run modally on the desktop and destroyed when it
// ends; it resets `scanPosition` when a scan starts.
void openScanSelection(OpenDatabase& db, int16_t& scanPosition, ScanState& state,
                       toolkit::View& database) {
  toolkit::Application* app = database.application();
  if (app == nullptr) return;
  auto scan = app->validView(std::make_unique<ScanDialog>(ScanDialog::standardBounds(state),
                                                          "SCAN SELECTION", db, scanPosition, state,
                                                          database, *app));
  if (scan != nullptr) app->desktop()->execView(scan);
}

}  // namespace

DatabaseDialog::DatabaseDialog(OpenDatabase& db, ScanState& scan, FrequencyRecord& recordBuffer,
                               DatabaseDialogRef& reference)
    : Dialog(Rect{0, 0, 40, 23}, "FREQUENCY DATABASE"),
      db_(db),
      scan_(scan),
      recordBuffer_(recordBuffer),
      reference_(reference) {
  // The flags are assigned, not added to, so moving is the one thing the frame offers.
  flags = toolkit::wfMove;
  setState(toolkit::sfShadow, false);
  // The bar is built before the list, which is given a pointer to it. Its rectangle is empty, so
  // nothing of it shows, but its cmScrollBarChanged broadcasts are what tuning while scrolling
  // reacts to.
  auto* bar = insert(std::make_unique<toolkit::ScrollBar>(Rect{1, 1, 1, 1}));
  list = insert(std::make_unique<DatabaseList>(Rect{2, 3, 35, 11}, bar, db_));
  insert(std::make_unique<toolkit::Label>(Rect{1, 2, 32, 3}, " Frequency   Transmission ", list));
  insert(std::make_unique<toolkit::Button>(Rect{2, 12, 26, 14}, "~A~dd Receiver Freq.",
                                           cmAddReceiverFrequency, toolkit::bfDefault));
  insert(std::make_unique<toolkit::Button>(Rect{2, 14, 26, 16}, "~T~une Receiver", cmTuneReceiver,
                                           toolkit::bfNormal));
  insert(std::make_unique<toolkit::Button>(Rect{2, 16, 26, 18}, "~S~can selection", cmScanSelection,
                                           toolkit::bfNormal));
  insert(std::make_unique<toolkit::Button>(Rect{2, 18, 26, 20}, "~V~iew/Edit Record",
                                           cmViewEditRecord, toolkit::bfNormal));
  tuneWhileScrolling = insert(std::make_unique<toolkit::CheckBoxes>(
      Rect{2, 20, 28, 21}, std::vector<std::string>{"Tune while scrolling"}));
  // Over the comments, which wider dialogs show: the list's text starts a cell in from
  // the list's left edge, the label's a cell in from its own.
  constexpr int kCommentX = 2 + DatabaseList::kCommentColumn;
  commentHeading_ = insert(
      std::make_unique<toolkit::Label>(Rect{kCommentX, 2, kCommentX + 9, 3}, "Comment", list));
  // The dialog starts 40 columns wide, less than kCommentsWidth, so the heading stays hidden until
  // changeBounds() finds room for the comments.
  commentHeading_->hide();
  list->select();
  // Set as the last step, so that valid(cmValid) agrees only to a dialog that has all its
  // controls.
  constructed = 1;
}

void DatabaseDialog::changeBounds(const Rect& bounds) {
  // Measured before the base class takes over the new bounds, because size() is the old size only
  // until then. Growing from 40 by 23 to 60 by 30 gives 20, 7: the list goes from 2,3,35,11 to
  // 2,3,55,18 and the first button moves from row 12 to row 19.
  const toolkit::Point grow = bounds.size() - size();
  Dialog::changeBounds(bounds);
  // The list's old bottom edge decides which controls stand under it, so it is read before the
  // list itself is resized.
  const Rect listBounds = list->getBounds();
  for (const auto& view : subviews()) {
    // What stands under the list (the buttons, the check box) keeps its place under it.
    if (view.get() != frame() && view->getBounds().top >= listBounds.bottom) {
      view->changeBounds(view->getBounds().moved(0, grow.y));
    }
  }
  list->changeBounds(
      {listBounds.left, listBounds.top, listBounds.right + grow.x, listBounds.bottom + grow.y});
  const bool comments = bounds.width() >= kCommentsWidth;
  list->showComments(comments);
  if (comments) {
    commentHeading_->show();
  } else {
    commentHeading_->hide();
  }
}

std::optional<IndexEntry> DatabaseDialog::stationEntry() const {
  // A held position of -1 means that no scan step has tuned an entry yet; the list's focus answers
  // then, even while a scan runs.
  if (scan_.ScanActive && scanHeldPosition >= 0) return indexEntryAt(db_, scanHeldPosition);
  return list->focusedEntry();
}

DatabaseDialog::~DatabaseDialog() {
  // Cleared only while it still names this dialog, so that a reference to another dialog survives
  // this destructor.
  if (reference_.view == this) reference_.view = nullptr;
}

// Events are handled in two passes around Dialog::handleEvent(). The first takes what must not
// reach the controls, such as Del in the list, Ctrl+F and F3; the second acts on what the controls
// left over. An event cleared in one pass matches no branch after it.
void DatabaseDialog::handleEvent(Event& event) {
  if (event.what == toolkit::evBroadcast) {
    switch (event.message.command) {
      case cmScanNext:
      case cmScanPrevious:
        // The broadcast is claimed only when an entry was tuned, so a sender can tell from an
        // unclaimed one that the step found nothing to stop at.
        if (scanStep(event.message.command == cmScanNext ? StepDirection::kForward
                                                         : StepDirection::kBackward)) {
          clearEvent(event);
        }
        break;
      case cmScanLockOut:
        // With nothing held there is no entry to lock out, but the broadcast is claimed all the
        // same. The lockout is recorded even without a squelch, although scanStep() heeds lockouts
        // only when there is one.
        if (const std::optional<IndexEntry> held = indexEntryAt(db_, scanHeldPosition)) {
          scan_.lockouts.insert(scanKey(*held));
          if (scan_.squelch != nullptr) scan_.squelch->lockedOut();
        }
        clearEvent(event);
        break;
      case cmFrequencyMoved:
        clearEvent(event);
        followFrequency();
        break;
      case toolkit::cmScrollBarChanged:
        // The panel has the focus while the operator tunes there, so following the
        // receiver never tunes it back.
        if (event.message.infoPtr == list->vScrollBar() && tuningWhileScrolling()) {
          // The event is left uncleared here, so that Dialog::handleEvent() below still passes it
          // on to the controls.
          tuneTo(list->focused);
        }
        break;
      default:
        break;
    }
  } else if (event.what == toolkit::evCommand && event.message.command == cmTuneReceiver) {
    tuneTo(list->focused);
    clearEvent(event);
  } else if (event.what == toolkit::evCommand && event.message.command == cmDeleteEntry &&
             event.message.infoPtr != nullptr) {
    clearEvent(event);
    deleteFrequency(*static_cast<const int32_t*>(event.message.infoPtr));
  } else if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kDel &&
             list->getState(toolkit::sfFocused)) {
    clearEvent(event);
    // The focus can stand one past the last entry, where there is nothing to delete; the key is
    // used up even then.
    if (const std::optional<IndexEntry> entry = list->focusedEntry()) {
      deleteFrequency(entry->Frequency);
    }
  } else if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kCtrlF) {
    clearEvent(event);
    openFind();
  } else if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kF3) {
    clearEvent(event);
    // Before the first search there is nothing to repeat, so F3 opens the find field as Ctrl+F
    // does.
    if (lastQuery_.empty()) {
      openFind();
    } else {
      findNext(lastQuery_);
    }
  }
  // The controls get their turn before the branches below, so Ins, digits and '.' count as the
  // dialog's own keys only when no control has used them.
  Dialog::handleEvent(event);
  if (event.what == toolkit::evCommand) {
    switch (event.message.command) {
      case cmViewEditRecord:
        openEntry(EntryRecord::kFocused);
        clearEvent(event);
        break;
      case cmAddReceiverFrequency:
        openEntry(EntryRecord::kNewAtReceiverSetting);
        clearEvent(event);
        break;
      case cmScanSelection:
        openScanSelection(db_, scanPosition, scan_, *this);
        clearEvent(event);
        break;
      default:
        break;
    }
  } else if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kIns) {
    openEntry(EntryRecord::kNewAtReceiverSetting);
    clearEvent(event);
  } else if (event.what == toolkit::evKeyDown && startsFrequencyEntry(event.keyDown)) {
    // Type to tune: the digits go to the control panel, as if F6 had been pressed first.
    toolkit::KeyDownEvent key = event.keyDown;
    // The broadcast carries the address of the local copy, which is valid only until message()
    // returns; a receiver that needs the key later must copy it.
    clearEvent(event);
    if (owner() != nullptr) toolkit::message(owner(), toolkit::evBroadcast, cmTypeFrequency, &key);
  } else if (event.what == toolkit::evBroadcast &&
             event.message.command == toolkit::cmListItemSelected &&
             event.message.infoPtr == static_cast<toolkit::ListViewer*>(list)) {
    // Selecting an item in this list does the same as the View/Edit button. The sender is compared
    // as a ListViewer pointer, so a selection in some other list is ignored.
    openEntry(EntryRecord::kFocused);
  }
}

bool DatabaseDialog::valid(uint16_t command) {
  // Answered first and from the flag alone, so that checking a newly built dialog does not put a
  // question to the entry dialogs.
  if (command == toolkit::cmValid) return constructed != 0;
  // The entry dialogs are asked through the owner; a dialog that has none goes straight to the
  // base class's answer.
  if ((command == toolkit::cmQuit || command == toolkit::cmClose) && owner() != nullptr &&
      !EditorsMayClose(*owner(), this)) {
    return false;
  }
  return Dialog::valid(command);
}

void DatabaseDialog::tuneTo(int position) {
  const std::optional<IndexEntry> entry = indexEntryAt(db_, position);
  if (!entry || db_.RecordFile == nullptr) return;
  // cmSetPanelData carries no data of its own: the setting travels in the shared record buffer,
  // which must therefore be filled before the broadcast.
  recordBuffer_ = db_.RecordFile->readRecord(entry->RecordNumber);
  toolkit::message(owner(), toolkit::evBroadcast, cmSetPanelData);
}

void DatabaseDialog::tuneToFrequency(int32_t hertz) {
  if (db_.FrequencyIndex != nullptr) {
    // A known frequency brings its whole record with it, mode and filter included. A miss, or a
    // database without an index, goes on to the lines below.
    if (const FindResult found = db_.FrequencyIndex->find(hertz); found.found) {
      list->showPosition(found.position);
      tuneTo(found.position);
      return;
    }
  }
  // The order of these three steps matters. The panel first puts its present setting into the
  // buffer, then only the frequency is replaced, then the result goes back. Without the first
  // broadcast the receiver would get the other settings of whatever record the buffer last held.
  toolkit::message(owner(), toolkit::evBroadcast, cmGetPanelData);
  recordBuffer_.setFrequency(hertz);
  toolkit::message(owner(), toolkit::evBroadcast, cmSetPanelData);
}

bool DatabaseDialog::scanStep(StepDirection direction) {
  const bool forward = direction == StepDirection::kForward;
  const int count = indexEntryCount(db_);
  if (count == 0) return false;
  // The index is walked as a ring: one past either end is the other end.
  int position = scanPosition;
  // The start can lie one step outside the index, since the previous step stores its neighbour
  // unwrapped. With 10 entries, a forward step that tuned entry 9 leaves 10, which becomes 0 here;
  // a backward step that tuned entry 0 leaves -1, which becomes 9.
  if (position >= count) position = 0;
  if (position < 0) position = count - 1;
  // At most one full round: each entry is tried once, so the search ends even when no entry is
  // marked or all marked ones are locked out.
  for (int tried = 0; tried < count; ++tried) {
    const std::optional<IndexEntry> entry = indexEntryAt(db_, position);
    // Lockouts belong to the scan that listens; a plain scan visits every flagged entry.
    const bool lockedOut = scan_.squelch != nullptr && scan_.lockouts.contains(scanKey(*entry));
    if (entry->ScanMark != 0 && !lockedOut) {
      list->showPosition(position);
      tuneTo(position);
      scanHeldPosition = position;
      // This has to follow tuneTo(), which puts the entry's record into the buffer that the
      // reception and the comment line are taken from.
      if (scan_.squelch != nullptr)
        scan_.squelch->tuned(scanKey(*entry), receptionOf(recordBuffer_),
                             recordBuffer_.firstCommentLine());
      scanPosition = static_cast<int16_t>(forward ? position + 1 : position - 1);
      return true;
    }
    // Adding count first keeps the remainder from going negative: with 10 entries, going back from
    // 0 gives (0 + 10 - 1) % 10 = 9, whereas -1 % 10 is -1 in C++.
    position = forward ? (position + 1) % count : (position + count - 1) % count;
  }
  return false;
}

void DatabaseDialog::openEntry(EntryRecord record) {
  toolkit::Group* desktop = owner();
  toolkit::Application* app = application();
  if (desktop == nullptr || app == nullptr) return;
  std::optional<IndexEntry> entry;
  if (record == EntryRecord::kFocused) {
    entry = list->focusedEntry();
    if (!entry || db_.RecordFile == nullptr) return;
    // An editor already open on this entry is selected instead, so that the same record is not
    // being edited in two dialogs.
    if (toolkit::View* editor = FindEditor(*desktop, *entry)) {
      editor->select();
      return;
    }
  }
  std::unique_ptr<EntryDialog> dialog = EntryDialog::create(db_, list, this);
  // The dialog is made before the record is read or the panel is asked, so a failure here leaves
  // the record buffer untouched.
  if (dialog == nullptr) {
    toolkit::messageBox(*this, "\x03" + platform::screenText("Cannot make a new record"),
                        toolkit::mfError | toolkit::mfOKButton);
    return;
  }
  if (record == EntryRecord::kFocused) {
    dialog->showRecord(db_.RecordFile->readRecord(entry->RecordNumber));
  } else {
    // The panel writes the receiver's present setting into the shared buffer during this
    // broadcast, so the next line shows that setting and not an older record.
    toolkit::message(desktop, toolkit::evBroadcast, cmGetPanelData);
    dialog->showNewRecord(recordBuffer_);
  }
  // Ownership passes through validView() to the desktop; a dialog that is refused comes back as
  // null and is not inserted.
  if (auto accepted = app->validView(std::move(dialog))) desktop->insert(std::move(accepted));
}

void DatabaseDialog::openFind() {
  // Each query goes through findNext(), so one entered in the field also becomes the one that F3
  // repeats.
  RunFindField(*this, lastQuery_, [this](const std::string& query) { findNext(query); });
}

void DatabaseDialog::findNext(const std::string& query) {
  const std::optional<FindQuery> find = ParseFindQuery(query);
  if (!find || db_.FrequencyIndex == nullptr) return;
  // Stored only after the query has parsed, so unusable input does not displace the last good one,
  // but before the search, so a query without a match can be repeated. F3 passes lastQuery_
  // itself, which makes this a harmless self-assignment.
  lastQuery_ = query;
  if (find->isFrequency) {
    // The result depends on the frequency alone and not on the focus, so repeating the query shows
    // the same entry again. A negative position means there is no entry to show.
    if (const int p = NearestEntry(*db_.FrequencyIndex, find->hertz); p >= 0) list->showPosition(p);
    return;
  }
  std::vector<uint8_t> records;
  if (db_.RecordFile != nullptr) {
    // The records are read in one go for the search, past the comment cache. Without a record file
    // the comments are left out with no message; a failed read is reported, and the search goes on
    // after it.
    if (const platform::IoStatus s = db_.RecordFile->tryReadAll(&records); !s.ok()) {
      // Translators: {reason} is the operating system's reason, e.g. "Input/output error".
      std::string text = platform::screenText("The comments could not be read ({reason});");
      // kShortRead is the platform layer's own code and not a system error number, so strerror()
      // is given EIO in its place.
      fillIn(text, "{reason}", std::strerror(s.code == platform::kShortRead ? EIO : s.code));
      toolkit::messageBox(
          *this, "\x03" + text + "\r\x03" + platform::screenText("only the modes are searched."),
          toolkit::mfWarning | toolkit::mfOKButton);
    }
  }
  // The search is given the list's focus as its starting point. A match moves the focus, which is
  // how F3 gets from one match to the next.
  const int p = FindTextMatch(*db_.FrequencyIndex, records, list->focused, find->folded);
  if (p < 0) {
    // Translators: {query} is the text the operator looked for.
    std::string text = platform::screenText("No entry holds \"{query}\".");
    fillIn(text, "{query}", query);
    toolkit::messageBox(*this, "\x03" + text, toolkit::mfInformation | toolkit::mfOKButton);
    return;
  }
  list->showPosition(p);
}

namespace {

// "Delete 14.235.670 USB Shannon VOLMET?": the entry's frequency and mode and the first
// line of its record's comment, cut short.
std::string deleteQuestion(const IndexEntry& entry, const FrequencyRecord& record) {
  constexpr size_t kCommentShown = 24;
  std::string frequency = FormatFrequency(entry.Frequency);
  // The blanks in front of the formatted frequency would leave a gap in the middle of the
  // question.
  frequency.erase(0, frequency.find_first_not_of(' '));
  // The stored length is capped at the size of the text, so a record with a larger value does not
  // cause reading past its end.
  std::string comment(reinterpret_cast<const char*>(record.CommentText.data()),
                      std::min<size_t>(record.CommentLength, kCommentCapacity));
  comment = comment.substr(0, comment.find_first_of("\r\n"));
  // A comment of 24 characters is shown whole; a longer one keeps its first 21 and gets three
  // dots, again 24 in all.
  if (comment.size() > kCommentShown) comment = comment.substr(0, kCommentShown - 3) + "...";
  std::string shown = frequency + " " + entry.modeName();
  if (!comment.empty()) shown += " " + comment;
  // Translators: {record} is the entry: frequency, mode and the start of its comment.
  std::string question = platform::screenText("Delete {record}?");
  fillIn(question, "{record}", shown);
  return "\x03" + question;
}

}  // namespace

void DatabaseDialog::deleteFrequency(int32_t hertz) {
  if (db_.FrequencyIndex == nullptr || db_.RecordFile == nullptr || db_.RecordFolder == nullptr)
    return;
  // The position is looked up by frequency and not taken from the list's focus, because the
  // request may come from an entry dialog showing a different entry.
  const FindResult found = db_.FrequencyIndex->find(hertz);
  if (!found.found) return;
  // Copied out of the index, because the deletion below changes the index while the entry is still
  // needed to find its editors.
  const IndexEntry entry = *db_.FrequencyIndex->itemAt(found.position);
  const FrequencyRecord record = db_.RecordFile->readRecord(entry.RecordNumber);
  if (toolkit::messageBox(*this, deleteQuestion(entry, record),
                          toolkit::mfConfirmation | toolkit::mfYesButton | toolkit::mfNoButton) !=
      toolkit::cmYes) {
    return;
  }
  // An empty text means success. On failure the method returns before it touches the editors or
  // the list, so the screen goes on showing the entry.
  if (const std::string error = DeleteFrequencyFromOpenDatabase(db_, *db_.RecordFolder, hertz);
      !error.empty()) {
    toolkit::messageBox(
        *this, "\x03" + platform::screenText("The record could not be deleted:") + "\r\x03" + error,
        toolkit::mfError | toolkit::mfOKButton);
    return;
  }
  // FindEditor() gives one editor at a time, so it is asked again until none is left for the
  // deleted entry.
  if (toolkit::Group* desktop = owner()) {
    while (toolkit::View* editor = FindEditor(*desktop, entry)) desktop->destroy(editor);
  }
  // The records behind the deleted one have new numbers.
  list->comments().clear();
  const int count = indexEntryCount(db_);
  // The new range is set before the focus moves. The deleted position now belongs to the entry
  // that followed; if it was the last, the focus goes to the new last one: with 9 entries left,
  // position 9 becomes 8. An empty index gives 0.
  list->setRange(count);
  list->showPosition(std::min(found.position, std::max(count - 1, 0)));
  // The focus may keep its position number while the lines under it have changed, so the list is
  // redrawn in any case.
  list->drawView();
}

void DatabaseDialog::followFrequency() {
  if (db_.FrequencyIndex == nullptr) return;
  // The position is used whether or not the frequency was found. For a frequency without an entry
  // it can be one past the last, which the list accepts as standing on no entry.
  list->showPosition(db_.FrequencyIndex->find(recordBuffer_.frequency()).position);
}

bool DatabaseDialog::tuningWhileScrolling() const {
  // Bit 0 of the value is the group's first and only check box. The dialog must also have the
  // focus, so list movements caused from elsewhere do not tune the receiver.
  return (tuneWhileScrolling->value & 1) != 0 && getState(toolkit::sfFocused);
}

}  // namespace pr2250
