#pragma once
// The one view of text lines in a window: rows of lines drawn over the scroll model in its top
// mode, the scroll-position mark beside them, and one place that draws a row. The text viewer and
// the article window both stand on it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ui/console/console.h"
#include "ui/geometry.h"
#include "ui/scroll_view.h"

namespace newskit::ui {

// Where the scroll-position mark stands and how it leaves a cell when it moves on.
struct PositionMarkPlace {
  int col = 1;            // the screen column, beside the rows
  std::uint8_t attribute = 0;
  // The mark sits on a cell of the frame: the cell under it comes back when it moves. Otherwise
  // the mark has a column of its own, blanked in its colours behind it.
  bool overFrame = false;
};

struct LinesLook {
  Point firstRow;   // the first text row's leftmost cell
  int width = 0;    // text columns
  int textFg = 7;   // the text's colours
  int textBg = 0;
  // The row's cells past its text: blanked in this attribute before the text is written, or,
  // when none, the text is padded with blanks in its own colours.
  std::optional<std::uint8_t> rowGround;
  // No mark: nothing is drawn beside the rows.
  std::optional<PositionMarkPlace> mark;
};

class LinesView : public ScrollView {
 public:
  LinesView(Console& console, const LinesLook& look, std::span<const std::string> lines);

  // Every row the state shows and the mark.
  void DrawPage(const ScrollState& state) override;
  // The rows move by one and only the row coming into view is written; then the mark.
  void DrawStep(const ScrollState& before, const ScrollStep& step) override;
  Rect RowsOnScreen(const ScrollState& state) const override {
    return Rect::At(look_.firstRow, state.visibleRows, look_.width);
  }

 private:
  // Line `line` (from 1) on text row `textRow` (from 1).
  void DrawRow(int textRow, int line);
  void DrawMark(const ScrollState& state);

  Console& console_;
  const LinesLook look_;
  const std::span<const std::string> lines_;
  int markRow_ = 0;  // the screen row of the mark; 0 while none is drawn
  Cell underMark_;
};

}  // namespace newskit::ui
