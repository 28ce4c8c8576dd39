#pragma once
// The user's settings for the run, shared by every screen.

#include <cstdint>
#include <string>

namespace newskit::shell {

// The four settings every window call takes.
struct WindowStyle {
  int boxType;
  int textColor;
  int windowForeground;
  int windowBackground;
};

struct Settings {
  std::int16_t textColor = 7;
  std::int16_t windowForeground = 7;
  std::int16_t windowBackground = 1;
  std::int16_t boxType = 7;
  std::int16_t dividerKind = 8;
  std::int16_t noticeSeconds = 6;
  std::string homeDirectory{};
  std::string sourceDirectory{};

  WindowStyle Style() const { return {boxType, textColor, windowForeground, windowBackground}; }
};

}  // namespace newskit::shell
