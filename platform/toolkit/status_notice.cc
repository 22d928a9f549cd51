// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a status notice to the room left on the status line.
#include "platform/toolkit/status_notice.h"

#include <algorithm>

namespace toolkit {
namespace {

constexpr const char* kCutMark = "..";
constexpr int kCutMarkSize = 2;
// A piece cut at its end keeps this much, or goes: ": r" still reads as a beginning.
constexpr int kShortestCutRight = 3;

int totalSize(const std::vector<NoticePart>& parts) {
  int n = 0;
  for (const NoticePart& p : parts) n += static_cast<int>(p.text.size());
  return n;
}

// The piece that gives way next: the highest rank, the rightmost among equals.
size_t nextToGiveWay(const std::vector<NoticePart>& parts) {
  size_t pick = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].rank >= parts[pick].rank) pick = i;
  }
  return pick;
}

// The leading blanks of a piece part it from the one before; a cut keeps them.
std::string cutLeft(const std::string& text, int keep) {
  const size_t lead = text.find_first_not_of(' ');
  if (lead == std::string::npos) return text;
  const std::string gap = text.substr(0, lead);
  const std::string body = text.substr(lead);
  return gap + kCutMark + body.substr(body.size() - static_cast<size_t>(keep));
}

// Shrinks `part` by at least `excess` cells; false when it must go instead.
bool shrinkBy(NoticePart& part, int excess) {
  const int size = static_cast<int>(part.text.size());
  const size_t lead = std::min(part.text.find_first_not_of(' '), part.text.size());
  const int body = size - static_cast<int>(lead);
  if (part.shrink == Shrink::kCutLeft) {
    // The cut body is ".." and at least one character.
    const int keep = body - excess - kCutMarkSize;
    if (keep < 1) return false;
    part.text = cutLeft(part.text, keep);
    part.shrink = Shrink::kDrop;
    return true;
  }
  if (part.shrink == Shrink::kCutRight) {
    if (body - excess < kShortestCutRight) return false;
    part.text.resize(static_cast<size_t>(size - excess));
    part.shrink = Shrink::kDrop;
    return true;
  }
  return false;
}

}  // namespace

std::string StatusNotice::text() const {
  std::string out;
  for (const NoticePart& p : parts) out += p.text;
  return out;
}

std::string fitNotice(const StatusNotice& notice, int room) {
  room = std::max(room, 0);
  std::vector<NoticePart> parts = notice.parts;
  while (!parts.empty() && totalSize(parts) > room) {
    const size_t i = nextToGiveWay(parts);
    if (shrinkBy(parts[i], totalSize(parts) - room)) continue;
    if (parts.size() == 1) break;
    parts.erase(parts.begin() + static_cast<long>(i));
  }
  std::string out;
  for (const NoticePart& p : parts) out += p.text;
  if (static_cast<int>(out.size()) > room) out.resize(static_cast<size_t>(room));
  return out;
}

}  // namespace toolkit
