#pragma once
// The timed "[ Notice ]" window: one line of text on the cleared ground for a number of seconds.

#include <string_view>

#include "ui/console/console.h"

namespace newskit::ui {

inline constexpr int kNoticeWidth = 49;  // the columns inside the window

// Clears the screen to the ground, draws the window on rows 9 to 11, columns 15 to 65, centres
// the text on row 10 in bright white on red (cut to the window) and waits; keys typed meanwhile
// stay queued.
void ShowNotice(Console& console, int boxType, int winFg, int winBg, std::string_view text, int seconds);

}  // namespace newskit::ui
