// Find in the text viewer: the question on the top row, the hit shown reversed and brought into
// view, n and N, going round with the bell, a text not found, and Esc.

#include "ui/text_find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/key_sequence.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"
#include "ui/text_viewer.h"

namespace newskit::ui {
namespace {

using test::AttrAt;
using test::Keys;
using test::RowText;
using test::ScriptedConsole;

constexpr Point kCorner{2, 4};
constexpr int kWidth = 40;
constexpr int kRows = 5;
constexpr WindowStyle kStyle{.boxType = 1, .textColor = kYellow, .windowForeground = kCyan,
                             .windowBackground = kBlue};
const std::uint8_t kTextAttr = MakeAttribute(kYellow, kBlue);
const std::uint8_t kReversed = MakeAttribute(kBlue, kYellow & 7);

// Twenty lines; "storm" stands on lines 3, 12 and 18 (in other letter cases too).
std::vector<std::string> Text() {
  std::vector<std::string> lines = test::Numbered(20, "Line ", 2, " of the text");
  lines[2] = "A storm is on its way";
  lines[11] = "After the STORM, calm";
  lines[17] = "Storm warnings end";
  return lines;
}

// The screen row of text line `line` (from 1) when the window's top line is `top`.
int RowOfLine(int line, int top) { return kCorner.row + line - top + 1; }

struct Viewed {
  ScriptedConsole console;
  explicit Viewed(const Keys& keys) : console(keys) {
    ViewLines(console, {kCorner, kRows, kWidth}, kStyle, Text(), "[ Text ]");
  }
  // The screen when the n-th key was read (from 1).
  const ScreenBuffer& At(std::size_t key) const { return console.ScreenAtKey(key); }
};

// The cells of columns [from, from + length) of the text on a screen row are reversed, and the
// cells around them are not.
void ExpectReversed(const ScreenBuffer& s, int row, int from, int length) {
  const int col = kCorner.col + 1 + from;
  const int firstText = kCorner.col + 1;
  for (int c = std::max(col - 1, firstText); c <= std::min(col + length, firstText + kWidth - 1); ++c) {
    const bool inside = c >= col && c < col + length;
    EXPECT_EQ(AttrAt(s, row, c), inside ? kReversed : kTextAttr) << "row " << row << " column " << c
                                                                 << "\n" << test::ScreenDump(s);
  }
}

TEST(TextFind, EnterShowsTheFirstHitFromTheTopRowAndPutsTheTopRowBack) {
  const Keys keys = Keys().Type("/storm").Enter().Esc();
  Viewed viewed(keys);
  // While the question is asked, the top row holds it.
  EXPECT_EQ(RowText(viewed.At(2), 1, 2, 6), "Find:");
  const ScreenBuffer& found = viewed.At(8);  // at Esc
  EXPECT_EQ(RowText(found, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(AttrAt(found, 1, 1), MakeAttribute(7, 0));
  EXPECT_EQ(RowText(found, RowOfLine(3, 1), 5, 25), "A storm is on its way");
  ExpectReversed(found, RowOfLine(3, 1), 2, 5);
  EXPECT_EQ(viewed.console.AlertCount(), 0);
}

TEST(TextFind, NextAndPreviousBringTheHitIntoViewAndGoRoundWithTheBell) {
  const Keys keys = Keys().Type("/storm").Enter().Type("n").Type("n").Type("n").Type("N").Esc();
  Viewed viewed(keys);
  // n: line 12, below the window: the page moves to put it on top.
  const ScreenBuffer& second = viewed.At(9);
  EXPECT_EQ(RowText(second, RowOfLine(12, 12), 5, 25), "After the STORM, calm");
  ExpectReversed(second, RowOfLine(12, 12), 10, 5);
  // n: line 18, which the last page (lines 16 to 20) shows.
  const ScreenBuffer& third = viewed.At(10);
  ExpectReversed(third, RowOfLine(18, 16), 0, 5);
  // n past the last: round to line 3, with the bell.
  const ScreenBuffer& round = viewed.At(11);
  ExpectReversed(round, RowOfLine(3, 3), 2, 5);
  // The hit shown before is plain again: the page moved, and line 18 is off it.
  EXPECT_EQ(test::FindRow(round, "Storm warnings end"), 0);
  // N before the first: round to the last, with the bell again.
  const ScreenBuffer& back = viewed.At(12);
  ExpectReversed(back, RowOfLine(18, 16), 0, 5);
  EXPECT_EQ(viewed.console.AlertCount(), 2);  // only the two rounds rang
}

TEST(TextFind, ATextNotFoundRingsAndSaysSoUntilTheNextKey) {
  const Keys keys = Keys().Type("/flood").Enter().Down().Esc();
  Viewed viewed(keys);
  EXPECT_EQ(viewed.console.AlertCount(), 1);
  EXPECT_EQ(RowText(viewed.At(8), 1, 2, 17), "Not found: flood");
  EXPECT_EQ(RowText(viewed.At(9), 1, 1, 80), std::string(80, ' '));  // gone at the next key
  // That key, Down, still moved the text.
  EXPECT_EQ(RowText(viewed.At(9), kCorner.row + 1, 5, 11), "Line 02");
}

TEST(TextFind, EscInTheQuestionMovesNothingAndNGoesNowhere) {
  const Keys keys = Keys().Type("/sto").Esc().Type("n").Esc();
  Viewed viewed(keys);
  const ScreenBuffer& after = viewed.At(6);
  EXPECT_EQ(RowText(after, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(after, kCorner.row + 1, 5, 11), "Line 01");
  for (int row = kCorner.row + 1; row <= kCorner.row + kRows; ++row) {
    for (int col = 5; col < 5 + kWidth; ++col) ASSERT_EQ(AttrAt(after, row, col), kTextAttr);
  }
  EXPECT_EQ(viewed.console.AlertCount(), 1);  // n with nothing found yet
}

TEST(TextFind, BlanksInTheTypedTextMatchARunOfBlanks) {
  const Keys keys = Keys().Type("/is    on").Enter().Esc();
  Viewed viewed(keys);
  ExpectReversed(viewed.At(11), RowOfLine(3, 1), 8, 5);
}

}  // namespace
}  // namespace newskit::ui
