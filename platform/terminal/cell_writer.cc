// SPDX-License-Identifier: GPL-3.0-or-later
// Screen updates written from kept escape sequences.
#include "platform/terminal/cell_writer.h"

#include <curses.h>

#include <charconv>
#include <utility>

#include "platform/terminal/cp437.h"
#include "platform/terminal/ncurses_shared.h"
#include "platform/terminal/utf8.h"

namespace platform {
namespace {

constexpr uint8_t kBold = 1;
constexpr uint8_t kUnderline = 2;
constexpr uint8_t kReverse = 4;

// terminfo's delays ($<5>, $<2/>) are for tputs; no terminal is slow enough to need
// them today, and written as they are they would show.
std::string withoutDelays(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string capability(const char* name) {
  char* text = tigetstr(name);
  return ncurses_shared::validString(text) ? withoutDelays(text) : std::string();
}

// A parameterised string with its parameters, as the terminal takes it (tiparm takes ints).
std::string expand(const std::string& format, int a, int b = 0) {
  if (format.empty()) return {};
  const char* out = tiparm(format.c_str(), a, b);
  return out == nullptr ? std::string() : withoutDelays(out);
}

std::string expandSgr(const std::string& sgr, uint8_t kind) {
  // Standout, underline, reverse, blink, dim, bold, invisible, protected, alternate set.
  const int underline = (kind & kUnderline) != 0 ? 1 : 0;
  const int reverse = (kind & kReverse) != 0 ? 1 : 0;
  const int bold = (kind & kBold) != 0 ? 1 : 0;
  const char* out = tiparm(sgr.c_str(), 0, underline, reverse, 0, 0, bold, 0, 0, 0);
  return out == nullptr ? std::string() : withoutDelays(out);
}

}  // namespace

TerminalStrings CellWriter::stringsOfTerminal() {
  TerminalStrings s;
  s.cup = capability("cup");
  s.sgr = capability("sgr");
  s.sgr0 = capability("sgr0");
  s.bold = capability("bold");
  s.smul = capability("smul");
  s.rev = capability("rev");
  s.setaf = capability("setaf");
  s.setab = capability("setab");
  s.op = capability("op");
  s.clear = capability("clear");
  char am[] = "am";
  char xenl[] = "xenl";
  s.lastCellScrolls = tigetflag(am) > 0 && tigetflag(xenl) <= 0;
  return s;
}

bool CellWriter::canShow(const TerminalStrings& s, ColourDepth depth) {
  if (s.cup.empty() || s.sgr0.empty()) return false;
  return depth == ColourDepth::kMonochrome || (!s.setaf.empty() && !s.setab.empty());
}

CellWriter::CellWriter(TerminalStrings strings, ColourDepth depth, bool asciiOnly)
    : strings_(std::move(strings)), depth_(depth) {
  ansiCup_ = strings_.cup == "\033[%i%p1%d;%p2%dH";
  normal_ = strings_.sgr0 + strings_.op;
  for (int ch = 0; ch < 256; ++ch) {
    const auto c = static_cast<uint8_t>(ch);
    std::string& glyph = glyphs_[static_cast<size_t>(ch)];
    if (asciiOnly) {
      glyph = cp437ToAscii(c);
    } else {
      appendUtf8(glyph, cp437ToUnicode(c));
    }
    // A control byte could only be taken as a command by the terminal.
    if (glyph.size() == 1 && (static_cast<uint8_t>(glyph[0]) < 0x20 || glyph[0] == 0x7F)) {
      glyph = " ";
    }
  }
}

const CellWriter::Style& CellWriter::styleFor(uint8_t attr) {
  std::optional<Style>& kept = styles_[attr];
  if (kept) return *kept;
  const CellStyle look = styleOf(attr, depth_);
  Style style;
  style.kind = static_cast<uint8_t>((look.bold ? kBold : 0) | (look.underline ? kUnderline : 0) |
                                    (look.reverse ? kReverse : 0));
  if (depth_ != ColourDepth::kMonochrome) {
    // Pair 0 is the colours the terminal was told to take as its default: light grey on
    // black.
    const PairColours pair = look.pair == 0 ? PairColours{cursesColour(7), cursesColour(0)}
                                            : pairColours(look.pair, depth_);
    style.colours =
        expand(strings_.setaf, pair.foreground) + expand(strings_.setab, pair.background);
  }
  if (!strings_.sgr.empty()) {
    style.full = expandSgr(strings_.sgr, style.kind);
  } else {
    style.full = strings_.sgr0;
    if ((style.kind & kBold) != 0) style.full += strings_.bold;
    if ((style.kind & kUnderline) != 0) style.full += strings_.smul;
    if ((style.kind & kReverse) != 0) style.full += strings_.rev;
  }
  style.full += style.colours;
  kept = std::move(style);
  return *kept;
}

void CellWriter::begin(toolkit::Point size, bool clearFirst) {
  size_ = size;
  out_.clear();
  at_.reset();
  attr_.reset();
  if (clearFirst) out_ += strings_.clear;
}

void CellWriter::moveTo(int x, int y) {
  if (at_ && at_->x == x && at_->y == y) return;
  if (ansiCup_) {
    char digits[16];
    out_ += "\033[";
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, y + 1).ptr);
    out_ += ';';
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, x + 1).ptr);
    out_ += 'H';
  } else {
    out_ += expand(strings_.cup, y, x);
  }
  at_ = toolkit::Point{x, y};
}

void CellWriter::put(int x, int y, toolkit::Cell cell) {
  // The bottom-right cell of a terminal that would scroll for it stays as it is.
  if (strings_.lastCellScrolls && x == size_.x - 1 && y == size_.y - 1) return;
  moveTo(x, y);
  if (attr_ != cell.attr) {
    const Style& style = styleFor(cell.attr);
    const bool sameKind = attr_ && styleFor(*attr_).kind == style.kind;
    out_ += sameKind ? style.colours : style.full;
    attr_ = cell.attr;
  }
  out_ += glyphs_[cell.ch];
  // At the right margin the cursor waits to wrap: where it is then depends on the
  // terminal.
  if (x + 1 < size_.x) {
    at_ = toolkit::Point{x + 1, y};
  } else {
    at_.reset();
  }
}

const std::string& CellWriter::finish(std::optional<toolkit::Point> cursor) {
  if (attr_) out_ += normal_;
  attr_.reset();
  if (cursor) moveTo(cursor->x, cursor->y);
  return out_;
}

}  // namespace platform
