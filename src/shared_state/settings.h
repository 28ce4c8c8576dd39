#pragma once
// The user's settings for the run, shared by every screen.

#include <cstdint>
#include <string>

#include "ui/window_style.h"

namespace newskit::shared {

struct Settings {
  std::int16_t textColor = ui::kDefaultTextColor;
  std::int16_t windowForeground = ui::kDefaultWindowForeground;
  std::int16_t windowBackground = ui::kDefaultWindowBackground;
  std::int16_t boxType = ui::kDefaultBoxType;
  std::int16_t dividerKind = 8;
  std::int16_t noticeSeconds = 6;
  std::string homeDirectory{};
  std::string sourceDirectory{};

  // The style every window takes from the settings.
  ui::WindowStyle Style() const { return {boxType, textColor, windowForeground, windowBackground}; }
};

}  // namespace newskit::shared
