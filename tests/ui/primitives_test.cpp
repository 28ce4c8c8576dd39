/*
 * Checks the drawing, pause and sound primitives through their effects on a ScriptedConsole, which
 * keeps the screen, cursor, clock and tones in memory. The drawing tests prepare the console, call
 * a primitive and read the cells back with RowText, CharAt and AttrAt. Rows and columns count from
 * 1 on a screen of 25 rows by 80 columns, and the column ranges given to RowText include both
 * ends. A test builds its own console, so no drawing carries over from one case to the next.
 */
#include "ui/primitives.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_console.h"
#include "support/screen_text.h"

namespace newskit::ui {
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;
using test::ScriptedConsole;

// A frame in one colour pair; the text colour plays no part in these primitives.
WindowStyle Frame(int boxType, int fg, int bg) {
  return {.boxType = boxType, .textColor = fg, .windowForeground = fg, .windowBackground = bg};
}

// A positive column is used as it stands, 0 centres on column 40, and a negative one centres on
// its absolute value. The start is the centre less half the length, rounded down: five letters
// centred on 40 start at 40 - 2 = 38, and for -20 they start at 20 - 2 = 18.
struct PrintAtCase {
  int col;
  std::string text;
  int expectedCol;
};

class PrintAtColumns : public ::testing::TestWithParam<PrintAtCase> {};

TEST_P(PrintAtColumns, PlacesTextByTheColumnRules) {
  const auto& c = GetParam();
  ScriptedConsole console;
  const int used = PrintAt(console, 7, c.col, kYellow, kBlue, c.text);
  EXPECT_EQ(used, c.expectedCol);
  // The range is inclusive, hence the - 1: five characters from column 38 fill 38 to 42, and the
  // cursor then stands at 43.
  EXPECT_EQ(RowText(console.Screen(), 7, used, used + static_cast<int>(c.text.size()) - 1), c.text);
  EXPECT_EQ(AttrAt(console.Screen(), 7, used), MakeAttribute(kYellow, kBlue));
  if (used > 1) {
    EXPECT_EQ(CharAt(console.Screen(), 7, used - 1), ' ');
  }
  EXPECT_EQ(console.Screen().CursorRow(), 7);
  EXPECT_EQ(console.Screen().CursorCol(), used + static_cast<int>(c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PrintAtColumns,
    ::testing::Values(PrintAtCase{0, "ABCDE", 38}, PrintAtCase{-20, "ABCDE", 18},
                      PrintAtCase{0, "ABCD", 38}, PrintAtCase{0, std::string(22, 'x'), 29},
                      PrintAtCase{0, std::string(21, 'x'), 30}, PrintAtCase{12, "plain", 12}));

// Half of 82 is 41, so the second centring gives 1 - 41 = -40. The value returned is this computed
// column, not the one where the text lands.
TEST(PrintAt, LongCentredTextIsClampedOntoTheScreen) {
  ScriptedConsole console;
  // 82 characters: centring gives column -1, which is then taken as centring on column 1.
  EXPECT_EQ(PrintAt(console, 3, 0, kWhite, kBlack, std::string(82, 'y')), -40);
  // The cursor cannot stand left of column 1, so the text starts there and wraps onto row 4.
  EXPECT_EQ(RowText(console.Screen(), 3), std::string(80, 'y'));
  EXPECT_EQ(RowText(console.Screen(), 4, 1, 3), "yy ");
}

TEST(DrawBox, TypeZeroFillsBlanksOnlyEvenWithATitle) {
  ScriptedConsole console;
  // The x cells make the blanks visible: on an empty screen a box of blanks could not be told from
  // cells never written.
  console.WriteCells(std::string(80, 'x'), 5, 1, 0x07);
  DrawBox(console, {4, 10, 6, 20}, Frame(0, kWhite, kBlue), "[ T ]");
  for (int row = 4; row <= 6; ++row) {
    EXPECT_EQ(RowText(console.Screen(), row, 10, 20), std::string(11, ' ')) << row;
    EXPECT_EQ(AttrAt(console.Screen(), row, 10), MakeAttribute(kWhite, kBlue));
  }
  EXPECT_EQ(CharAt(console.Screen(), 5, 9), 'x');  // no shadow
  EXPECT_EQ(CharAt(console.Screen(), 5, 21), 'x');
  EXPECT_EQ(CharAt(console.Screen(), 7, 10), ' ');
}

struct FrameCase {
  int boxType;
  std::string corners;  // top-left, top-right, bottom-left, bottom-right, vertical, horizontal
  bool shadow;
};

class BoxFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(BoxFrames, DrawsFrameShadowAndTitle) {
  const auto& c = GetParam();
  ScriptedConsole console;
  // The colours come before ClearScreen so that the cleared cells carry them. This ground differs
  // from the box's colours, which lets the checks below tell where the box ends.
  console.SetColors(kBrightWhite, kCyan);
  console.ClearScreen();
  DrawBox(console, {4, 10, 14, 70}, Frame(c.boxType, kWhite, kBlue), "[ Title ]");
  const auto& s = console.Screen();
  const std::uint8_t a = MakeAttribute(kWhite, kBlue);
  // The cast is needed where plain char is signed: '\xC9' would be -55 there, while the cell reads
  // 201.
  EXPECT_EQ(CharAt(s, 4, 10), static_cast<std::uint8_t>(c.corners[0]));
  EXPECT_EQ(CharAt(s, 4, 70), static_cast<std::uint8_t>(c.corners[1]));
  EXPECT_EQ(CharAt(s, 14, 10), static_cast<std::uint8_t>(c.corners[2]));
  EXPECT_EQ(CharAt(s, 14, 70), static_cast<std::uint8_t>(c.corners[3]));
  for (int row = 5; row <= 13; ++row) {
    EXPECT_EQ(CharAt(s, row, 10), static_cast<std::uint8_t>(c.corners[4]));
    EXPECT_EQ(CharAt(s, row, 70), static_cast<std::uint8_t>(c.corners[4]));
    EXPECT_EQ(RowText(s, row, 11, 69), std::string(59, ' '));
  }
  EXPECT_EQ(RowText(s, 14, 11, 69), std::string(59, c.corners[5]));
  // The title stands three columns right of the left corner, over the top side.
  EXPECT_EQ(RowText(s, 4, 13, 21), "[ Title ]");
  EXPECT_EQ(CharAt(s, 4, 12), static_cast<std::uint8_t>(c.corners[5]));
  EXPECT_EQ(CharAt(s, 4, 22), static_cast<std::uint8_t>(c.corners[5]));
  for (int col = 10; col <= 70; ++col) EXPECT_EQ(AttrAt(s, 4, col), a);

  const std::uint8_t ground = MakeAttribute(kBrightWhite, kCyan);
  EXPECT_EQ(AttrAt(s, 4, 9), ground);  // the shadow starts one row down
  // The shadow falls to the left and below: column 9 for rows 5 to 14, then row 15 from column 9
  // to 68, two short of the box's right edge at 70. Types without a shadow must leave the ground
  // colours in these same cells.
  for (int row = 5; row <= 14; ++row) {
    EXPECT_EQ(AttrAt(s, row, 9), c.shadow ? kShadowAttribute : ground) << row;
  }
  for (int col = 9; col <= 68; ++col) {
    EXPECT_EQ(AttrAt(s, 15, col), c.shadow ? kShadowAttribute : ground) << col;
  }
  EXPECT_EQ(AttrAt(s, 15, 69), ground);
  EXPECT_EQ(AttrAt(s, 5, 71), ground);
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, BoxFrames,
    ::testing::Values(FrameCase{1, "\xC9\xBB\xC8\xBC\xBA\xCD", false},
                      FrameCase{2, "\xD5\xB8\xD4\xBE\xB3\xCD", false},
                      FrameCase{3, "\xD6\xB7\xD3\xBD\xBA\xC4", false},
                      FrameCase{4, "\xDA\xBF\xC0\xD9\xB3\xC4", false},
                      FrameCase{5, "\xC9\xBB\xC8\xBC\xBA\xCD", true},
                      FrameCase{6, "\xD5\xB8\xD4\xBE\xB3\xCD", true},
                      FrameCase{7, "\xD6\xB7\xD3\xBD\xBA\xC4", true},
                      FrameCase{8, "\xDA\xBF\xC0\xD9\xB3\xC4", true}));

TEST(DrawBox, TitleOfABoxAtColumnThreeStartsInColumnSix) {
  ScriptedConsole console;
  DrawBox(console, {2, 3, 6, 30}, Frame(1, kWhite, kBlue), "[X]");
  EXPECT_EQ(RowText(console.Screen(), 2, 6, 8), "[X]");
}

TEST(DrawBox, OutOfRangeTypeAndShadowAtTheEdgeStayOnTheScreen) {
  ScriptedConsole console;
  DrawBox(console, {1, 1, 25, 80}, Frame(8, kWhite, kBlue), "");  // shadow falls off the screen
  EXPECT_EQ(CharAt(console.Screen(), 25, 80), 0xD9);
  // Type 42 is treated like type 0: blanks in the given colours, and the title is dropped.
  DrawBox(console, {3, 3, 5, 9}, Frame(42, kWhite, kRed), "[ignored]");
  EXPECT_EQ(RowText(console.Screen(), 3, 3, 9), std::string(7, ' '));
  EXPECT_EQ(AttrAt(console.Screen(), 3, 3), MakeAttribute(kWhite, kRed));
}

// Kinds 1 to 4 run across and 5 to 8 run down. Kind 0 takes the horizontal branch and is expected
// to fill its cells with character 0, not with blanks.
struct DividerCase {
  int kind;
  std::uint8_t line, start, end;
};

class Dividers : public ::testing::TestWithParam<DividerCase> {};

TEST_P(Dividers, DrawsLineAndJunctions) {
  const auto& c = GetParam();
  ScriptedConsole console;
  const auto& s = console.Screen();
  if (c.kind <= 4) {
    DrawDivider(console, {10, 10}, {10, 70}, c.kind, Frame(0, kCyan, kBlue));
    EXPECT_EQ(CharAt(s, 10, 10), c.start);
    for (int col = 11; col <= 69; ++col) EXPECT_EQ(CharAt(s, 10, col), c.line) << col;
    EXPECT_EQ(CharAt(s, 10, 70), c.end);
    EXPECT_EQ(CharAt(s, 10, 71), ' ');
    EXPECT_EQ(AttrAt(s, 10, 40), MakeAttribute(kCyan, kBlue));
  } else {
    DrawDivider(console, {2, 30}, {12, 30}, c.kind, Frame(0, kCyan, kBlue));
    EXPECT_EQ(CharAt(s, 2, 30), c.start);
    for (int row = 3; row <= 11; ++row) EXPECT_EQ(CharAt(s, row, 30), c.line) << row;
    EXPECT_EQ(CharAt(s, 12, 30), c.end);
    EXPECT_EQ(CharAt(s, 13, 30), ' ');
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, Dividers,
    ::testing::Values(DividerCase{0, 0, 0, 0}, DividerCase{1, 205, 204, 185},
                      DividerCase{2, 205, 198, 181}, DividerCase{3, 196, 199, 182},
                      DividerCase{4, 196, 195, 180}, DividerCase{5, 186, 203, 202},
                      DividerCase{6, 186, 210, 208}, DividerCase{7, 179, 209, 207},
                      DividerCase{8, 179, 194, 193}));

TEST(DrawDivider, VerticalKindMatchesTheBoxType) {
  // The index is the box type. The kind chosen has the box's own vertical side: type 2 uses 0xB3,
  // which is 179, the line of kind 7. Types 5 to 8 repeat 1 to 4 because they differ only by the
  // shadow, and a type out of range gives 0.
  const int expected[] = {0, 5, 7, 6, 8, 5, 7, 6, 8};
  for (int type = 0; type <= 8; ++type) EXPECT_EQ(VerticalDividerKindFor(type), expected[type]) << type;
  EXPECT_EQ(VerticalDividerKindFor(9), 0);
}

class ScrollRegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The inside of the box is rows 3 to 6 and columns 5 to 19, 15 cells wide, filled with a to d.
    // Their colour 0x4E differs from the frame's, so a moved row can be told from a newly written
    // one.
    DrawBox(console, {2, 4, 7, 20}, Frame(1, kCyan, kBlue), "");
    for (int row = 3; row <= 6; ++row) {
      console.WriteCells(std::string(15, static_cast<char>('a' + row - 3)), row, 5, 0x4E);
    }
  }
  ScriptedConsole console;
};

TEST_F(ScrollRegionTest, UpMovesLinesAndWritesTheBottomRowInTheFrameColours) {
  ScrollRegion(console, {3, 5, 6, 19}, 1, 1, "new");
  const auto& s = console.Screen();
  EXPECT_EQ(RowText(s, 3, 5, 19), std::string(15, 'b'));
  EXPECT_EQ(RowText(s, 5, 5, 19), std::string(15, 'd'));
  EXPECT_EQ(RowText(s, 6, 5, 19), "new" + std::string(12, ' '));
  // ScrollRegion is given no colours, so the new row's cyan on blue must come from what DrawBox
  // left on the console, not from the 0x4E cells it replaces.
  EXPECT_EQ(AttrAt(s, 6, 5), MakeAttribute(kCyan, kBlue));
  EXPECT_EQ(AttrAt(s, 3, 5), 0x4E);
  EXPECT_EQ(CharAt(s, 3, 4), 0xBA);  // the frame is outside the rectangle
}

TEST_F(ScrollRegionTest, DownMovesLinesAndWritesTheTopRow) {
  ScrollRegion(console, {3, 5, 6, 19}, 1, -1, "top");
  const auto& s = console.Screen();
  EXPECT_EQ(RowText(s, 3, 5, 19), "top" + std::string(12, ' '));
  EXPECT_EQ(RowText(s, 4, 5, 19), std::string(15, 'a'));
  EXPECT_EQ(RowText(s, 6, 5, 19), std::string(15, 'c'));
}

TEST_F(ScrollRegionTest, AnyOtherDirectionChangesNothing) {
  for (int direction : {0, 2, -2}) {
    // This must be a copy. A reference would follow the console and compare the screen with
    // itself.
    const ScreenBuffer before = console.Screen();
    ScrollRegion(console, {3, 5, 6, 19}, 1, direction, "zzz");
    for (int row = 1; row <= kScreenRows; ++row) {
      EXPECT_EQ(RowText(console.Screen(), row), RowText(before, row)) << direction;
    }
  }
}

TEST(DirectWrite, WrapsPastColumn80WithoutMovingTheCursor) {
  ScriptedConsole console;
  console.MoveCursor(12, 7);
  console.SetColors(kWhite, kBlack);
  // Columns 75 to 80 take six characters, and the other four go to row 2, columns 1 to 4.
  DirectWrite(console, "0123456789", 1, 75, 0x1F);
  const auto& s = console.Screen();
  EXPECT_EQ(RowText(s, 1, 75, 80), "012345");
  EXPECT_EQ(RowText(s, 2, 1, 5), "6789 ");
  EXPECT_EQ(AttrAt(s, 2, 4), 0x1F);
  EXPECT_EQ(AttrAt(s, 2, 5), MakeAttribute(kWhite, kBlack));
  EXPECT_EQ(s.CursorRow(), 12);
  EXPECT_EQ(s.CursorCol(), 7);
  EXPECT_EQ(s.CurrentAttribute(), MakeAttribute(kWhite, kBlack));
  DirectWrite(console, "END", 25, 79, 0x1F);  // past the last cell: dropped, not wrapped round
  EXPECT_EQ(RowText(s, 25, 79, 80), "EN");
  EXPECT_EQ(CharAt(s, 1, 1), ' ');
}

// The clock counts the seconds of the day and starts again at 86400: 86398.5 + 3 - 86400 = 1.5, so
// the end can be smaller than the start.
struct PauseCase {
  double start;
  int seconds;
  double expectedEnd;
};

class PauseClock : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseClock, WaitsUntilTheEndTimeByTheClock) {
  const auto& c = GetParam();
  ScriptedConsole console({}, c.start);
  Pause(console, c.seconds);
  EXPECT_GE(console.Clock(), c.expectedEnd);
  // Across midnight only this bound catches a pause that returns at once: 86398.5 passes the check
  // for at least 1.5 but is not below 1.7. The 0.2 leaves room for the clock to overshoot.
  EXPECT_LT(console.Clock(), c.expectedEnd + 0.2);
  EXPECT_EQ(console.KeysRead(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseClock,
                         ::testing::Values(PauseCase{36000.0, 3, 36003.0},
                                           PauseCase{100.0, 6, 106.0},
                                           PauseCase{86398.5, 3, 1.5},
                                           PauseCase{86399.95, 1, 0.95}));

TEST(Pause, KeysTypedMeanwhileStayQueued) {
  ScriptedConsole console({"\x1b"}, 500.0);
  Pause(console, 3);
  EXPECT_EQ(console.KeysLeft(), 1u);
}

TEST(Alert, PlaysThreeTonesInOrder) {
  ScriptedConsole console;
  Alert(console);
  const std::vector<test::ToneRecord> expected = {{1000, 1}, {1500, 1}, {600, 1}};
  EXPECT_EQ(console.Tones(), expected);
  EXPECT_EQ(console.AlertCount(), 1);
}

TEST(PositionMarks, AreTheFourCp437Arrows) {
  EXPECT_EQ(PositionMarkChar(PositionMark::kOnly), '\x08');
  EXPECT_EQ(PositionMarkChar(PositionMark::kFirst), '\x19');
  EXPECT_EQ(PositionMarkChar(PositionMark::kMiddle), '\x12');
  EXPECT_EQ(PositionMarkChar(PositionMark::kLast), '\x18');
}

}  // namespace
}  // namespace newskit::ui
