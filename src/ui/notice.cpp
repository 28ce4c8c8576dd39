#include "ui/notice.h"

#include <algorithm>

#include "ui/ground.h"
#include "ui/primitives.h"

namespace newskit::ui {

void ShowNotice(Console& console, int boxType, int winFg, int winBg, std::string_view text, int seconds) {
  ClearToGround(console);
  DrawBox(console, 9, 15, 11, 65, boxType, winFg, winBg, "[ Notice ]");
  PrintAt(console, 10, 0, kBrightWhite, kRed, text.substr(0, std::min(text.size(), std::size_t{kNoticeWidth})));
  Pause(console, seconds);
}

}  // namespace newskit::ui
