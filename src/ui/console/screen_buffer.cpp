#include "ui/console/screen_buffer.h"

#include <algorithm>

namespace newskit::ui {

ScreenBuffer::ScreenBuffer() { cells_.fill(Cell{}); }

void ScreenBuffer::SetColors(int foreground, int background) {
  attribute_ = MakeAttribute(foreground, background);
}

void ScreenBuffer::Clear() {
  cells_.fill(Cell{' ', attribute_});
  row_ = 1;
  col_ = 1;
  ++generation_;
}

void ScreenBuffer::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kScreenRows);
  col_ = std::clamp(col, 1, kScreenCols);
  ++generation_;
}

void ScreenBuffer::SetCursorShape(bool visible, int firstLine, int lastLine) {
  cursor_ = CursorShape{visible, std::clamp(firstLine, 0, 7), std::clamp(lastLine, 0, 7)};
  ++generation_;
}

void ScreenBuffer::ScrollWholeScreenUp() {
  std::copy(cells_.begin() + kScreenCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenCols, cells_.end(), Cell{' ', attribute_});
}

void ScreenBuffer::NewLine() {
  col_ = 1;
  if (row_ == kScreenRows) {
    ScrollWholeScreenUp();
  } else {
    ++row_;
  }
}

void ScreenBuffer::WriteText(std::string_view text, bool lineEnd) {
  for (char ch : text) {
    if (col_ > kScreenCols) NewLine();
    CellAt(row_, col_) = Cell{static_cast<std::uint8_t>(ch), attribute_};
    ++col_;
  }
  if (lineEnd) NewLine();
  ++generation_;
}

std::uint8_t ScreenBuffer::ReadAttribute(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return 0;
  return At(row, col).attribute;
}

void ScreenBuffer::WriteCells(std::string_view text, int row, int col, std::uint8_t attribute) {
  if (row < 1 || row > kScreenRows || col > kScreenCols || text.empty()) return;
  if (col < 1) {
    const auto skipped = static_cast<std::size_t>(1 - col);
    if (skipped >= text.size()) return;
    text.remove_prefix(skipped);
    col = 1;
  }
  const auto start = static_cast<std::size_t>(Index(row, col));
  const std::size_t count = std::min(text.size(), cells_.size() - start);
  for (std::size_t i = 0; i < count; ++i) {
    cells_[start + i] = Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
  ++generation_;
}

void ScreenBuffer::ScrollRect(int top, int left, int bottom, int right, int lines,
                              ScrollDirection direction, std::uint8_t fill) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenCols);
  if (top > bottom || left > right || lines < 1) return;
  const int height = bottom - top + 1;
  const int shift = std::min(lines, height);
  const auto copyRow = [&](int to, int from) {
    for (int c = left; c <= right; ++c) CellAt(to, c) = CellAt(from, c);
  };
  const auto blankRow = [&](int r) {
    for (int c = left; c <= right; ++c) CellAt(r, c) = Cell{' ', fill};
  };
  if (direction == ScrollDirection::kUp) {
    for (int r = top; r + shift <= bottom; ++r) copyRow(r, r + shift);
    for (int r = bottom - shift + 1; r <= bottom; ++r) blankRow(r);
  } else {
    for (int r = bottom; r - shift >= top; --r) copyRow(r, r - shift);
    for (int r = top; r < top + shift; ++r) blankRow(r);
  }
  ++generation_;
}

}  // namespace newskit::ui
