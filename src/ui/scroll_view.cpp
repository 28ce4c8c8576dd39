#include "ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/console/keys.h"

namespace newskit::ui {

ScrollState ApplyScrollKey(Console& console, ScrollView& view, const ScrollState& state,
                           ScrollKey key) {
  const ScrollStep step = Scroll(state, key);
  if (step.refused) Alert(console);
  if (step.redraw) {
    view.DrawPage(step.state);
  } else if (step.moved || step.scrolled != 0) {
    view.DrawStep(state, step);
  }
  return step.state;
}

ScrollState RunScrollLoop(
    Console& console, ScrollView& view, ScrollState state,
    const std::function<KeyAction(std::string_view key, const ScrollState&)>& onKey) {
  view.DrawPage(state);
  for (;;) {
    const std::string key = console.WaitKey();
    switch (onKey(key, state)) {
      case KeyAction::kDone: return state;
      case KeyAction::kHandled: break;
      case KeyAction::kRefuse: Alert(console); break;
      case KeyAction::kScroll:
        state = ApplyScrollKey(console, view, state, ScrollKeyFor(keys::LastCode(key)));
        break;
    }
  }
}

PositionMark PositionMarkFor(int position, int count, int last) {
  if (position <= 1) return count == 1 ? PositionMark::kOnly : PositionMark::kFirst;
  return position == last ? PositionMark::kLast : PositionMark::kMiddle;
}

int PositionMarkRow(int position, int count, float ratio, int visibleRows) {
  if (count <= 1 || position <= 1 || !(ratio > 0.0F)) return 1;
  const auto row = static_cast<int>(std::floor(static_cast<float>(position) / ratio + 0.5F));
  return std::clamp(row, 1, std::max(visibleRows, 1));
}

void MovePositionMark(Console& console, int& shownRow, int windowRow, int col, int fg, int bg,
                      PositionMark kind, int markRow) {
  if (shownRow != 0) PrintAt(console, windowRow + shownRow, col, fg, bg, " ");
  PrintAt(console, windowRow + markRow, col, fg, bg, std::string(1, PositionMarkChar(kind)));
  shownRow = markRow;
}

}  // namespace newskit::ui
