// SPDX-License-Identifier: GPL-3.0-or-later
// Writes and reads the recordings' file names.
#include "recording/recording_name.h"

#include <ctime>

namespace pr2250 {
namespace {

// Builds a recording's file name from its start, frequency and mode, and reads the start back from
// such a name. The reader takes the stamp's fields by position, so a change to the format in
// recordingFileName() must be matched in recordingStart() and kStampLength.
constexpr std::string_view kSuffix = ".flac";
constexpr size_t kStampLength = 16;  // YYYYMMDDTHHMMSSZ

char fileNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= ' ' || u >= 0x7f || c == '/') return '-';
  return c;
}

bool digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  // An empty field is no number, which turns away a name with nothing between its underscores.
  return !s.empty();
}

int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string recordingFileName(std::time_t utcStart, int64_t hertz, std::string_view mode) {
  std::tm t{};
  gmtime_r(&utcStart, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &t);
  while (!mode.empty() && mode.back() == ' ') mode.remove_suffix(1);
  std::string name = std::string(stamp) + "_" + std::to_string(hertz) + "_";
  if (mode.empty()) name += '-';
  for (char c : mode) name += fileNameByte(c);
  return name + std::string(kSuffix);
}

std::optional<std::time_t> recordingStart(std::string_view fileName) {
  // The 3 is the least that follows the stamp: '_', one digit of hertz, '_'. The length is tested
  // first, so the fixed indexes after it stay within the name.
  if (fileName.size() < kStampLength + 3 + kSuffix.size() || !fileName.ends_with(kSuffix) ||
      fileName[8] != 'T' || fileName[15] != 'Z' || fileName[16] != '_' ||
      !digits(fileName.substr(0, 8)) || !digits(fileName.substr(9, 6))) {
    return std::nullopt;
  }
  const std::string_view rest = fileName.substr(kStampLength + 1);
  const size_t underscore = rest.find('_');
  if (underscore == std::string_view::npos || !digits(rest.substr(0, underscore))) {
    return std::nullopt;
  }
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: 2027 becomes 127, January 0.
  t.tm_year = number(fileName.substr(0, 4)) - 1900;
  t.tm_mon = number(fileName.substr(4, 2)) - 1;
  t.tm_mday = number(fileName.substr(6, 2));
  t.tm_hour = number(fileName.substr(9, 2));
  t.tm_min = number(fileName.substr(11, 2));
  t.tm_sec = number(fileName.substr(13, 2));
  // Reads the fields as UTC, undoing gmtime_r(); mktime() would apply the local time zone.
  return timegm(&t);
}

bool isRecordingFileName(std::string_view name) {
  // recordingStart() does not look at the mode's bytes, so a '/' or NUL there has to be caught
  // here.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         recordingStart(name).has_value();
}

}  // namespace pr2250
