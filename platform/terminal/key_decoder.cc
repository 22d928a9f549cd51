// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the terminal's input bytes.
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/terminal/sgr_mouse.h"

namespace platform {
namespace {

constexpr char kEsc = '\033';
constexpr std::string_view kSgrMousePrefix = "\033[<";
// The longest SGR report tail taken: three numbers, two semicolons and the end.
constexpr size_t kMaxSgrTail = 24;
constexpr size_t kClassicReportBytes = 3;
constexpr int kClassicOffset = 32;
constexpr int kClassicRelease = 3;
constexpr int kMotionBit = 32;
constexpr int kWheelBit = 64;

// A multibyte character of the locale at the front of `bytes`: its length, 0 when the
// end cuts it short (unless `final`). A byte that starts none stands for itself.
size_t decodeCharacter(std::string_view bytes, bool final, wchar_t& ch) {
  std::mbstate_t state{};
  const size_t n = std::mbrtowc(&ch, bytes.data(), bytes.size(), &state);
  if (n == static_cast<size_t>(-2) && !final) return 0;
  if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
    ch = static_cast<wchar_t>(static_cast<unsigned char>(bytes[0]));
    return 1;
  }
  return n;
}

TerminalInput keyInput(TerminalKey::Kind kind, int value, bool alt) {
  TerminalInput in;
  in.key = {kind, value, alt};
  return in;
}

}  // namespace

void KeyDecoder::bind(std::string_view sequence, int code) {
  if (sequence.empty()) return;
  // Kept in byte order, a sequence bound again after its first binding: the first wins.
  const auto at = std::upper_bound(
      bindings_.begin(), bindings_.end(), sequence,
      [](std::string_view s, const Binding& b) { return s < std::string_view(b.sequence); });
  bindings_.insert(at, {std::string(sequence), code});
  starts_[static_cast<unsigned char>(sequence[0])] = true;
  longest_ = std::max(longest_, sequence.size());
}

const KeyDecoder::Binding* KeyDecoder::find(std::string_view sequence) const {
  const auto at = std::lower_bound(
      bindings_.begin(), bindings_.end(), sequence,
      [](const Binding& b, std::string_view s) { return std::string_view(b.sequence) < s; });
  return at != bindings_.end() && at->sequence == sequence ? &*at : nullptr;
}

KeyDecoder::Match KeyDecoder::matchSequence(std::string_view bytes, size_t& length,
                                            int& code) const {
  if (!starts_[static_cast<unsigned char>(bytes[0])]) return Match::kNone;
  // A sequence longer than the bytes that begins with them follows them in byte order,
  // after the bytes' own binding if they have one.
  auto after = std::lower_bound(
      bindings_.begin(), bindings_.end(), bytes,
      [](const Binding& b, std::string_view s) { return std::string_view(b.sequence) < s; });
  while (after != bindings_.end() && after->sequence == bytes) ++after;
  if (after != bindings_.end() && std::string_view(after->sequence).starts_with(bytes)) {
    return Match::kPrefix;
  }
  for (size_t n = std::min(bytes.size(), longest_); n > 0; --n) {
    if (const Binding* b = find(bytes.substr(0, n))) {
      length = n;
      code = b->code;
      return Match::kWhole;
    }
  }
  length = 0;
  return Match::kNone;
}

KeyDecoder::Match KeyDecoder::matchMouse(std::string_view bytes, size_t& length,
                                         TerminalInput& report, bool& valid) const {
  report = TerminalInput{};
  report.kind = TerminalInput::Kind::kMouse;
  valid = false;
  if (bytes.starts_with(kSgrMousePrefix)) {
    const std::string_view tail = bytes.substr(kSgrMousePrefix.size(), kMaxSgrTail);
    const size_t end = tail.find_first_of("Mm");
    if (end == std::string_view::npos) {
      if (tail.size() < kMaxSgrTail) return Match::kPrefix;
      length = kSgrMousePrefix.size();
      return Match::kWhole;
    }
    length = kSgrMousePrefix.size() + end + 1;
    const std::optional<SgrMouseReport> sgr = parseSgrMouseTail(tail.substr(0, end + 1));
    valid = sgr.has_value();
    if (sgr) report.mouse = *sgr;
    return Match::kWhole;
  }
  if (!classicMouse_.empty() && bytes.starts_with(classicMouse_)) {
    if (bytes.size() < classicMouse_.size() + kClassicReportBytes) return Match::kPrefix;
    const auto byte = [&](size_t i) {
      return static_cast<unsigned char>(bytes[classicMouse_.size() + i]) - kClassicOffset;
    };
    length = classicMouse_.size() + kClassicReportBytes;
    const int code = byte(0);
    const int x = byte(1);
    const int y = byte(2);
    // The same button codes as an SGR report's, but a release says no button.
    const bool release = (code & (kClassicRelease | kMotionBit | kWheelBit)) == kClassicRelease;
    const std::string tail = std::to_string(release ? 0 : code) + ";" + std::to_string(x) + ";" +
                             std::to_string(y) + (release ? "m" : "M");
    const std::optional<SgrMouseReport> sgr = parseSgrMouseTail(tail);
    valid = sgr.has_value();
    if (sgr) report.mouse = *sgr;
    report.releaseOfAnyButton = release;
    return Match::kWhole;
  }
  // A prefix cut short is waited for as the start of a key sequence.
  return Match::kNone;
}

size_t KeyDecoder::decode(std::string_view bytes, bool final,
                          std::vector<TerminalInput>& out) const {
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    size_t length = 0;
    TerminalInput mouse;
    bool valid = false;
    const Match mouseMatch =
        rest[0] == kEsc ? matchMouse(rest, length, mouse, valid) : Match::kNone;
    if (mouseMatch == Match::kPrefix) {
      if (!final) break;
      // A mouse report cut short is dropped.
      at = bytes.size();
      continue;
    }
    if (mouseMatch == Match::kWhole) {
      if (valid) out.push_back(mouse);
      at += length;
      continue;
    }
    int code = 0;
    const Match key = matchSequence(rest, length, code);
    if (key == Match::kPrefix && !final) break;
    if (key == Match::kWhole) {
      out.push_back(keyInput(TerminalKey::Kind::kKeyCode, code, false));
      at += length;
      continue;
    }
    if (rest[0] == kEsc) {
      // Esc before a key that was typed with it is Alt; alone, or before another Esc
      // that starts no key, or before a mouse report, it is Esc.
      if (rest.size() == 1) {
        if (!final) break;
        out.push_back(keyInput(TerminalKey::Kind::kChar, 27, false));
        ++at;
        continue;
      }
      const std::string_view next = rest.substr(1);
      TerminalInput ignored;
      size_t nextLength = 0;
      if (matchMouse(next, nextLength, ignored, valid) != Match::kNone) {
        out.push_back(keyInput(TerminalKey::Kind::kChar, 27, false));
        ++at;
        continue;
      }
      const Match nextKey = matchSequence(next, nextLength, code);
      if (nextKey == Match::kPrefix && !final) break;
      if (nextKey == Match::kWhole) {
        out.push_back(keyInput(TerminalKey::Kind::kKeyCode, code, true));
        at += 1 + nextLength;
        continue;
      }
      if (next[0] == kEsc) {
        out.push_back(keyInput(TerminalKey::Kind::kChar, 27, false));
        ++at;
        continue;
      }
      wchar_t ch = 0;
      const size_t n = decodeCharacter(next, final, ch);
      if (n == 0) break;
      out.push_back(keyInput(TerminalKey::Kind::kChar, static_cast<int>(ch), true));
      at += 1 + n;
      continue;
    }
    wchar_t ch = 0;
    const size_t n = decodeCharacter(rest, final, ch);
    if (n == 0) break;
    out.push_back(keyInput(TerminalKey::Kind::kChar, static_cast<int>(ch), false));
    at += n;
  }
  return at;
}

}  // namespace platform
