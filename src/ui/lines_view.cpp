#include "ui/lines_view.h"

#include <algorithm>

#include "ui/primitives.h"

namespace newskit::ui {

namespace {

// A line as a row shows it: cut to the width, and padded with blanks to it when `pad`.
std::string RowText(std::string_view line, int width, bool pad) {
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  std::string text(line.substr(0, w));
  if (pad) text.resize(w, ' ');
  return text;
}

}  // namespace

LinesView::LinesView(Console& console, const LinesLook& look, std::span<const std::string> lines)
    : console_(console), look_(look), lines_(lines) {}

void LinesView::DrawPage(const ScrollState& state) {
  for (int i = 1; i <= state.visibleRows && state.top + i - 1 <= state.count; ++i) {
    DrawRow(i, state.top + i - 1);
  }
  DrawMark(state);
}

void LinesView::DrawStep(const ScrollState& /*before*/, const ScrollStep& step) {
  const ScrollState& state = step.state;
  ScrollRegion(console_, Rect::At(look_.firstRow, state.visibleRows, look_.width), 1,
               step.scrolled, "");
  if (step.scrolled > 0) {
    DrawRow(state.visibleRows, state.top + state.visibleRows - 1);
  } else {
    DrawRow(1, state.top);
  }
  DrawMark(state);
}

void LinesView::DrawRow(int textRow, int line) {
  const int row = look_.firstRow.row + textRow - 1;
  const std::string& text = lines_[static_cast<std::size_t>(line - 1)];
  if (look_.rowGround) {
    DirectWrite(console_, std::string(static_cast<std::size_t>(std::max(look_.width, 0)), ' '), row,
                look_.firstRow.col, *look_.rowGround);
  }
  PrintAt(console_, row, look_.firstRow.col, look_.textFg, look_.textBg,
          RowText(text, look_.width, !look_.rowGround));
}

void LinesView::DrawMark(const ScrollState& state) {
  if (!look_.mark) return;
  const PositionMarkPlace& place = *look_.mark;
  // A text no longer than its rows never leaves top 1; its ratio of 0 is never divided by.
  const float ratio =
      static_cast<float>(state.count - state.visibleRows) / static_cast<float>(state.visibleRows);
  const int row = look_.firstRow.row - 1 +
                  PositionMarkRow(state.top, state.count, ratio, state.visibleRows);
  const char mark = PositionMarkChar(PositionMarkFor(state.top, state.count, state.MaxTop()));
  if (!place.overFrame) {
    const int fg = ForegroundOf(place.attribute);
    const int bg = BackgroundOf(place.attribute);
    if (markRow_ != 0) PrintAt(console_, markRow_, place.col, fg, bg, " ");
    PrintAt(console_, row, place.col, fg, bg, std::string(1, mark));
  } else {
    if (markRow_ != 0) {
      console_.WriteCells(std::string(1, static_cast<char>(underMark_.character)), markRow_,
                          place.col, underMark_.attribute);
    }
    underMark_ = console_.Screen().At(row, place.col);
    console_.WriteCells(std::string(1, mark), row, place.col, place.attribute);
  }
  markRow_ = row;
}

}  // namespace newskit::ui
