#include "ui/notice.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "ui/primitives.h"

namespace newskit::ui {
namespace {

TEST(Notice, ShowsItsTextForTheGivenSecondsAndKeepsTheFrameWhole) {
  for (const std::string& text : {std::string("short"), std::string(60, 'x')}) {
    test::ScriptedConsole console({"\r"});
    ShowNotice(console, {.boxType = 7, .textColor = kWhite, .windowForeground = kWhite, .windowBackground = kBlue},
               text, 6);
    const ScreenBuffer& s = console.ScreenAtSleep(1);
    EXPECT_EQ(test::RowText(s, 9, 18, 27), "[ Notice ]");
    EXPECT_EQ(test::CharAt(s, 10, 15), 0xBA) << text.size();
    EXPECT_EQ(test::CharAt(s, 10, 65), 0xBA) << text.size();
    const std::string shown = text.substr(0, std::min<std::size_t>(text.size(), kNoticeWidth));
    const int col = 40 - static_cast<int>(shown.size() / 2);
    EXPECT_EQ(test::RowText(s, 10, col, col + static_cast<int>(shown.size()) - 1), shown);
    EXPECT_EQ(test::AttrAt(s, 10, col), MakeAttribute(kBrightWhite, kRed));
    EXPECT_NEAR(console.SecondsSlept(), 6.0, 0.1);
    EXPECT_EQ(console.KeysLeft(), 1u);  // a key typed meanwhile stays queued
  }
}

TEST(Notice, APathTooLongLosesItsFrontAtASeparator) {
  struct Case {
    const char* path;
    std::size_t room;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/ann/NKITSAVE.TXT", 22, "/home/ann/NKITSAVE.TXT"},  // it fits
      {"/home/ann/NKITSAVE.TXT", 21, ".../ann/NKITSAVE.TXT"},
      {"/home/ann/NKITSAVE.TXT", 19, ".../NKITSAVE.TXT"},  // never "...n/NKITSAVE.TXT"
      {"C:\\HOME\\ANN\\NKITSAVE.TXT", 20, "...\\ANN\\NKITSAVE.TXT"},
      {"/a/NKITSAVE.TXT", 15, "/a/NKITSAVE.TXT"},
      // No separator leaves room: the last characters.
      {"/home/ann/NKITSAVE.TXT", 12, "...TSAVE.TXT"},
      {"NOSEPARATORS", 8, "...ATORS"},
      {"/home", 3, ""},
      {"/home", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathThatFits(c.path, c.room), c.shown) << c.path << " in " << c.room;
    EXPECT_LE(PathThatFits(c.path, c.room).size(), c.room);
  }
}

}  // namespace
}  // namespace newskit::ui
