#include "ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <string>


namespace newskit::ui {

namespace {

ScrollState Apply(Console& console, ScrollView& view, const ScrollState& state,
                  const ScrollStep& step) {
  if (step.refused) Alert(console);
  if (step.redraw) {
    view.DrawPage(step.state);
  } else if (step.moved || step.scrolled != 0) {
    view.DrawStep(state, step);
  }
  return step.state;
}

}  // namespace

ScrollState ApplyScrollKey(Console& console, ScrollView& view, const ScrollState& state,
                           ScrollKey key) {
  return Apply(console, view, state, Scroll(state, key));
}

ScrollState ApplyScrollJump(Console& console, ScrollView& view, const ScrollState& state,
                            int target) {
  return Apply(console, view, state, JumpTo(state, target));
}

ScrollState RunScrollLoop(Console& console, ScrollView& view, ScrollState state,
                          const std::function<KeyAnswer(const Key& key, const ScrollState&)>& onKey) {
  view.DrawPage(state);
  for (;;) {
    const KeyAnswer answer = onKey(console.WaitKey(), state);
    switch (answer.action) {
      case KeyAnswer::Action::kDone: return state;
      case KeyAnswer::Action::kHandled: break;
      case KeyAnswer::Action::kMoved: state = answer.moved; break;
      case KeyAnswer::Action::kRefuse: Alert(console); break;
      case KeyAnswer::Action::kScroll:
        state = ApplyScrollKey(console, view, state, answer.movement);
        break;
      case KeyAnswer::Action::kJump:
        state = ApplyScrollJump(console, view, state, answer.target);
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
