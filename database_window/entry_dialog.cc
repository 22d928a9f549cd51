// SPDX-License-Identifier: GPL-3.0-or-later
// Layout, data record, closing and the editor broadcasts of the DATABASE ENTRY dialog.
#include "database_window/entry_dialog.h"

#include <algorithm>
#include <new>

#include "database_window/database_commands.h"
#include "database_window/save_record.h"
#include "panel/database_dialog_ref.h"
#include "panel/frequency_input_line.h"
#include "platform/system/heap.h"
#include "platform/system/translation.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/message_box.h"
#include "platform/toolkit/static_text.h"

namespace pr2250 {

// Spreads one 121-byte record over the dialog's controls, tracks whether it was edited and settles
// what happens to the edits before the dialog goes away. setData splits the bytes between the
// controls and panelCopy and notes the two texts; getData joins them again, and isModified
// compares the result with sourceRecord. handleEvent routes Esc, Cancel, Save and Delete, and it
// also receives the broadcasts that FindEditor and EditorsMayClose send. Cancelling and the close
// query share askAboutChanges, which shows the question text built here.
std::string RecordChangedText() {
  return "\x03" + platform::screenText("The record has changed.") + "\r\r\x03 " +
         platform::screenText("Save the changes?");
}

using toolkit::Rect;

namespace {
// Skips the four frequency bytes, which travel through the frequency field. The 12 bytes kept in
// panelCopy start at 109 and end the record: 109 + 12 = 121.
constexpr size_t kPanelCopyOffset = FrequencyRecord::kPanelOffset + 4;
}

std::unique_ptr<EntryDialog> EntryDialog::create(OpenDatabase& db, IndexListView* list,
                                                 toolkit::View* database) {
  if (platform::lowMemory()) return nullptr;
  // An allocation that fails inside the constructor, after the check above has passed, also ends
  // as nullptr, so callers have a single result to test.
  try {
    return std::make_unique<EntryDialog>(db, list, database);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

EntryDialog::EntryDialog(OpenDatabase& db, IndexListView* list, toolkit::View* database)
    : Dialog(kBounds, "DATABASE ENTRY"), db_(db), list_(list), database_(database) {
  options |= toolkit::ofCentered;
  flags = toolkit::wfMove;
  // Insertion order is the byte order of the data record: mode, class flags, comment, frequency.
  // Moving one of these inserts would hand record bytes to the wrong control.
  modeLine_ =
      insert(std::make_unique<ModeInputLine>(Rect{17, 4, 39, 5}, 20, db_.ModeCatalogue.get()));
  insert(std::make_unique<toolkit::Label>(Rect{2, 4, 15, 5}, "~T~ransm. Mode", modeLine_));
  // Never shown: the record's class flags travel through it unchanged.
  auto* classFlags = insert(std::make_unique<toolkit::CheckBoxes>(
      Rect{17, 6, 30, 7}, std::vector<std::string>{"No Class"}));
  classFlags->hide();
  insert(std::make_unique<toolkit::Label>(Rect{2, 6, 10, 7}, "~C~lass", classFlags));
  memo_ = insert(std::make_unique<toolkit::Memo>(Rect{3, 9, 47, 12}, kCommentCapacity));
  memo_->options |= toolkit::ofFramed;
  insert(std::make_unique<toolkit::Label>(Rect{3, 8, 12, 9}, "Comment", memo_));
  insert(std::make_unique<toolkit::Button>(Rect{5, 14, 20, 16}, "~C~ancel", toolkit::cmCancel,
                                           toolkit::bfDefault));
  insert(std::make_unique<toolkit::Button>(Rect{30, 14, 45, 16}, "~S~ave", cmSaveEntry,
                                           toolkit::bfNormal));
  auto* frequency = insert(std::make_unique<FrequencyInputLine>(Rect{22, 2, 34, 3}, 10));
  // Disabled, yet still a control of the group, so the frequency goes in and comes back with the
  // data record.
  frequency->enable(false);
  insert(std::make_unique<toolkit::StaticText>(Rect{3, 2, 13, 3}, "Frequency"));
  // Between Cancel and Save, for a record that is in the database; last, so that the
  // other controls keep their places in the data record and the Tab order.
  deleteButton_ = insert(std::make_unique<toolkit::Button>(Rect{20, 14, 30, 16}, "~D~elete",
                                                           cmDeleteEntry, toolkit::bfNormal));
  deleteButton_->hide();
  selectNext(false);
}

void EntryDialog::showNewRecord(const FrequencyRecord& record) {
  sourceRecord = nullptr;
  deleteButton_->hide();
  setData(record.encode());
}

// Copies first and then points sourceRecord at the dialog's own fileCopy, so the caller's record
// need not outlive the call.
void EntryDialog::showRecord(const FrequencyRecord& fromFile) {
  fileCopy = fromFile;
  sourceRecord = &fileCopy;
  deleteButton_->show();
  setData(fileCopy.encode());
}

size_t EntryDialog::dataSize() const { return Dialog::dataSize() + kPanelCopyBytes; }

void EntryDialog::getData(std::span<uint8_t> record) {
  // A shorter buffer is left untouched; the split below needs all 121 bytes.
  if (record.size() < FrequencyRecord::kSize) return;
  Dialog::getData(record.first(kPanelCopyOffset));
  std::copy(panelCopy.begin(), panelCopy.end(), record.begin() + kPanelCopyOffset);
}

void EntryDialog::setData(std::span<const uint8_t> record) {
  if (record.size() < FrequencyRecord::kSize) return;
  Dialog::setData(record.first(kPanelCopyOffset));
  std::copy_n(record.begin() + kPanelCopyOffset, kPanelCopyBytes, panelCopy.begin());
  // Read back from the controls once they hold the new data, so that textsChanged later compares
  // like with like.
  shownMode_ = modeLine_->text;
  shownComment_ = memo_->text();
}

std::array<uint8_t, FrequencyRecord::kSize> EntryDialog::record() {
  std::array<uint8_t, FrequencyRecord::kSize> bytes{};
  getData(bytes);
  return bytes;
}

bool EntryDialog::isModified() {
  if (sourceRecord == nullptr) return true;
  return record() != sourceRecord->encode();
}

// Typing X after CW and deleting it again leaves the texts equal here, while isModified still sees
// the byte left behind.
bool EntryDialog::textsChanged() const {
  return modeLine_->text != shownMode_ || memo_->text() != shownComment_;
}

EntryDialog::ChangeAnswer EntryDialog::askAboutChanges() {
  select();
  switch (
      toolkit::messageBox(*this, RecordChangedText(),
                          toolkit::mfInformation | toolkit::mfYesButton | toolkit::mfNoButton)) {
    case toolkit::cmYes:
      return SaveRecord(*this, list_) ? ChangeAnswer::kSaved : ChangeAnswer::kSaveRefused;
    case toolkit::cmNo:
      return ChangeAnswer::kDropped;
    default:
      return ChangeAnswer::kBackToDialog;
  }
}

void EntryDialog::cancel() {
  if (!textsChanged()) {
    closeNow();
    return;
  }
  const ChangeAnswer answer = askAboutChanges();
  if (answer == ChangeAnswer::kSaved || answer == ChangeAnswer::kDropped) closeNow();
}

void EntryDialog::closeNow() {
  if (owner() != nullptr) owner()->destroy(this);
}

void EntryDialog::handleEvent(toolkit::Event& event) {
  const bool escape =
      event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kEsc;
  const bool command = event.what == toolkit::evCommand;
  if (escape || (command && event.message.command == toolkit::cmCancel)) {
    // Cleared before cancel(), which may take the dialog away.
    clearEvent(event);
    cancel();
    return;
  }
  if (command && event.message.command == cmDeleteEntry) {
    clearEvent(event);
    // The database dialog may close this dialog: nothing more is done with it here.
    int32_t hertz = sourceRecord != nullptr ? sourceRecord->frequency() : 0;
    // Passes the address of the local copy, because sourceRecord points into this dialog and would
    // dangle once it is closed. For a new record the command ends here without effect.
    if (sourceRecord != nullptr && database_ != nullptr) {
      toolkit::message(database_, toolkit::evCommand, cmDeleteEntry, &hertz);
    }
    return;
  }
  if (command && event.message.command == cmSaveEntry) {
    clearEvent(event);
    // An unchanged record closes without calling SaveRecord; a new one always counts as modified
    // and so always goes through it.
    if (!isModified() || SaveRecord(*this, list_)) closeNow();
    return;
  }
  Dialog::handleEvent(event);
  // Looks at the event again after the base class, which may have cleared it.
  if (event.what != toolkit::evBroadcast) return;
  if (event.message.command == cmWhoEditsEntry) {
    const auto* entry = static_cast<const IndexEntry*>(event.message.infoPtr);
    // A new record stays silent even when it is prefilled with the frequency asked for.
    if (entry != nullptr && sourceRecord != nullptr &&
        sourceRecord->frequency() == entry->Frequency) {
      clearEvent(event);
    }
  } else if (event.message.command == cmQueryCloseEditors) {
    // The sender is checked before valid() runs, because valid() may open the question and write
    // the record. Clearing the event is the objection that EditorsMayClose looks for.
    if (event.message.infoPtr != nullptr && event.message.infoPtr == database_ &&
        !valid(toolkit::cmClose)) {
      clearEvent(event);
    }
  }
}

bool EntryDialog::valid(uint16_t command) {
  if (command != toolkit::cmClose) return Dialog::valid(command);
  if (!isModified()) return true;
  switch (askAboutChanges()) {
    case ChangeAnswer::kSaved:
      // A quit stopped by a later dialog leaves this one open: it now edits what it saved.
      showRecord(FrequencyRecord::decode(record()));
      return Dialog::valid(command);
    // The edits stay in the controls, so if the quit is stopped later, the next query asks about
    // this dialog again.
    case ChangeAnswer::kDropped:
      return true;
    case ChangeAnswer::kSaveRefused:
    case ChangeAnswer::kBackToDialog:
      return false;
  }
  return false;
}

// The result is the view that cleared the broadcast. The cast only fits the untyped pointer of the
// event; the handler reads the entry as const.
toolkit::View* FindEditor(toolkit::Group& desktop, const IndexEntry& entry) {
  return toolkit::message(&desktop, toolkit::evBroadcast, cmWhoEditsEntry,
                          const_cast<IndexEntry*>(&entry));
}

bool EditorsMayClose(toolkit::Group& desktop, toolkit::View* databaseDialog) {
  return toolkit::message(&desktop, toolkit::evBroadcast, cmQueryCloseEditors, databaseDialog) ==
         nullptr;
}

}  // namespace pr2250
