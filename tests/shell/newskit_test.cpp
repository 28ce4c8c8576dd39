#include "shell/newskit.h"

#include <gtest/gtest.h>

#include "shell/settings_file.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"

namespace newskit::shell {
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;
using test::ScriptedConsole;
using test::TempDir;
using ui::MakeAttribute;

constexpr Date kToday{2026, 12, 22};
const std::vector<std::string> kExit = {ui::keys::kLeft, ui::keys::kEnter};

TEST(ReleaseBanner, CarriesTheStartDate) {
  EXPECT_EQ(ReleaseBannerFor(kToday), "NEWSKIT - Release 1.15  12-22-2026");
  EXPECT_EQ(ReleaseBannerFor({2027, 1, 5}), "NEWSKIT - Release 1.15  01-05-2027");
  EXPECT_EQ(ReleaseBannerFor(kToday).size(), 34u);
}

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Enter(); }
  TempDir dir;
};

TEST_F(SpineTest, CreditsStayThreeSecondsThenTheMainMenuComes) {
  ScriptedConsole console(kExit);
  RunNewskit(console, kToday, test::ClaimHere());

  ASSERT_FALSE(console.ScreensAtSleeps().empty());
  const ui::ScreenBuffer& credits = console.ScreensAtSleeps().front();
  EXPECT_EQ(CharAt(credits, 4, 10), 0xD6);
  EXPECT_EQ(CharAt(credits, 14, 70), 0xBD);
  EXPECT_EQ(AttrAt(credits, 5, 9), ui::kShadowAttribute);
  EXPECT_EQ(AttrAt(credits, 15, 68), ui::kShadowAttribute);
  EXPECT_EQ(RowText(credits, 9, 33, 48), "P R E S E N T S:");
  EXPECT_EQ(CharAt(credits, 10, 10), 0xC7);
  EXPECT_EQ(CharAt(credits, 10, 70), 0xB6);
  EXPECT_EQ(RowText(credits, 11, 23, 56), "NEWSKIT - Release 1.15  12-22-2026");
  EXPECT_EQ(AttrAt(credits, 11, 23), MakeAttribute(ui::kYellow, ui::kBlue));
  EXPECT_EQ(RowText(credits, 17, 27, 52), "Your name or BBS name here");
  EXPECT_EQ(RowText(credits, 18, 32, 48), "Your address here");
  EXPECT_EQ(RowText(credits, 19, 27, 52), "Your telephone number here");
  EXPECT_EQ(AttrAt(credits, 17, 27), MakeAttribute(ui::kRed, ui::kCyan));
  EXPECT_EQ(AttrAt(credits, 1, 1), MakeAttribute(ui::kBrightWhite, ui::kCyan));
  // The emblem's pieces are white, cyan and yellow on blue.
  EXPECT_EQ(AttrAt(credits, 5, 12), MakeAttribute(ui::kBrightWhite, ui::kBlue));
  EXPECT_EQ(AttrAt(credits, 5, 19), MakeAttribute(ui::kCyan, ui::kBlue));
  EXPECT_EQ(AttrAt(credits, 5, 26), MakeAttribute(ui::kYellow, ui::kBlue));
  EXPECT_NEAR(console.SecondsSlept(), 3.0, 0.1);

  const ui::ScreenBuffer& menu = console.ScreensAtKeys().front();
  EXPECT_EQ(RowText(menu, 3, 10, 31), "[ NEWSKIT: Main Menu ]");
  EXPECT_EQ(RowText(menu, 4, 10, 15), " Pkts ");
  EXPECT_EQ(AttrAt(menu, 4, 10), ui::kHighlightAttribute);
  EXPECT_EQ(RowText(menu, 23, 18, 62), "Use the \x1A and \x1B to select, ENTER to continue.");
  EXPECT_EQ(AttrAt(menu, 23, 18), MakeAttribute(ui::kBlue, ui::kCyan));
  EXPECT_FALSE(menu.Cursor().visible);
}

TEST_F(SpineTest, ExitEndsOnAClearedBlackScreenAndLeavesTheSettingsFile) {
  ScriptedConsole console(kExit);
  RunNewskit(console, kToday, test::ClaimHere());
  EXPECT_EQ(console.KeysLeft(), 0u);
  for (int row : {1, 12, 25}) {
    EXPECT_EQ(RowText(console.Screen(), row), std::string(80, ' '));
    EXPECT_EQ(AttrAt(console.Screen(), row, 40), MakeAttribute(ui::kBrightWhite, ui::kBlack));
  }
  EXPECT_EQ(dir.Read(kSettingsFileName).size(), kSettingsRecordSize);
}

TEST_F(SpineTest, KeysTypedDuringTheCreditsWaitForTheNextScreen) {
  // Esc during the credits reaches the main menu, which refuses it with the alert.
  ScriptedConsole console({ui::keys::kEsc, ui::keys::kLeft, ui::keys::kEnter});
  RunNewskit(console, kToday, test::ClaimHere());
  EXPECT_NEAR(console.SecondsSlept(), 3.0, 0.1);
  EXPECT_EQ(console.AlertCount(), 1);
}

TEST_F(SpineTest, WindowsTakeTheirStyleFromTheSettingsFile) {
  const Settings custom{.textColor = 2, .windowForeground = 14, .windowBackground = 4, .boxType = 1,
                        .homeDirectory = "C:\\H", .sourceDirectory = "C:\\S"};
  dir.Write(kSettingsFileName, EncodeSettingsRecord(custom, "x"));
  ScriptedConsole console(kExit);
  RunNewskit(console, kToday, test::ClaimHere());
  const ui::ScreenBuffer& menu = console.ScreensAtKeys().front();
  EXPECT_EQ(CharAt(menu, 3, 8), 0xC9);  // double frame, no shadow
  EXPECT_EQ(AttrAt(menu, 3, 8), MakeAttribute(14, 4));
  EXPECT_EQ(AttrAt(menu, 6, 7), MakeAttribute(ui::kBrightWhite, ui::kCyan));
  EXPECT_EQ(AttrAt(menu, 4, 18), MakeAttribute(2, 4));
}

struct ChoiceCase {
  int rights;
  ScreenId next;
  ReadingMode mode;
};

class MainMenuChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(MainMenuChoices, NameTheNextScreenAndRecordTheReadingMode) {
  const auto& c = GetParam();
  std::vector<std::string> keys(static_cast<std::size_t>(c.rights), ui::keys::kRight);
  keys.push_back(ui::keys::kEnter);
  ScriptedConsole console(keys);
  RunState state;
  state.readingMode = ReadingMode::kArticles;
  EXPECT_EQ(MainMenu(console, Settings{}, state), c.next);
  EXPECT_EQ(state.readingMode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(All, MainMenuChoices,
                         ::testing::Values(ChoiceCase{0, ScreenId::kPacketSelection, ReadingMode::kArticles},
                                           ChoiceCase{1, ScreenId::kScanHeadlines, ReadingMode::kHeadlines},
                                           ChoiceCase{2, ScreenId::kSectionMenu, ReadingMode::kSections},
                                           ChoiceCase{3, ScreenId::kSectionBrowser, ReadingMode::kArticles},
                                           ChoiceCase{4, ScreenId::kConfigMenu, ReadingMode::kArticles},
                                           ChoiceCase{5, ScreenId::kShutDown, ReadingMode::kArticles}));

TEST(EntryRule, OnlyTheReadingScreensNeedAPacket) {
  EXPECT_TRUE(NeedsPacket(ScreenId::kScanHeadlines));
  EXPECT_TRUE(NeedsPacket(ScreenId::kSectionMenu));
  EXPECT_TRUE(NeedsPacket(ScreenId::kSectionBrowser));
  EXPECT_FALSE(NeedsPacket(ScreenId::kMainMenu));
  EXPECT_FALSE(NeedsPacket(ScreenId::kPacketSelection));
  EXPECT_FALSE(NeedsPacket(ScreenId::kConfigMenu));
  EXPECT_FALSE(NeedsPacket(ScreenId::kArticleList));
}

struct EntryCase {
  ScreenId asked;
  ReadingMode mode;
};

class ReadingScreenEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ReadingScreenEntry, WithoutAPacketTheSelectionRunsFirstAndNamesTheScreenAskedFor) {
  TempDir dir;
  dir.Enter();
  test::WriteZip(dir.Path() / "USAT1222.ZIP", {{"HEADLINE.USA", "h\r\n"}});
  RunState state;
  state.start = test::ClaimHere();
  state.readingMode = GetParam().mode;
  state.screenId = GetParam().asked;
  Settings settings;
  ScriptedConsole console({ui::keys::kEnter});
  // The packet picker takes the Enter; the screen asked for comes next, not the main menu.
  news::ReadingState reading;
  EXPECT_EQ(RunScreen(console, settings, state, reading), GetParam().asked);
  EXPECT_EQ(state.packetCount, 1);
  EXPECT_EQ(RowText(console.ScreensAtKeys().front(), 9, 17, 28), "USAT1222.ZIP");
  EXPECT_TRUE(dir.Exists("USAT$$$/HEADLINE.USA"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ReadingScreenEntry,
                         ::testing::Values(EntryCase{ScreenId::kScanHeadlines, ReadingMode::kHeadlines},
                                           EntryCase{ScreenId::kSectionMenu, ReadingMode::kSections},
                                           EntryCase{ScreenId::kSectionBrowser, ReadingMode::kArticles}));

TEST_F(SpineTest, PktsChosenFirstLeadsBackToTheMainMenuAfterUnpacking) {
  test::WriteZip(dir.Path() / "USAT1222.ZIP", {{"HEADLINE.USA", "h\r\n"}});
  RunState state;
  state.start = test::ClaimHere();
  state.screenId = ScreenId::kPacketSelection;
  Settings settings;
  ScriptedConsole console({ui::keys::kEnter});
  news::ReadingState reading;
  EXPECT_EQ(RunScreen(console, settings, state, reading), ScreenId::kMainMenu);
  EXPECT_EQ(state.packetCount, 1);
}

TEST_F(SpineTest, ReadingChoicesComeBackToTheMainMenuWhileNoPacketExists) {
  using ui::keys::kEnter;
  using ui::keys::kRight;
  ScriptedConsole console({kRight, kEnter, kRight, kRight, kEnter, kRight, kRight, kRight, kEnter,
                           ui::keys::kLeft, kEnter});
  RunNewskit(console, kToday, test::ClaimHere());
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(console.ScreensAtKeys().size(), 11u);
}

}  // namespace
}  // namespace newskit::shell
