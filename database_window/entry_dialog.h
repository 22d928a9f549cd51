// SPDX-License-Identifier: GPL-3.0-or-later
// The DATABASE ENTRY dialog: one FrequencyRecord shown for viewing and editing (the
// frequency for display only, the mode, the comment) with the rest of the record carried
// through unchanged. Modeless; several may be open; each destroys itself when done, and
// saving goes through SaveRecord.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "database/frequency_record.h"
#include "database/open_database.h"
#include "database_window/index_list_view.h"
#include "modes/mode_input_line.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/memo.h"

namespace pr2250 {

// The question when a changed dialog closes, in the operator's language.
std::string RecordChangedText();

class EntryDialog : public toolkit::Dialog {
 public:
  static constexpr toolkit::Rect kBounds{10, 5, 60, 22};
  static constexpr size_t kPanelCopyBytes = 12;  // record bytes 109..120

  // The dialog, or nullptr when memory is short. `db` is the database it shows and saves
  // into; `list` (may be nullptr) the database dialog's list that a save redraws or
  // refocuses; `database` (may be nullptr) the database dialog, which deletes a frequency
  // and asks its editors whether they may close. All must outlive the dialog.
  static std::unique_ptr<EntryDialog> create(OpenDatabase& db, IndexListView* list,
                                             toolkit::View* database);
  EntryDialog(OpenDatabase& db, IndexListView* list, toolkit::View* database);

  // Before insertion into the desktop: a new record prefilled from `record` (normally
  // the record buffer after cmGetPanelData), or the record `fromFile` as read from the
  // record file, which becomes fileCopy and sourceRecord.
  void showNewRecord(const FrequencyRecord& record);
  void showRecord(const FrequencyRecord& fromFile);

  // New records always count as changed; otherwise all 121 bytes are compared.
  bool isModified();
  // Whether the text of the mode field or of the comment differs from what the data
  // last set showed (the texts only, not the bytes kept past them).
  bool textsChanged() const;

  // Esc and Cancel (also Enter on the default button) close at once while the mode and
  // the comment read as they were shown, and otherwise ask the changed-record question:
  // Yes saves and closes (a refused save keeps the dialog), No closes, Esc stays. Save
  // saves when changed; Delete asks the database dialog to delete the record's
  // frequency (which closes this dialog when it does); cmWhoEditsEntry and cmQueryCloseEditors
  // (from the database dialog only) are answered here.
  void handleEvent(toolkit::Event& event) override;
  // Close (cmClose) with changes asks the changed-record question and may save; every other
  // command asks the controls.
  bool valid(uint16_t command) override;

  size_t dataSize() const override;
  void getData(std::span<uint8_t> record) override;
  void setData(std::span<const uint8_t> record) override;

  ModeInputLine* modeLine() const { return modeLine_; }
  toolkit::Memo* commentMemo() const { return memo_; }
  IndexListView* list() const { return list_; }
  OpenDatabase& db() const { return db_; }

  // The Delete button: shown for a record from the file, hidden for a new one.
  toolkit::View* deleteButton() const { return deleteButton_; }

  // nullptr for a new record, else &fileCopy.
  const FrequencyRecord* sourceRecord = nullptr;
  // The record as read from the file; SaveRecord's scratch for a new record.
  FrequencyRecord fileCopy;
  std::array<uint8_t, kPanelCopyBytes> panelCopy{};

 private:
  enum class ChangeAnswer { kSaved, kSaveRefused, kDropped, kBackToDialog };

  std::array<uint8_t, FrequencyRecord::kSize> record();
  // Brings the dialog to the front and asks whether to keep the changes; Yes saves.
  ChangeAnswer askAboutChanges();
  // Esc or Cancel: closes, after asking when the texts were changed.
  void cancel();
  // Takes the dialog out of the desktop; nothing more may be done with it afterwards.
  void closeNow();

  OpenDatabase& db_;
  IndexListView* list_;
  toolkit::View* database_;  // borrowed; may be null
  ModeInputLine* modeLine_ = nullptr;
  toolkit::Memo* memo_ = nullptr;
  toolkit::View* deleteButton_ = nullptr;
  std::string shownMode_;     // the mode field's text as the data last set it
  std::string shownComment_;  // the comment's text as the data last set it
};

// Broadcasts cmWhoEditsEntry to `desktop`: the entry dialog editing the record of the
// entry's frequency, or nullptr.
toolkit::View* FindEditor(toolkit::Group& desktop, const IndexEntry& entry);
// Broadcasts cmQueryCloseEditors with `databaseDialog` to `desktop`: true when every
// entry dialog may close (each changed one has asked the operator, in front-to-back
// order, stopping at the first that must stay).
bool EditorsMayClose(toolkit::Group& desktop, toolkit::View* databaseDialog);

}  // namespace pr2250
