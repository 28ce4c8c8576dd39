#pragma once
// How a window looks: its frame (box type) and its three colours. The application hands the
// user's style (Settings::Style) to every window; a window whose colours are fixed writes its own.

#include <cstdint>

#include "ui/console/screen_buffer.h"

namespace newskit::ui {

// The style of a first start: single lines with a shadow, white on blue.
inline constexpr int kDefaultBoxType = 7;
inline constexpr int kDefaultTextColor = 7;
inline constexpr int kDefaultWindowForeground = 7;
inline constexpr int kDefaultWindowBackground = 1;

struct WindowStyle {
  int boxType = kDefaultBoxType;                    // 0 to 8 (see DrawBox)
  int textColor = kDefaultTextColor;                // the text inside the window, on its background
  int windowForeground = kDefaultWindowForeground;  // the frame, title and markers
  int windowBackground = kDefaultWindowBackground;  // 0 to 7
  bool operator==(const WindowStyle&) const = default;

  std::uint8_t FrameAttribute() const { return MakeAttribute(windowForeground, windowBackground); }
  std::uint8_t TextAttribute() const { return MakeAttribute(textColor, windowBackground); }
};

}  // namespace newskit::ui
