#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"

namespace newskit::ui {
namespace {

using test::AttrAt;
using test::RowText;
using test::ScriptedConsole;

constexpr const char* kMainItems = "Pkts HLines Sects Articles Cfg Exit";

// The default colours, white on blue, in a box type.
WindowStyle Style(int boxType) {
  return {.boxType = boxType, .textColor = kWhite, .windowForeground = kWhite, .windowBackground = kBlue};
}

struct SplitCase {
  std::string items;
  std::vector<std::string> entries;
};

class MenuSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MenuSplitting, SplitsWordsIntoBlankFramedEntries) {
  EXPECT_EQ(SplitMenuEntries(GetParam().items), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MenuSplitting,
    ::testing::Values(
        SplitCase{kMainItems, {" Pkts ", " HLines ", " Sects ", " Articles ", " Cfg ", " Exit "}},
        SplitCase{"a b", {" a "}},              // a last word of one letter is dropped
        SplitCase{"Ab", {" Ab "}},
        SplitCase{"One  Two", {" One ", "  ", " Two "}},  // two blanks make a two-blank entry
        SplitCase{"", {}},
        SplitCase{"1 2 3 4 5 6 7 8 9 10 11 12", {" 1 ", " 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 7 ",
                                                 " 8 ", " 9 ", " 10 "}}));

struct KeyCase {
  std::vector<std::string> keys;
  int choice;
  int alerts;
};

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeys, ReturnsTheEntryHighlightedAtEnter) {
  const auto& c = GetParam();
  ScriptedConsole console(c.keys);
  EXPECT_EQ(MenuBar(console, {3, 8}, Style(7), kMainItems, ""), c.choice);
  EXPECT_EQ(console.AlertCount(), c.alerts);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

std::vector<std::string> Repeat(const std::string& key, int times, std::string last = keys::kEnter) {
  std::vector<std::string> result(static_cast<std::size_t>(times), key);
  result.push_back(std::move(last));
  return result;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(KeyCase{{keys::kEnter}, 1, 0},
                      KeyCase{{keys::kLeft, keys::kEnter}, 6, 0},     // wraps to the last
                      KeyCase{Repeat(keys::kRight, 6), 1, 0},          // wraps back to the first
                      KeyCase{Repeat(keys::kRight, 3), 4, 0},
                      KeyCase{{"M", "M", keys::kEnter}, 3, 0},        // "M" is Right
                      KeyCase{{"K", keys::kEnter}, 6, 0},             // "K" is Left
                      KeyCase{{keys::kEsc, keys::kUp, "x", keys::kEnter}, 1, 3}));

TEST(MenuBar, DrawsTheMainMenuWindowAndHighlight) {
  ScriptedConsole console({keys::kRight, keys::kEnter});
  console.SetColors(kBrightWhite, kCyan);
  console.ClearScreen();
  ASSERT_EQ(MenuBar(console, {3, 8}, Style(7), kMainItems, "[ NEWSKIT: Main Menu ]"), 2);
  const auto& s = console.Screen();
  EXPECT_EQ(test::CharAt(s, 3, 8), 0xD6);
  EXPECT_EQ(test::CharAt(s, 3, 63), 0xB7);
  EXPECT_EQ(test::CharAt(s, 5, 63), 0xBD);
  EXPECT_EQ(AttrAt(s, 6, 7), kShadowAttribute);
  EXPECT_EQ(RowText(s, 3, 10, 31), "[ NEWSKIT: Main Menu ]");
  EXPECT_EQ(RowText(s, 4, 10, 61), " Pkts    HLines    Sects    Articles    Cfg    Exit ");
  EXPECT_EQ(test::CharAt(s, 4, 62), ' ');
  EXPECT_EQ(test::CharAt(s, 4, 63), 0xBA);
  // After one Right the second entry carries the highlight and the first is back in the window colours.
  EXPECT_EQ(AttrAt(s, 4, 10), MakeAttribute(kWhite, kBlue));
  for (int col = 18; col <= 25; ++col) EXPECT_EQ(AttrAt(s, 4, col), kHighlightAttribute) << col;
  EXPECT_EQ(AttrAt(s, 4, 26), MakeAttribute(kWhite, kBlue));
}

TEST(MenuBar, HighlightOnTheLastEntry) {
  ScriptedConsole console({keys::kLeft, keys::kEnter});
  MenuBar(console, {3, 8}, Style(1), kMainItems, "");
  for (int col = 56; col <= 61; ++col) EXPECT_EQ(AttrAt(console.Screen(), 4, col), kHighlightAttribute);
  EXPECT_EQ(AttrAt(console.Screen(), 4, 10), MakeAttribute(kWhite, kBlue));
}

}  // namespace
}  // namespace newskit::ui
