// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the rigctld request parser and session with any bytes in any pieces: no line
// may crash it or read out of bounds, every reply ends its line, every setting it puts
// into the receiver is one the receiver has, and a session ends on its last answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rigctld/rig_vocabulary.h"
#include "rigctld/rigctl_session.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A receiver that takes every setting in its range and refuses one in eight.
class CheckingRig : public pr2250::RigControl {
 public:
  pr2250::PanelData current() override { return setting; }
  int apply(const pr2250::PanelData& s) override {
    check(s.frequency >= 0 && s.frequency <= 29'999'990 && s.frequency % 10 == 0);
    check(s.mode < pr2250::kModeCount && s.filter < pr2250::kFilterCount && s.agc < 3);
    check(s.bfo == setting.bfo && s.reserved == setting.reserved);
    if (++applied % 8 == 0) return pr2250::kRigRejected;
    setting = s;
    return pr2250::kRigOk;
  }
  pr2250::PanelData setting{7'074'000, 128, 0, 2, 1, 0};
  unsigned applied = 0;
};

}  // namespace

// The first byte chooses the piece size the stream arrives in (1..64 bytes, or whole).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 65 == 0 ? size : data[0] % 65;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckingRig rig;
  pr2250::RigctlSession session(rig);
  std::string out;
  for (size_t at = 0; at < stream.size(); at += piece) {
    const size_t before = out.size();
    const bool open = session.receive(stream.substr(at, piece), out);
    // Replies come in whole lines.
    check(out.size() == before || out.back() == '\n');
    if (!open) {
      // The end is answered last: RPRT 0 after a quit, RPRT -1 after an over-long line.
      const std::string_view tail = std::string_view(out).substr(out.size() - 7);
      check(tail == "RPRT 0\n" || (tail == "PRT -1\n" && out.size() >= 8));
      break;
    }
  }
  return 0;
}
