// SPDX-License-Identifier: GPL-3.0-or-later
// The screen damage an application gathers between two screen updates, and the views
// its groups destroyed.
#include "platform/toolkit/session.h"

#include <algorithm>

namespace toolkit {
namespace {
// More areas than this are merged into the one rectangle around them all.
constexpr size_t kMaxDamagedAreas = 8;

Rect around(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool holds(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
}  // namespace

void Session::requestScreenUpdate() {
  damage_.everything = true;
  damage_.areas.clear();
}

void Session::damageScreenArea(const Rect& area) {
  if (damage_.everything || area.empty()) return;
  for (const Rect& r : damage_.areas) {
    if (holds(r, area)) return;
  }
  std::erase_if(damage_.areas, [&](const Rect& r) { return holds(area, r); });
  if (damage_.areas.size() < kMaxDamagedAreas) {
    damage_.areas.push_back(area);
    return;
  }
  Rect all = area;
  for (const Rect& r : damage_.areas) all = around(all, r);
  damage_.areas.assign(1, all);
}

ScreenDamage Session::takeScreenDamage() {
  ScreenDamage taken = std::move(damage_);
  damage_ = ScreenDamage{};
  return taken;
}

void Session::collectGarbage() {
  // A view's destructor may destroy others: those wait for the next collection.
  auto dead = std::move(destroyed_);
  destroyed_.clear();
  dead.clear();
}

}  // namespace toolkit
