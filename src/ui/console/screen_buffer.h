#pragma once
// The 80 x 25 text screen as the program sees it: one CP437 character and one attribute byte per
// cell, the cursor and the current colours. Every console operation is carried out here, once, and
// the back ends only present the result.

#include <array>
#include <cstdint>
#include <string_view>

namespace newskit::ui {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// Cell attribute as the PC builds it: background (0 to 7) in bits 4-6, foreground (0 to 15) in
// bits 0-3. The blink bit is never set.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
}
constexpr int ForegroundOf(std::uint8_t attribute) { return attribute & 15; }
constexpr int BackgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 7; }

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = MakeAttribute(7, 0);
  bool operator==(const Cell&) const = default;
};

// Cursor shape as the first and last scan line of an 8-line cell (0 to 7).
struct CursorShape {
  bool visible = true;
  int firstLine = 6;
  int lastLine = 7;
};

enum class ScrollDirection { kUp, kDown };

class ScreenBuffer {
 public:
  ScreenBuffer();

  // Colours of later text output and clearing.
  void SetColors(int foreground, int background);
  std::uint8_t CurrentAttribute() const { return attribute_; }

  // Blanks the screen in the current colours and homes the cursor.
  void Clear();

  // Rows and columns are 1-based; a position outside the screen is brought to its nearest edge.
  void MoveCursor(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_ > kScreenCols ? kScreenCols : col_; }

  void SetCursorShape(bool visible, int firstLine, int lastLine);
  const CursorShape& Cursor() const { return cursor_; }

  // Teletype output at the cursor in the current colours: every byte is shown as its CP437 glyph;
  // past column 80 the text goes on at column 1 of the next row, and past row 25 the whole screen
  // scrolls up one row. With lineEnd the cursor then moves to column 1 of the next row.
  void WriteText(std::string_view text, bool lineEnd);

  // The attribute of a cell; 0 outside the screen.
  std::uint8_t ReadAttribute(int row, int col) const;

  // Writes consecutive cells in reading order from (row, col) with one attribute, without moving
  // the cursor. Text past column 80 continues on the next row; cells that would lie before column
  // 1 or past the end of the screen are dropped.
  void WriteCells(std::string_view text, int row, int col, std::uint8_t attribute);

  // Moves the rectangle's contents by `lines` rows; the freed rows are blanked with `fill`. The
  // rectangle is clipped to the screen; an empty rectangle or a count below 1 changes nothing.
  void ScrollRect(int top, int left, int bottom, int right, int lines, ScrollDirection direction,
                  std::uint8_t fill);

  // The cell at a 1-based position, which must lie on the screen.
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }

  // Counts every change, so a back end can tell whether there is anything new to present.
  std::uint64_t Generation() const { return generation_; }

 private:
  static int Index(int row, int col) { return (row - 1) * kScreenCols + (col - 1); }
  Cell& CellAt(int row, int col) { return cells_[Index(row, col)]; }
  void ScrollWholeScreenUp();
  void NewLine();

  std::array<Cell, kScreenRows * kScreenCols> cells_;
  std::uint8_t attribute_ = MakeAttribute(7, 0);
  int row_ = 1;
  int col_ = 1;  // may be 81: the next character wraps first
  CursorShape cursor_;
  std::uint64_t generation_ = 0;
};

}  // namespace newskit::ui
