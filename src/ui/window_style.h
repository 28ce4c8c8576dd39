#pragma once
// How a window looks: its frame (box type) and its three colours. The application hands the
// user's style (Settings::Style) to every window; a window whose colours are fixed writes its own.

#include <cstdint>

#include "ui/console/screen_buffer.h"

namespace newskit::ui {

struct WindowStyle {
  int boxType = 7;           // 0 to 8 (see DrawBox)
  int textColor = 7;         // the text inside the window, on its background
  int windowForeground = 7;  // the frame, title and markers
  int windowBackground = 1;  // 0 to 7
  bool operator==(const WindowStyle&) const = default;

  std::uint8_t FrameAttribute() const { return MakeAttribute(windowForeground, windowBackground); }
  std::uint8_t TextAttribute() const { return MakeAttribute(textColor, windowBackground); }
};

}  // namespace newskit::ui
