// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and the OK handling of the presets dialog.
#include "app/presets_dialog.h"

#include "app/preset_record.h"
#include "app/range_input_line.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/status_notice.h"

namespace pr2250 {

using toolkit::Rect;

namespace {

// The device of the COM button under the cursor, on the line under the buttons; a long
// path is cut from the left, so that a /dev/serial/by-id/ name keeps its end.
class PortDeviceLine : public toolkit::View {
 public:
  // `ports` and `link` must outlive the line.
  PortDeviceLine(const Rect& bounds, const toolkit::Cluster& ports, const SerialLink& link)
      : View(bounds), ports_(ports), link_(link) {
    options |= toolkit::ofShowsOthers;
  }

  void draw() override {
    const uint8_t color = getColor(toolkit::dialog_color::kStaticText);
    const toolkit::StatusNotice device{
        toolkit::NoticeTone::kQuiet,
        {{link_.portPath(static_cast<uint16_t>(ports_.sel)), 0, toolkit::Shrink::kCutLeft}}};
    toolkit::DrawBuffer b;
    b.moveChar(0, ' ', color, size().x);
    b.moveStr(0, toolkit::fitNotice(device, size().x), color);
    writeLine(0, 0, size().x, 1, b);
  }

 private:
  const toolkit::Cluster& ports_;
  const SerialLink& link_;
};

}  // namespace

PresetsDialog::PresetsDialog(const Rect& bounds, std::string title, PresetRecord& presets,
                             SerialLink& link)
    : Dialog(bounds, std::move(title)), presets_(presets), link_(link) {
  flags &= ~(toolkit::wfMove | toolkit::wfClose);
  struct Field {
    Rect line;
    int32_t maxValue;
    EmptyField empty;
    Rect label;
    const char* text;
  };
  // An empty address would be stored as -1, which no frame can carry; the offsets are
  // only stored, so an empty one is kept as -1.
  const Field fields[] = {
      {{25, 2, 31, 3}, 63, EmptyField::kRefused, {3, 2, 24, 3}, "Receiver address"},
      {{25, 4, 31, 5}, 7990, EmptyField::kAccepted, {3, 4, 24, 5}, "Frequency offset SSB"},
      {{25, 6, 31, 7}, 7990, EmptyField::kAccepted, {3, 6, 24, 7}, "Frequency offset CW"},
      {{25, 8, 31, 9}, 7990, EmptyField::kAccepted, {3, 8, 24, 9}, "Frequency offset FSK"},
  };
  for (const Field& f : fields) {
    auto* line = insert(std::make_unique<RangeInputLine>(f.line, 4, 0, f.maxValue, f.empty));
    insert(std::make_unique<toolkit::Label>(f.label, f.text, line));
  }
  auto* port = insert(std::make_unique<toolkit::RadioButtons>(
      Rect{7, 11, 28, 13}, std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
  insert(std::make_unique<toolkit::Label>(Rect{11, 10, 24, 11}, "Serial port", port));
  insert(std::make_unique<PortDeviceLine>(Rect{3, 13, 32, 14}, *port, link_));
  insert(std::make_unique<toolkit::Button>(Rect{5, 14, 15, 16}, "~O~k", toolkit::cmOK,
                                           toolkit::bfNormal));
  insert(std::make_unique<toolkit::Button>(Rect{18, 14, 28, 16}, "~C~ancel", toolkit::cmCancel,
                                           toolkit::bfDefault));
  const auto record = presets_.encode();
  setData(record);
  selectNext(false);
}

void PresetsDialog::handleEvent(toolkit::Event& event) {
  if (event.what == toolkit::evCommand && event.message.command == toolkit::cmOK) {
    // The data are taken before the check, which turns empty fields into "0".
    std::array<uint8_t, PresetRecord::kSize> record{};
    getData(record);
    if (!valid(toolkit::cmOK)) {
      clearEvent(event);
      return;
    }
    presets_.decode(record);
    link_.InitSerialPort(presets_.SerialPort);
  }
  Dialog::handleEvent(event);
}

}  // namespace pr2250
