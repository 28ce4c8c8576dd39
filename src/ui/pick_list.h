#pragma once
// A framed list of entries with a highlight bar moved by the cursor keys, optional marking with
// Space, and a scroll-position mark beside a divider. Enter chooses; there is no way out without
// a choice.

#include <string>
#include <string_view>
#include <vector>

#include "ui/console/console.h"
#include "ui/primitives.h"

namespace newskit::ui {

// The line shown for one entry: a marker column on each side (">" and "<" when marked, blanks
// otherwise) around the entry padded to `width`; an entry longer than `width` is cut to it so the
// window's frame stays whole.
std::string PickListLine(std::string_view entry, int width, bool marked);

// The scroll-position mark shared with the text viewer. Its kind for `position` (1 to count) in
// a list whose last reachable position is `last`: only, first, last, else middle.
PositionMark PositionMarkFor(int position, int count, int last);
// Its row, 1 to visibleRows: INT(position / ratio + 0.5) in single precision, except row 1 at the
// first position, for a single entry and for a ratio not above 0.
int PositionMarkRow(int position, int count, float ratio, int visibleRows);
// Blanks the mark at `shownRow` (0: none drawn yet), then writes the new one at markRow of the
// window rows below windowRow; shownRow becomes markRow.
void MovePositionMark(Console& console, int& shownRow, int windowRow, int col, int fg, int bg,
                      PositionMark kind, int markRow);

// Shows items (entry k is items[k - 1]) in a window at (row, col) with `width` text columns and
// returns the number (1 to count) of the entry highlighted at Enter. visibleRows is lowered to the
// number of entries when there are fewer, and to what fits above the screen's last row; the width
// likewise to the screen's last column. marks: "Y" or "y" on entry allows marking with Space; on
// return it holds one "1" or "0" per entry ("0" throughout when marking was not allowed). An
// empty list returns 0 at once and draws nothing.
int PickList(Console& console, int row, int col, int textFg, int winFg, int winBg, int boxType,
             const std::vector<std::string>& items, int& visibleRows, int width,
             std::string_view title, std::string& marks);

}  // namespace newskit::ui
