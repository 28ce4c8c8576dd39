#pragma once
// Reading the screen in tests: a row as text, a cell's character and attribute, a dump.

#include <cstdint>
#include <string>

#include "ui/console/screen_buffer.h"

namespace newskit::test {

// The CP437 characters of columns from..to of a row.
std::string RowText(const ui::ScreenBuffer& screen, int row, int from = 1, int to = ui::kScreenCols);
// The same as UTF-8, for readable failure messages and comparisons with glyphs.
std::string RowUtf8(const ui::ScreenBuffer& screen, int row, int from = 1, int to = ui::kScreenCols);
std::uint8_t CharAt(const ui::ScreenBuffer& screen, int row, int col);
std::uint8_t AttrAt(const ui::ScreenBuffer& screen, int row, int col);
// The whole screen as 25 numbered UTF-8 lines.
std::string ScreenDump(const ui::ScreenBuffer& screen);

}  // namespace newskit::test
