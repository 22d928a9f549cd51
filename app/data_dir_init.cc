// SPDX-License-Identifier: GPL-3.0-or-later
// The first-run data directory and the start-up's list of missing vital files.
#include "app/data_dir_init.h"

#include "app/preset_record.h"
#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "platform/system/io_failure.h"

namespace pr2250 {
namespace {

// Makes the files a first run needs and reports what would keep the console from starting on a
// data directory. Making goes file by file: one that exists is kept, and a failure is recorded in
// its own step while the others still get their turn. The check opens each file in this list and
// looks further into the presets and the catalogue. The link refusal covers the index as well.
constexpr const char* kVitalFiles[] = {kModeCatalogueFileName, kRecordFileName, kPresetsFileName};

platform::IoStatus makeFile(platform::DataDir& dir, const std::string& name,
                            std::span<const uint8_t> bytes) {
  std::unique_ptr<platform::File> file;
  platform::IoStatus status = dir.create(name, &file);
  if (!status.ok()) return status;
  if (!bytes.empty()) status = file->writeAt(0, bytes);
  if (status.ok()) status = file->sync();
  // Closed even after a failed write or sync. The earlier error is the one returned, and a close
  // error counts only when all before it went well.
  const platform::IoStatus closed = file->close();
  return status.ok() ? closed : status;
}

InitStep initFile(platform::DataDir& dir, const std::string& name, std::span<const uint8_t> bytes) {
  if (dir.exists(name)) return {name, InitStep::Outcome::kKept};
  const platform::IoStatus status = makeFile(dir, name, bytes);
  if (status.ok()) return {name, InitStep::Outcome::kMade};
  return {name, InitStep::Outcome::kFailed, status.code};
}

// What is wrong with the contents of a vital file that opens: empty when nothing.
std::string contentProblem(platform::DataDir& dir, const std::string& name, platform::File& file) {
  if (name == kPresetsFileName) {
    int64_t bytes = 0;
    // Only a file that is too short is a problem; a longer one passes.
    if (!file.size(&bytes).ok() || bytes >= static_cast<int64_t>(PresetRecord::kSize)) return {};
    return std::to_string(bytes) + " bytes, fewer than 18";
  }
  if (name == kModeCatalogueFileName) {
    ObjectStream stream(dir, name, ObjectStream::Mode::kReadOnly);
    const std::unique_ptr<StringKeyCollection> catalogue =
        ReadObjectOf<StringKeyCollection>(stream);
    // A collection whose items are smaller than a ModeItem is refused like an unreadable one.
    if (catalogue != nullptr && catalogue->itemSize() >= ModeItem::kSize) {
      return {};
    }
    return "not a readable mode catalogue";
  }
  // The record file is not looked into: a first run makes it empty, so no bytes is a valid
  // content.
  return {};
}

}  // namespace

std::vector<InitStep> InitDataDirectory(platform::DataDir& dir,
                                        std::span<const uint8_t> catalogue) {
  const std::array<uint8_t, PresetRecord::kSize> presets = PresetRecord{}.encode();
  // A braced list is evaluated left to right, so files are made, and steps reported, in this
  // order.
  return {initFile(dir, kModeCatalogueFileName, catalogue), initFile(dir, kRecordFileName, {}),
          initFile(dir, kPresetsFileName, presets)};
}

std::vector<std::string> VitalFileProblems(platform::DataDir& dir) {
  std::vector<std::string> problems;
  for (const char* name : kVitalFiles) {
    std::unique_ptr<platform::File> file;
    const platform::IoStatus status = dir.openExisting(name, &file);
    // The file is dereferenced only after a successful open; otherwise the open's error is the
    // problem.
    const std::string problem =
        status.ok() ? contentProblem(dir, name, *file) : platform::describeIoCode(status.code);
    if (!problem.empty()) problems.push_back(std::string(name) + " (" + problem + ")");
  }
  return problems;
}

std::string ForeignLinkRefusal(const platform::RealDataDir& dir) {
  for (const char* name :
       {kModeCatalogueFileName, kIndexFileName, kRecordFileName, kPresetsFileName}) {
    if (const std::string link = dir.foreignLink(name); !link.empty()) {
      return link +
             ": the link and the file it leads to have different owners; not "
             "written through, nothing written";
    }
  }
  return {};
}

}  // namespace pr2250
