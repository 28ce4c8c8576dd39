// The article window under its menu bar with the mouse: the wheel scrolls a long article as Down
// and Up do, a click on the text does nothing, a click on an entry of the bar chooses it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/article_window.h"
#include "support/key_sequence.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "ui/console/keys.h"

namespace newskit::news {
namespace {

using test::ScriptedConsole;
using ui::Input;
using ui::Key;
using ui::MouseEvent;

constexpr ui::WindowStyle kStyle{};

std::vector<std::string> Rows(int count) { return test::Numbered(count, "Row ", 2, " of the article"); }

struct Shown {
  ArticleChoice choice;
  ui::ScreenBuffer last;  // the screen at the last input read
  int alerts;
  std::size_t left;
};

Shown ShowWith(const std::vector<Input>& inputs, int rows) {
  ScriptedConsole console;
  console.PushInputs(inputs);
  const ArticleChoice choice = ShowArticle(console, kStyle, "STORM WARNING:", Rows(rows));
  return {choice, console.ScreensAtKeys().back(), console.AlertCount(), console.KeysLeft()};
}


const Input kEnter = Key(ui::keys::kEnter);
const Input kDown = Key(ui::keys::kDown);
const Input kUp = Key(ui::keys::kUp);

TEST(ArticleWindowMouse, TheWheelScrollsALongArticleThreeRowsANotch) {
  const Shown wheeled = ShowWith({MouseEvent::WheelDown(10, 10), MouseEvent::WheelDown(23, 20),
                                  MouseEvent::WheelUp(1, 1), kEnter},
                                 40);
  const Shown keyed = ShowWith({kDown, kDown, kDown, kDown, kDown, kDown, kUp, kUp, kUp, kEnter}, 40);
  EXPECT_TRUE(test::SameCells(wheeled.last, keyed.last));
  EXPECT_EQ(test::RowText(wheeled.last, 4, 5, 21), "Row 04 of the art");
  EXPECT_EQ(wheeled.choice, ArticleChoice::kArticle);
  EXPECT_EQ(wheeled.alerts, 0);
}

TEST(ArticleWindowMouse, TheWheelAtTheEndsAndOnAShortArticleIsSilent) {
  const Shown top = ShowWith({MouseEvent::WheelUp(10, 10), kEnter}, 40);
  EXPECT_EQ(top.alerts, 0);
  EXPECT_EQ(test::RowText(top.last, 4, 5, 10), "Row 01");
  std::vector<Input> down(12, MouseEvent::WheelDown(10, 10));
  down.push_back(kEnter);
  const Shown bottom = ShowWith(down, 40);
  EXPECT_EQ(bottom.alerts, 0);
  EXPECT_EQ(test::RowText(bottom.last, 4, 5, 10), "Row 23");  // the last page: rows 23 to 40
  const Shown shortOne = ShowWith({MouseEvent::WheelDown(10, 10), MouseEvent::WheelUp(10, 10), kEnter}, 5);
  EXPECT_EQ(shortOne.alerts, 0);
  EXPECT_TRUE(test::SameCells(shortOne.last, ShowWith({kEnter}, 5).last));
}

TEST(ArticleWindowMouse, AClickOnTheTextDoesNothingAndOnAnEntryChoosesIt) {
  const Shown clickedText =
      ShowWith({MouseEvent::Click(6, 20), MouseEvent::Click(6, 20), MouseEvent::Click(2, 3), kEnter}, 40);
  EXPECT_TRUE(test::SameCells(clickedText.last, ShowWith({kEnter}, 40).last));
  EXPECT_EQ(clickedText.choice, ArticleChoice::kArticle);
  EXPECT_EQ(clickedText.alerts, 0);
  // The bar's entries on row 23: " Article " from column 16, " Section " 27, " Menu " 38,
  // " File " 46, " Print " 54.
  const struct {
    int col;
    ArticleChoice choice;
  } entries[] = {{16, ArticleChoice::kArticle}, {35, ArticleChoice::kSection}, {40, ArticleChoice::kMenu},
                 {46, ArticleChoice::kFile},    {60, ArticleChoice::kPrint}};
  for (const auto& entry : entries) {
    const Shown clicked = ShowWith({MouseEvent::Click(23, entry.col), kEnter}, 40);
    EXPECT_EQ(clicked.choice, entry.choice) << "column " << entry.col;
    EXPECT_EQ(clicked.left, 1u) << "column " << entry.col;
  }
}

}  // namespace
}  // namespace newskit::news
