// SPDX-License-Identifier: GPL-3.0-or-later
// The application's palette and the colour indices that windows and controls map
// into it. Entry 2 is the normal text of the menu bar and the status line.
#pragma once

#include <array>
#include <cstdint>

namespace toolkit {

// Indices into the application's palette (1-based).
namespace app_color {
inline constexpr uint8_t kBackground = 1;
inline constexpr uint8_t kMenuNormal = 2;
inline constexpr uint8_t kMenuDisabled = 3;
inline constexpr uint8_t kMenuHot = 4;
inline constexpr uint8_t kMenuSelected = 5;
inline constexpr uint8_t kMenuSelectedDisabled = 6;
inline constexpr uint8_t kMenuSelectedHot = 7;
// A status-line notice that asks for the operator's attention.
inline constexpr uint8_t kStatusAttention = 8;
inline constexpr uint8_t kBlueWindow = 9;   // 8 entries of a window palette
inline constexpr uint8_t kCyanWindow = 17;  // 8 entries
inline constexpr uint8_t kGrayDialog = 25;  // 32 entries of a dialog palette
}  // namespace app_color

// Indices into a window's palette.
namespace window_color {
inline constexpr uint8_t kFramePassive = 1;
inline constexpr uint8_t kFrameActive = 2;
inline constexpr uint8_t kFrameIcon = 3;
inline constexpr uint8_t kScrollBarPage = 4;
inline constexpr uint8_t kScrollBarControls = 5;
inline constexpr uint8_t kText = 6;
inline constexpr uint8_t kTextSelected = 7;
}  // namespace window_color

// Indices into a dialog's palette; the first five are those of a window.
namespace dialog_color {
inline constexpr uint8_t kFramePassive = 1;
inline constexpr uint8_t kFrameActive = 2;
inline constexpr uint8_t kFrameIcon = 3;
inline constexpr uint8_t kScrollBarPage = 4;
inline constexpr uint8_t kScrollBarControls = 5;
inline constexpr uint8_t kStaticText = 6;
inline constexpr uint8_t kLabelNormal = 7;
inline constexpr uint8_t kLabelSelected = 8;
inline constexpr uint8_t kLabelHot = 9;
inline constexpr uint8_t kButtonNormal = 10;
inline constexpr uint8_t kButtonDefault = 11;
inline constexpr uint8_t kButtonSelected = 12;
inline constexpr uint8_t kButtonDisabled = 13;
inline constexpr uint8_t kButtonHot = 14;
inline constexpr uint8_t kButtonShadow = 15;
inline constexpr uint8_t kClusterNormal = 16;
inline constexpr uint8_t kClusterSelected = 17;
inline constexpr uint8_t kClusterHot = 18;
inline constexpr uint8_t kInputNormal = 19;
inline constexpr uint8_t kInputSelected = 20;
inline constexpr uint8_t kInputArrows = 21;
inline constexpr uint8_t kListNormal = 22;
inline constexpr uint8_t kListFocused = 23;
inline constexpr uint8_t kListSelected = 24;
inline constexpr uint8_t kListDivider = 25;
inline constexpr uint8_t kClusterDisabled = 26;
inline constexpr uint8_t kInputDisabled = 27;
inline constexpr uint8_t kMemoNormal = 28;
inline constexpr uint8_t kMemoSelected = 29;
inline constexpr uint8_t kButtonHotSelected = 30;
}  // namespace dialog_color

inline constexpr std::array<uint8_t, 56> kApplicationPalette = {
    // Desktop, menu bar and status line.
    0x71, 0x70, 0x78, 0x74, 0x20, 0x28, 0x24, 0x4F,
    // Blue window.
    0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x00,
    // Cyan window.
    0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00,
    // Gray dialog.
    0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70, 0x30,
    0x3F, 0x3E, 0x1F, 0x2F, 0x1A, 0x30, 0x2F, 0x3E, 0x31, 0x38, 0x17, 0x1F, 0x2F, 0x2E, 0x00, 0x00};

}  // namespace toolkit
