#pragma once
// The program's two messages of its own: the timed "[ Notice ]" window, and the "[ File Error! ]"
// notice that ends the program when a text that was found cannot be read.

#include <string_view>

#include "ui/console/console.h"
#include "ui/window_style.h"

namespace newskit::ui {

inline constexpr int kNoticeWidth = 49;  // the columns inside the window

// Clears the screen to the ground, draws the window on rows 9 to 11, columns 15 to 65 in the
// style's frame, centres the text on row 10 in bright white on red (cut to the window) and waits;
// keys typed meanwhile stay queued.
void ShowNotice(Console& console, const WindowStyle& style, std::string_view text, int seconds);

// Draws the notice naming the file over whatever the screen shows and ends the program with exit
// status 1; its four lines are repeated on standard error once the terminal is restored.
[[noreturn]] void FileErrorNotice(Console& console, const WindowStyle& style,
                                  std::string_view fileName);

}  // namespace newskit::ui
