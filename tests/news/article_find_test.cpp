// Find in the article window: a short article's hit shown in place, a hit that crosses the end of
// a wrapped row shown on both rows, and a long article brought to its hit, the bar waiting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/article_window.h"
#include "support/key_sequence.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"

namespace newskit::news {
namespace {

using test::AttrAt;
using test::Keys;
using test::RowText;
using test::ScriptedConsole;

constexpr ui::WindowStyle kStyle{.boxType = 7, .textColor = 7, .windowForeground = 7,
                                 .windowBackground = 1};
const std::uint8_t kText = ui::MakeAttribute(ui::kWhite, ui::kBlue);
const std::uint8_t kReversed = ui::MakeAttribute(ui::kBlue, ui::kWhite);

// The attribute of each column of a screen row from `from` to `to`, as '#' for reversed and '.'
// for the article's text colours (anything else as '?').
std::string Marks(const ui::ScreenBuffer& s, int row, int from, int to) {
  std::string marks;
  for (int col = from; col <= to; ++col) {
    const std::uint8_t a = AttrAt(s, row, col);
    marks += a == kReversed ? '#' : a == kText ? '.' : '?';
  }
  return marks;
}

TEST(ArticleFind, AShortArticlesHitIsShownInPlace) {
  ScriptedConsole console(Keys().Type("/snow").Enter().Enter());
  EXPECT_EQ(ShowArticle(console, kStyle, "STORM:", {"Rain, then snow by noon."}), ArticleChoice::kArticle);
  const ui::ScreenBuffer& s = console.ScreenAtKey(7);  // at the bar's Enter
  EXPECT_EQ(RowText(s, 4, 5, 28), "Rain, then snow by noon.");
  EXPECT_EQ(Marks(s, 4, 5, 24), "...........####.....");
  EXPECT_EQ(RowText(s, 1, 1, 80), std::string(80, ' '));  // the question's row is back
}

TEST(ArticleFind, AHitAcrossTheEndOfAWrappedRowIsShownOnBothRows) {
  // 66 characters, then "heavy snow" across the end of the first row of 72.
  const std::string line = std::string(66, 'x') + " heavy snow tonight";
  ScriptedConsole console(Keys().Type("/heavy snow").Enter().Enter());
  ShowArticle(console, kStyle, "STORM:", {line});
  const ui::ScreenBuffer& s = console.ScreenAtKey(13);
  // The first row breaks at the blank before "snow": "heavy" ends it, "snow" starts the next.
  EXPECT_EQ(RowText(s, 4, 72, 76), "heavy");
  EXPECT_EQ(Marks(s, 4, 70, 76), "..#####");
  EXPECT_EQ(RowText(s, 5, 5, 8), "snow");
  EXPECT_EQ(Marks(s, 5, 5, 10), "####..");
}

TEST(ArticleFind, ALongArticleScrollsToItsHitWhileTheBarWaits) {
  std::vector<std::string> lines = test::Numbered(40, "  Line ", 2);
  lines[29] = "  Line 30 holds the flood";
  ScriptedConsole console(Keys().Type("/flood").Enter().Type("n").Enter());
  ShowArticle(console, kStyle, "LONG:", lines);
  const ui::ScreenBuffer& s = console.ScreenAtKey(8);  // the bar waits for n
  // Line 30 was below the window's 18 rows: the last page (lines 23 to 40) shows it.
  EXPECT_EQ(RowText(s, 4, 5, 13), "  Line 23");
  EXPECT_EQ(RowText(s, 11, 5, 29), "  Line 30 holds the flood");
  EXPECT_EQ(Marks(s, 11, 24, 29), ".#####");
  // n finds no other: round to the same hit, with the bell.
  EXPECT_EQ(console.AlertCount(), 1);
}

}  // namespace
}  // namespace newskit::news
