#pragma once
// Random work on a screen buffer as the program's windows do it (rectangles scrolled by a row or
// a few, the same one again and again, cells and text written, the screen cleared, a saved copy
// put back), for the tests of what the buffer records and of the output step that follows it.

#include <random>
#include <string>

#include "ui/console/screen_buffer.h"

namespace newskit::ui {

class RandomScreen {
 public:
  explicit RandomScreen(unsigned seed) : random_(seed) {}

  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  // One change to `screen`; `saved` is the copy that a change may take or put back.
  void Step(ScreenBuffer& screen, ScreenBuffer& saved) {
    switch (Pick(12)) {
      case 0: case 1: case 2: case 3: {  // the window's text rows, a row at a time
        screen.ScrollRect(window_.top, window_.left, window_.bottom, window_.right, 1,
                          Pick(3) == 0 ? ScrollDirection::kDown : ScrollDirection::kUp, Attribute());
        screen.WriteCells(Text(window_.right - window_.left + 1), Pick(2) == 0 ? window_.bottom : window_.top,
                          window_.left, Attribute());
        screen.WriteCells("\x12", window_.top + Pick(window_.bottom - window_.top + 1), window_.right + 2,
                          Attribute());
        break;
      }
      case 4: {  // any rectangle, by any count, partly off the screen
        const int top = Pick(27) - 1;
        const int left = Pick(82) - 1;
        screen.ScrollRect(top, left, top + Pick(26), left + Pick(81), Pick(6) == 0 ? 30 : 1 + Pick(4),
                          Pick(2) == 0 ? ScrollDirection::kUp : ScrollDirection::kDown, Attribute());
        break;
      }
      case 5: case 6:
        screen.WriteCells(Text(1 + Pick(100)), Pick(27), Pick(84) - 2, Attribute());
        break;
      case 7:  // teletype text, scrolling the screen when it passes the last row
        screen.MoveCursor(1 + Pick(25), 1 + Pick(80));
        screen.SetColors(Pick(16), Pick(8));
        screen.WriteText(Text(Pick(3) == 0 ? 200 : Pick(30)), Pick(2) == 0);
        break;
      case 8: {
        const int top = 1 + Pick(20);
        const int left = 1 + Pick(60);
        window_ = {top, left, top + 1 + Pick(25 - top), left + Pick(78 - left)};
        break;
      }
      case 9:
        if (Pick(4) == 0) {
          screen.SetColors(Pick(16), Pick(8));
          screen.Clear();
        } else {
          screen.MoveCursor(1 + Pick(25), 1 + Pick(80));
        }
        break;
      case 10: saved = screen; break;
      default:
        if (Pick(3) == 0) screen = saved;
        break;
    }
  }

 private:
  struct Window {
    int top, left, bottom, right;
  };

  std::uint8_t Attribute() { return MakeAttribute(Pick(16), Pick(8)); }

  std::string Text(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      const int kind = Pick(10);
      text += static_cast<char>(kind < 6 ? 'a' + Pick(26) : kind < 8 ? ' ' : 128 + Pick(128));
    }
    return text;
  }

  std::mt19937 random_;
  Window window_{3, 5, 19, 75};
};

}  // namespace newskit::ui
