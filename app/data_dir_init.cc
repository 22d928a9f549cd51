// The first-run data directory and the start-up's list of missing vital files.
#include "app/data_dir_init.h"

#include <cstring>

#include "app/preset_record.h"
#include "database/frequency_record_file.h"
#include "scan/mode_catalogue.h"

namespace pr2250 {
namespace {

constexpr const char* kVitalFiles[] = {kModeCatalogueFileName, kRecordFileName, kPresetsFileName};

platform::IoStatus makeFile(platform::DataDir& dir, const std::string& name,
                            std::span<const uint8_t> bytes) {
  std::unique_ptr<platform::File> file;
  platform::IoStatus status = dir.create(name, &file);
  if (!status.ok()) return status;
  if (!bytes.empty()) status = file->writeAt(0, bytes);
  if (status.ok()) status = file->sync();
  const platform::IoStatus closed = file->close();
  return status.ok() ? closed : status;
}

InitStep initFile(platform::DataDir& dir, const std::string& name, std::span<const uint8_t> bytes) {
  if (dir.exists(name)) return {name, InitStep::Outcome::kKept};
  const platform::IoStatus status = makeFile(dir, name, bytes);
  if (status.ok()) return {name, InitStep::Outcome::kMade};
  return {name, InitStep::Outcome::kFailed, status.code};
}

}  // namespace

std::vector<InitStep> InitDataDirectory(platform::DataDir& dir,
                                        std::span<const uint8_t> catalogue) {
  const std::array<uint8_t, PresetRecord::kSize> presets = PresetRecord{}.encode();
  return {initFile(dir, kModeCatalogueFileName, catalogue), initFile(dir, kRecordFileName, {}),
          initFile(dir, kPresetsFileName, presets)};
}

std::vector<std::string> VitalFileProblems(platform::DataDir& dir) {
  std::vector<std::string> problems;
  for (const char* name : kVitalFiles) {
    std::unique_ptr<platform::File> file;
    const platform::IoStatus status = dir.openExisting(name, &file);
    if (!status.ok())
      problems.push_back(std::string(name) + " (" + std::strerror(status.code) + ")");
  }
  return problems;
}

}  // namespace pr2250
