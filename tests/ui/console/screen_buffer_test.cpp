#include "ui/console/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace newskit::ui {
namespace {

using test::AttrAt;
using test::RowText;

TEST(ScreenBuffer, TextWrapsPastColumn80AndTheScreenScrollsPastRow25) {
  ScreenBuffer screen;
  screen.SetColors(14, 1);
  screen.MoveCursor(24, 78);
  screen.WriteText("abcde", false);
  EXPECT_EQ(RowText(screen, 24, 78, 80), "abc");
  EXPECT_EQ(RowText(screen, 25, 1, 2), "de");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 3);

  screen.MoveCursor(25, 79);
  // "z" wraps off the last row and the line end moves on once more: two rows up in all.
  screen.WriteText("xyz", true);
  EXPECT_EQ(RowText(screen, 22, 78, 80), "abc");
  EXPECT_EQ(RowText(screen, 23, 1, 2), "de");
  EXPECT_EQ(RowText(screen, 23, 79, 80), "xy");
  EXPECT_EQ(RowText(screen, 24, 1, 2), "z ");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(RowText(screen, 25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(AttrAt(screen, 25, 1), MakeAttribute(14, 1));
}

TEST(ScreenBuffer, ControlCodesAreGlyphsNotMovements) {
  ScreenBuffer screen;
  screen.MoveCursor(3, 1);
  screen.WriteText(std::string("\x07\x0A\x0D\x1B", 4), false);
  EXPECT_EQ(RowText(screen, 3, 1, 4), std::string("\x07\x0A\x0D\x1B", 4));
  EXPECT_EQ(screen.CursorCol(), 5);
}

TEST(ScreenBuffer, ClearBlanksInTheCurrentColoursAndHomesTheCursor) {
  ScreenBuffer screen;
  screen.WriteCells("text", 10, 10, 0x1F);
  screen.SetColors(15, 3);
  screen.MoveCursor(9, 9);
  screen.Clear();
  EXPECT_EQ(RowText(screen, 10, 10, 13), "    ");
  EXPECT_EQ(AttrAt(screen, 10, 10), MakeAttribute(15, 3));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST(ScreenBuffer, CellsBeforeColumnOneOrPastTheScreenAreDropped) {
  ScreenBuffer screen;
  screen.WriteCells("abc", 5, -1, 0x1F);  // only "c" lies on the screen
  EXPECT_EQ(RowText(screen, 5, 1, 2), "c ");
  EXPECT_EQ(RowText(screen, 4, 79, 80), "  ");
  screen.WriteCells("abc", 0, 5, 0x1F);
  screen.WriteCells("abc", 26, 5, 0x1F);
  screen.WriteCells("abc", 3, 81, 0x1F);
  EXPECT_EQ(RowText(screen, 1, 5, 7), "   ");
  EXPECT_EQ(RowText(screen, 4, 1, 3), "   ");
  EXPECT_EQ(screen.ReadAttribute(0, 1), 0);
  EXPECT_EQ(screen.ReadAttribute(26, 1), 0);
}

TEST(ScreenBuffer, ScrollRectIsClippedAndALargeCountBlanksEveryRow) {
  ScreenBuffer screen;
  for (int row = 1; row <= kScreenRows; ++row) screen.WriteCells(std::string(80, 'a' + row % 26), row, 1, 0x07);
  screen.ScrollRect(24, 79, 40, 120, 1, ScrollDirection::kUp, 0x30);
  EXPECT_EQ(RowText(screen, 24, 78, 80), std::string(1, 'a' + 24 % 26) + std::string(2, 'a' + 25 % 26));
  EXPECT_EQ(RowText(screen, 25, 79, 80), "  ");
  EXPECT_EQ(AttrAt(screen, 25, 80), 0x30);
  screen.ScrollRect(2, 2, 4, 4, 9, ScrollDirection::kDown, 0x40);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(RowText(screen, row, 2, 4), "   ") << row;
  EXPECT_EQ(RowText(screen, 5, 2, 4), std::string(3, 'a' + 5));
  const ScreenBuffer before = screen;
  screen.ScrollRect(5, 5, 4, 9, 1, ScrollDirection::kUp, 0x40);  // empty rectangle
  screen.ScrollRect(5, 5, 9, 9, 0, ScrollDirection::kUp, 0x40);  // no lines
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(RowText(screen, row), RowText(before, row));
}

}  // namespace
}  // namespace newskit::ui
