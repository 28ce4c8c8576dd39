/*
 * Checks the text viewer, and the loader that splits a file into lines, by their visible results.
 * A viewer test writes a file into a temporary directory, hands a scripted console its keys with
 * Esc last, and calls the viewer through View(); it then reads characters and colours back from
 * the console's screen. The window must still stand there after Esc, since most checks read the
 * screen only once the viewer has returned. Loader tests call LoadTextLines directly and compare
 * its count, which is negative for a text with more lines than the array has room for.
 */
#include "ui/text_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/chunked_stream.h"
#include "support/key_sequence.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"

namespace newskit::ui {
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;
using test::ScriptedConsole;
using test::TempDir;
using test::Then;
using test::Times;

// The introduction's place.
constexpr int kRow = 2;
// The frame's left side stands in this column and the text starts one further right. With a width
// of 71 the text fills columns 5 to 75, the divider is in 76, the position mark in 77 and the
// right side in 78.
constexpr int kCol = 4;
constexpr int kTextFg = kYellow;
constexpr int kWinFg = kCyan;
constexpr int kWinBg = kBlue;
constexpr int kBoxType = 1;

constexpr WindowStyle kStyle{.boxType = kBoxType, .textColor = kTextFg, .windowForeground = kWinFg,
                             .windowBackground = kWinBg};
// Text has its own foreground but shares the window's background, so the expected attribute mixes
// the two.
const std::uint8_t kTextAttr = MakeAttribute(kTextFg, kWinBg);

// "Line 001 of the text", "Line 002 of the text", ...
std::vector<std::string> Numbered(int count) { return test::Numbered(count, "Line ", 3, " of the text"); }
// Lines count from 1; i must be at least 1, as back() needs a line to return.
std::string FileLine(int i) { return Numbered(i).back(); }

// The last line ends in CR LF too and must not count as an extra empty line: NumberedText(100) has
// to load as 100 lines.
std::string NumberedText(int lines) {
  std::string text;
  for (const std::string& line : Numbered(lines)) text += line + "\r\n";
  return text;
}

// A line as a text row must show it, built here independently of the viewer.
std::string Shown(std::string line, int width) {
  // resize() does both jobs: it cuts a line longer than the row and fills a shorter one with
  // blanks, which must overwrite whatever longer line stood there before.
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

class TextViewerTest : public ::testing::Test {
 protected:
  // The tests pass bare file names, so the directory has to be entered before a test body runs.
  void SetUp() override { dir_.Enter(); }

  // The viewer's line count; `visibleRows` asks for the rows and becomes the rows shown, when
  // the text was shown.
  int View(ScriptedConsole& console, std::string_view name, int maxLines, int& visibleRows,
           int width) {
    const ViewedText viewed =
        TextViewer(console, name, maxLines, {{kRow, kCol}, visibleRows, width}, kStyle, "[ Text ]");
    // With no window shown the caller's number stays as it was; otherwise it becomes the fitted
    // number of rows, which may be lower than the one asked for.
    if (viewed.visibleRows != 0) visibleRows = viewed.visibleRows;
    return viewed.lineCount;
  }

  // Checks the text rows show lines top.. of `lines` and that the mark column holds exactly one
  // mark, in the text colours (a blank where an earlier mark stood).
  static void ExpectPage(const ScreenBuffer& s, const std::vector<std::string>& lines, int top,
                         int rows, int width, PositionMark mark, int markRow) {
    // Both top and i count from 1 while the vector counts from 0, hence the - 2: top 84 and text
    // row 1 give lines[83], the 84th line. The vector must hold at least top + rows - 1 lines.
    for (int i = 1; i <= rows; ++i) {
      EXPECT_EQ(RowText(s, kRow + i, kCol + 1, kCol + width), Shown(lines[top + i - 2], width))
          << "text row " << i << "\n" << test::ScreenDump(s);
      EXPECT_EQ(AttrAt(s, kRow + i, kCol + 1), kTextAttr) << i;
      EXPECT_EQ(CharAt(s, kRow + i, kCol + width + 1), 0xBA) << "divider, row " << i;
      EXPECT_EQ(CharAt(s, kRow + i, kCol + width + 2), i == markRow ? PositionMarkChar(mark) : ' ')
          << "mark column, row " << i;
      EXPECT_EQ(CharAt(s, kRow + i, kCol + width + 3), 0xBA) << "right side, row " << i;
    }
    EXPECT_EQ(AttrAt(s, kRow + markRow, kCol + width + 2), kTextAttr) << "mark colours";
    // The bottom side must come directly below the last text row, so a window that failed to
    // shrink to a short text is caught here.
    EXPECT_EQ(CharAt(s, kRow + rows + 1, kCol), 0xC8) << "bottom side";
    EXPECT_EQ(CharAt(s, kRow + rows + 1, kCol + width + 1), 0xCA);
  }

  TempDir dir_;
};

// One run of keys and the state it must end in. The name becomes part of the test's name, so it
// may hold only letters and digits and must be unique in the suite.
struct MoveCase {
  std::string name;
  int fileLines;
  int rows;                       // asked for
  std::vector<std::string> keys;  // Esc is added
  int top;
  PositionMark mark;
  // Text row of the mark, found from top divided by the ratio given above the cases. Two PgDn lead
  // to top 35, and 35 / (83 / 17) is about 7.2, so row 7. With ratio 1 the last top of 21 would
  // fall below the 20 rows and is held at 20.
  int markRow;
  // Alerts for refused keys. A PgDn cut short by the end of the text counts as well, although it
  // still moves the page.
  int alerts;
};

// GoogleTest finds this through the type's namespace and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class TextViewerMoves : public TextViewerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TextViewerMoves, ShowsTheRightLinesAndMark) {
  const auto& c = GetParam();
  // Written in lower case but opened in upper case below, so the lookup has to ignore case even
  // where the file system doesn't.
  dir_.Write("doc.txt", NumberedText(c.fileLines));
  ScriptedConsole console(Then(c.keys, {keys::kEsc}));
  int visibleRows = c.rows;
  EXPECT_EQ(View(console, "DOC.TXT", 300, visibleRows, 71), c.fileLines);
  // The window shrinks to the text: 5 lines in 10 rows leave 5 rows.
  const int rows = std::min(c.rows, c.fileLines);
  EXPECT_EQ(visibleRows, rows);
  EXPECT_EQ(console.AlertCount(), c.alerts);
  // Nothing left over shows that the viewer read on up to Esc and did not stop at an earlier key.
  EXPECT_EQ(console.KeysLeft(), 0u);
  ExpectPage(console.Screen(), Numbered(c.fileLines), c.top, rows, 71, c.mark, c.markRow);
}

// For a text that fits its window each of these six is refused, giving 6 alerts and an unmoved
// page.
const std::vector<std::string> kEveryMove = {keys::kDown, keys::kPgDn, keys::kEnd,
                                             keys::kUp,   keys::kPgUp, keys::kHome};

// 100 lines in 17 rows: maxTop 84, ratio 83 / 17; 40 lines in 20 rows: maxTop 21, ratio 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextViewerMoves,
    ::testing::Values(
        MoveCase{"Start", 100, 17, {}, 1, PositionMark::kFirst, 1, 0},
        MoveCase{"End", 100, 17, {keys::kEnd}, 84, PositionMark::kLast, 17, 0},
        MoveCase{"UpFromEnd", 100, 17, Then({keys::kEnd}, Times(4, keys::kUp)), 80,
                 PositionMark::kMiddle, 16, 0},
        MoveCase{"PgDnFromTop80", 100, 17, Then({keys::kEnd}, Then(Times(4, keys::kUp), {keys::kPgDn})),
                 84, PositionMark::kLast, 17, 1},
        MoveCase{"PgDnTwice", 100, 17, Times(2, keys::kPgDn), 35, PositionMark::kMiddle, 7, 0},
        MoveCase{"Down10", 100, 17, Times(10, keys::kDown), 11, PositionMark::kMiddle, 2, 0},
        MoveCase{"DownThenUp", 100, 17, {keys::kDown, keys::kUp}, 1, PositionMark::kFirst, 1, 0},
        MoveCase{"PgDnPgUp", 100, 17, {keys::kPgDn, keys::kPgUp}, 1, PositionMark::kFirst, 1, 0},
        MoveCase{"EndHome", 100, 17, {keys::kEnd, keys::kHome}, 1, PositionMark::kFirst, 1, 0},
        MoveCase{"RefusedAtTheEnd", 100, 17, {keys::kEnd, keys::kDown, keys::kEnd}, 84,
                 PositionMark::kLast, 17, 2},
        MoveCase{"RefusedAtTheTop", 100, 17, {keys::kUp, keys::kHome, keys::kPgUp}, 1,
                 PositionMark::kFirst, 1, 3},
        MoveCase{"RefusedKeys", 100, 17, {"x", keys::kEnter, keys::kUnknown, keys::kLeft, "P"}, 1,
                 PositionMark::kFirst, 1, 5},
        MoveCase{"RatioOneTop11", 40, 20, Times(10, keys::kDown), 11, PositionMark::kMiddle, 11, 0},
        MoveCase{"RatioOneBackToTop", 40, 20, Then(Times(10, keys::kDown), Times(10, keys::kUp)), 1,
                 PositionMark::kFirst, 1, 0},
        MoveCase{"RatioOneEndClamped", 40, 20, {keys::kEnd}, 21, PositionMark::kLast, 20, 0},
        MoveCase{"ShortTextRefusesEveryMove", 5, 10, kEveryMove, 1, PositionMark::kFirst, 1, 6},
        MoveCase{"OneLine", 1, 17, kEveryMove, 1, PositionMark::kOnly, 1, 6},
        MoveCase{"ExactFit", 17, 17, kEveryMove, 1, PositionMark::kFirst, 1, 6}),
    [](const auto& info) { return info.param.name; });

// Plants a cell inside the text area just before a chosen key is handed over, so a test can see
// whether that key moved the rows or drew them anew.
class PlantingConsole : public ScriptedConsole {
 public:
  // plantBeforeKey counts from 0, because it is compared with the number of keys already read: 0
  // plants before the first key, when the first page is already drawn.
  PlantingConsole(std::vector<std::string> keys, int plantBeforeKey, int row, int col)
      : ScriptedConsole(std::move(keys)), plantBeforeKey_(plantBeforeKey), row_(row), col_(col) {}
  ui::Input WaitInput() override {
    // The cell goes straight to the screen, behind the viewer's back. Scrolling carries it along,
    // while drawing from the stored lines wipes it out. Its colours differ from the text's, so
    // they can be followed too.
    if (KeysRead() == plantBeforeKey_) WriteCells("#", row_, col_, 0x4F);
    return ScriptedConsole::WaitInput();
  }

 private:
  int plantBeforeKey_, row_, col_;
};

struct RedrawCase {
  std::string name;
  std::vector<std::string> keys;  // the last one is watched; Esc is added
  int plantRow;                   // text row the cell is planted in
  // Down moves the text up, so row 5 becomes 4; Up does the reverse and needs a PgDn first, as it
  // would be refused at the top.
  int foundRow;                   // text row it must be on afterwards; 0 = drawn over
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class TextViewerRedraw : public TextViewerTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(TextViewerRedraw, OneLineMovesScrollTheRowsPageMovesRedrawThem) {
  const auto& c = GetParam();
  dir_.Write("doc.txt", NumberedText(50));
  // Index of the last key before the added Esc; any earlier keys only bring the viewer to the
  // wanted page.
  const int watched = static_cast<int>(c.keys.size()) - 1;
  PlantingConsole console(Then(c.keys, {keys::kEsc}), watched, kRow + c.plantRow, kCol + 5);
  int visibleRows = 10;
  View(console, "DOC.TXT", 100, visibleRows, 30);
  const auto& s = console.Screen();
  for (int i = 1; i <= 10; ++i) {
    // A foundRow of 0 matches no text row, so then the planted cell must be gone from all ten.
    const bool planted = i == c.foundRow;
    EXPECT_EQ(CharAt(s, kRow + i, kCol + 5) == '#', planted) << "text row " << i;
    if (planted) {
      EXPECT_EQ(AttrAt(s, kRow + i, kCol + 5), 0x4F);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TextViewerRedraw,
    ::testing::Values(RedrawCase{"Down", {keys::kDown}, 5, 4},
                      RedrawCase{"Up", {keys::kPgDn, keys::kUp}, 5, 6},
                      RedrawCase{"DownMovesTheLastRowUp", {keys::kDown}, 10, 9},
                      RedrawCase{"PgDn", {keys::kPgDn}, 5, 0},
                      RedrawCase{"PgUp", {keys::kPgDn, keys::kPgUp}, 5, 0},
                      RedrawCase{"End", {keys::kEnd}, 5, 0},
                      RedrawCase{"Home", {keys::kDown, keys::kHome}, 5, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextViewerTest, CutTextEndsInARowOfAsterisks) {
  dir_.Write("hlines.txt", NumberedText(300));
  ScriptedConsole console({keys::kEnd, keys::kEsc});
  int visibleRows = 17;
  // 300 lines against a limit of 200: the minus sign tells that the text was cut, and the amount
  // is the number of lines kept, the row of asterisks included.
  EXPECT_EQ(View(console, "HLINES.TXT", 200, visibleRows, 71), -200);
  // End shows lines 184 to 200: the file's own up to 199, then the stars.
  std::vector<std::string> expected = Numbered(199);
  expected.push_back(std::string(71, '*'));
  ExpectPage(console.Screen(), expected, 184, 17, 71, PositionMark::kLast, 17);
  // And the first page was the file's beginning.
  EXPECT_EQ(RowText(console.ScreenAtKey(1), kRow + 1, kCol + 1, kCol + 71),
            Shown(FileLine(1), 71));
}

TEST_F(TextViewerTest, LinesAreCutAndPaddedToTheWidth) {
  const std::string longLine(100, 'L');
  dir_.Write("doc.txt", longLine + "\r\n" + longLine + "\r\nshort\r\ntab\there\x01\r\n" + longLine +
                            "\r\n");
  // PgDn draws short lines over long ones; Down then scrolls a long line in under a short one.
  ScriptedConsole console({keys::kPgDn, keys::kDown, keys::kEsc});
  int visibleRows = 2;
  EXPECT_EQ(View(console, "DOC.TXT", 10, visibleRows, 30), 5);
  // ScreenAtKey counts from 1 and gives the screen as it was when that key was about to be read,
  // so 2 is the page PgDn left behind.
  const auto& afterPgDn = console.ScreenAtKey(2);
  EXPECT_EQ(RowText(afterPgDn, kRow + 1, kCol + 1, kCol + 30), Shown("short", 30));
  // Control characters are shown as their glyphs, one cell each, not expanded.
  EXPECT_EQ(RowText(afterPgDn, kRow + 2, kCol + 1, kCol + 30), Shown("tab\there\x01", 30));
  const auto& s = console.Screen();
  EXPECT_EQ(RowText(s, kRow + 1, kCol + 1, kCol + 30), Shown("tab\there\x01", 30));
  EXPECT_EQ(RowText(s, kRow + 2, kCol + 1, kCol + 30), std::string(30, 'L'));
  for (int i = 1; i <= 2; ++i) {
    // The 100-character lines must not run over the divider or the right side.
    EXPECT_EQ(CharAt(s, kRow + i, kCol + 31), 0xBA) << i;
    EXPECT_EQ(CharAt(s, kRow + i, kCol + 33), 0xBA) << i;
  }
}

TEST_F(TextViewerTest, WindowTooBigForTheScreenIsFittedToIt) {
  const std::string longLine(100, 'L');
  dir_.Write("doc.txt", NumberedText(99) + longLine + "\r\n");
  ScriptedConsole console({keys::kEnd, keys::kEsc});
  int visibleRows = 30;
  EXPECT_EQ(View(console, "DOC.TXT", 200, visibleRows, 90), 100);
  // Rows 3 to 24 hold text and the frame ends on row 25; the width leaves room for the divider,
  // the mark and the right side up to column 80.
  EXPECT_EQ(visibleRows, 22);
  const auto& s = console.Screen();
  EXPECT_EQ(CharAt(s, 25, kCol), 0xC8);
  EXPECT_EQ(RowText(s, 24, kCol + 1, 80), std::string(73, 'L') + "\xBA\x18\xBA");
  EXPECT_EQ(RowText(s, 23, kCol + 1, kCol + 73), Shown(FileLine(99), 73));
  EXPECT_EQ(RowText(s, 1, 1, 80), std::string(80, ' '));  // nothing wrapped round
}

struct NoWindowCase {
  std::string name;
  std::string fileName;
  int maxLines;
  int count;
};

void PrintTo(const NoWindowCase& c, std::ostream* os) { *os << c.name; }

class TextViewerNoWindow : public TextViewerTest,
                           public ::testing::WithParamInterface<NoWindowCase> {};

TEST_P(TextViewerNoWindow, ReturnsTheCountAndDrawsNothing) {
  const auto& c = GetParam();
  dir_.Write("two.txt", "first\r\nsecond\r\n");
  std::filesystem::create_directory(dir_.Path() / "folder.txt");
  ScriptedConsole console;
  // A copy, so that anything drawn later can't change what the screen is compared with.
  const ScreenBuffer before = console.Screen();
  int visibleRows = 17;
  EXPECT_EQ(View(console, c.fileName, c.maxLines, visibleRows, 71), c.count);
  // The console has no keys to give, so the viewer must return without waiting for one.
  EXPECT_EQ(console.KeysRead(), 0);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(RowText(console.Screen(), row), RowText(before, row)) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextViewerNoWindow,
    ::testing::Values(NoWindowCase{"Missing", "NONE.TXT", 200, 0},
                      NoWindowCase{"Directory", "FOLDER.TXT", 200, 0},
                      NoWindowCase{"CutToOneLine", "TWO.TXT", 1, -1},
                      NoWindowCase{"NoRoom", "TWO.TXT", 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextViewerTest, UnreadableFileCountsAsMissing) {
  // Permission bits don't stop root from reading, so the check would prove nothing there.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const auto path = dir_.Write("secret.txt", "hidden\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  std::vector<std::string> lines(10);
  EXPECT_EQ(LoadTextLines("SECRET.TXT", lines), 0);
}

TEST_F(TextViewerTest, AReadErrorAfterSomeLinesCountsAsUnreadable) {
  // The lines read before the error are no file's text: the count is 0, as for a missing file.
  for (const std::size_t room : {std::size_t{10}, std::size_t{2}}) {
    // A new reader for each round, as reading uses up the stream. The whole text fits in one chunk
    // of 4096.
    auto reader = dos::TextFileReader::Adopt(test::InChunks("first\r\nsecond\r\nthird", 4096, true));
    ASSERT_TRUE(reader.has_value());
    std::vector<std::string> lines(room);
    // With room for 10 the error is met while lines are still being taken, and the count is 0.
    // With room for 2 the array is full when the third line turns up, so the text counts as cut
    // and the result is -2.
    EXPECT_EQ(LoadTextLines(*reader, lines), room == 2 ? -2 : 0) << room;
  }
}

TEST_F(TextViewerTest, EmptyFileIsOneEmptyLine) {
  dir_.Write("empty.txt", "");
  ScriptedConsole console({keys::kDown, keys::kEsc});
  int visibleRows = 17;
  EXPECT_EQ(View(console, "EMPTY.TXT", 200, visibleRows, 71), 1);
  EXPECT_EQ(visibleRows, 1);
  // The single Down is refused, because one line leaves nowhere to move.
  EXPECT_EQ(console.AlertCount(), 1);
  ExpectPage(console.Screen(), {""}, 1, 1, 71, PositionMark::kOnly, 1);
}

// A final line end closes the last line and opens no new one, so three ended lines exactly fill a
// room of 3. A fourth makes the count -3, and the array still keeps "c" in its last place: the
// asterisks are not the loader's work.
struct LoadCase {
  std::string name;
  std::string contents;
  std::size_t room;
  int count;
  std::vector<std::string> lines;  // the first |count| of the array
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTextLinesCases : public TextViewerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTextLinesCases, CountsLinesAndTellsACutText) {
  const auto& c = GetParam();
  dir_.Write("doc.txt", c.contents);
  std::vector<std::string> lines(c.room);
  EXPECT_EQ(LoadTextLines("doc.txt", lines), c.count);
  // Drops the unused places of the array, so that only the lines counted are compared.
  lines.resize(c.lines.size());
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTextLinesCases,
    ::testing::Values(LoadCase{"ExactlyFull", "a\r\nb\r\nc\r\n", 3, 3, {"a", "b", "c"}},
                      LoadCase{"OneTooMany", "a\r\nb\r\nc\r\nd\r\n", 3, -3, {"a", "b", "c"}},
                      LoadCase{"NoFinalLineEnd", "a\nb", 5, 2, {"a", "b"}},
                      LoadCase{"EmptyLinesCount", "\r\n\r\nx\r\n", 5, 3, {"", "", "x"}},
                      LoadCase{"Empty", "", 5, 1, {""}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace newskit::ui
