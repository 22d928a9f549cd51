// SPDX-License-Identifier: GPL-3.0-or-later
// SaveRecord: the validation, the overwrite questions, and the three ways a record
// reaches LISTFREQ.HRD and the index.
#include "database_window/save_record.h"

#include <algorithm>

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database_window/database_commands.h"
#include "link/command_frame.h"
#include "modes/mode_commands.h"
#include "panel/format_frequency.h"
#include "platform/system/heap.h"
#include "platform/system/translation.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/message_box.h"

namespace pr2250 {

namespace {

void notifyOutOfMemory(toolkit::View& over) {
  if (toolkit::Application* app = over.application()) app->outOfMemory();
}

bool askYesNo(toolkit::View& over, const std::string& text, uint16_t kind) {
  return toolkit::messageBox(over, text, kind | toolkit::mfYesButton | toolkit::mfNoButton) ==
         toolkit::cmYes;
}

// A message box line centred.
std::string centred(const std::string& text) { return "\x03" + text; }

void refuse(toolkit::View& over, const std::string& text) {
  toolkit::messageBox(over, text, toolkit::mfError | toolkit::mfOKButton);
}

}  // namespace

std::string FrequencyExistsText() {
  return centred(platform::screenText("This frequency is already in the database.")) + "\r" +
         centred(platform::screenText("Overwrite the old record?"));
}

std::string KeepOldCommentText() { return centred(platform::screenText("Keep the old comment?")); }

std::string FrequencyOutOfRangeText(int32_t hertz) {
  // Translators: {frequency} stands for the refused frequency in the readout's dotted form.
  std::string text = platform::screenText("The receiver cannot tune to {frequency} Hz:");
  const std::string placeholder = "{frequency}";
  const size_t at = text.find(placeholder);
  std::string shown = FormatFrequency(hertz);
  shown.erase(0, shown.find_first_not_of(' '));
  if (shown.front() == '*') shown = std::to_string(hertz);
  if (at != std::string::npos) text.replace(at, placeholder.size(), shown);
  return centred(text) + "\r" + centred(platform::screenText("0 to 29.999.990 Hz."));
}

namespace {

IndexEntry entryAt(const OpenDatabase& db, int position) {
  return *db.FrequencyIndex->itemAt(position);
}

// A frequency already in the index, edited or added again: the record is written over
// the entry's record; the entry takes the new mode and keeps the rest.
bool overwrite(OpenDatabase& db, int position, const FrequencyRecord& record, IndexListView* list) {
  IndexEntry entry = entryAt(db, position);
  SetLengthPrefixedText(entry.ModeName, record.modeName());
  db.RecordFile->writeRecord(entry.RecordNumber, record);
  *db.FrequencyIndex->itemAt(position) = entry;
  if (list != nullptr) list->redrawEntries();
  return true;
}

// The edited record's frequency is no longer the one it was read with: its record is
// written over and its entry replaced by one for the new frequency.
bool replaceEdited(OpenDatabase& db, const FrequencyRecord& source, IndexEntry entry,
                   const FrequencyRecord& record, IndexListView* list) {
  const FindResult old = db.FrequencyIndex->find(source.frequency());
  if (!old.found) return false;
  entry.RecordNumber = entryAt(db, old.position).RecordNumber;
  db.RecordFile->writeRecord(entry.RecordNumber, record);
  db.FrequencyIndex->removeAt(old.position);
  // The removal made room and the new frequency is not in the index: the insertion holds.
  (void)db.FrequencyIndex->insert(entry);
  if (list != nullptr) list->redrawEntries();
  return true;
}

// Room for one more entry, checked before anything is written so that a record is never
// appended without an entry that reaches it.
bool indexHasRoom(toolkit::View& dialog, LongKeyCollection& index) {
  if (index.count() >= kMaxCollectionSize) {
    refuse(dialog, centred(platform::screenText("The database is full: 16,380 frequencies.")));
    return false;
  }
  if (index.count() == index.limit()) index.setCapacity(index.count() + index.delta());
  if (index.count() == index.limit()) {
    notifyOutOfMemory(dialog);
    return false;
  }
  return true;
}

// A new frequency: the record is appended and its entry inserted in frequency order.
bool append(toolkit::View& dialog, OpenDatabase& db, IndexEntry entry,
            const FrequencyRecord& record, IndexListView* list) {
  if (!indexHasRoom(dialog, *db.FrequencyIndex)) return false;
  const int32_t number = db.RecordFile->recordCount();
  if (number >= kMaxRecords) {
    refuse(dialog, centred(platform::screenText("The record file is full: 32,768 records.")));
    return false;
  }
  entry.RecordNumber = static_cast<int16_t>(number);
  db.RecordFile->writeRecord(number, record);
  const int position = db.FrequencyIndex->find(entry.Frequency).position;
  if (!db.FrequencyIndex->insertAt(position, entry)) return false;
  if (list != nullptr) list->focusInsertedEntry(position);
  return true;
}

}  // namespace

bool SaveRecord(EntryDialog& dialog, IndexListView* list) {
  OpenDatabase& db = dialog.db();
  if (!dialog.valid(cmValidateEntry)) return false;
  if (!platform::mayAllocate(FrequencyRecord::kSize + IndexEntry::kSize)) {
    notifyOutOfMemory(dialog);
    return false;
  }
  if (db.RecordFile == nullptr || db.FrequencyIndex == nullptr) return false;
  std::array<uint8_t, FrequencyRecord::kSize> bytes{};
  dialog.getData(bytes);
  FrequencyRecord record = FrequencyRecord::decode(bytes);
  // A record the receiver would refuse is not made; one already in the file may be edited.
  if (dialog.sourceRecord == nullptr &&
      (record.frequency() < 0 || record.frequency() > kMaxFrequencyHz)) {
    refuse(dialog, FrequencyOutOfRangeText(record.frequency()));
    return false;
  }
  IndexEntry entry;
  entry.Frequency = record.frequency();
  SetLengthPrefixedText(entry.ModeName, record.modeName());
  entry.ClassFlags = record.ClassFlags;

  const FindResult found = db.FrequencyIndex->find(entry.Frequency);
  if (found.found && dialog.sourceRecord == nullptr) {
    if (!askYesNo(dialog, FrequencyExistsText(), toolkit::mfWarning)) return false;
    if (askYesNo(dialog, KeepOldCommentText(), toolkit::mfConfirmation)) {
      dialog.fileCopy = db.RecordFile->readRecord(entryAt(db, found.position).RecordNumber);
      record.CommentLength = dialog.fileCopy.CommentLength;
      record.CommentText = dialog.fileCopy.CommentText;
    }
  }
  if (found.found) return overwrite(db, found.position, record, list);
  if (dialog.sourceRecord != nullptr)
    return replaceEdited(db, *dialog.sourceRecord, entry, record, list);
  return append(dialog, db, entry, record, list);
}

}  // namespace pr2250
