#include "packets/packet_selection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"

namespace newskit::packets {
namespace {

namespace fs = std::filesystem;
using shell::RunState;
using shell::ScreenId;
using test::AttrAt;
using test::RowText;
using test::ScriptedConsole;
using test::TempDir;
using enum shell::ReadingMode;

class PacketSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Enter();
    state.start = test::ClaimHere();
  }
  void MakePacket(const std::string& name, const std::vector<test::ZipMember>& members) {
    test::WriteZip(dir.Path() / name, members);
  }
  std::vector<std::string> WorkFiles() const { return test::EntryNames(dir.Path() / "USAT$$$"); }
  TempDir dir;
  shell::Settings settings;
  RunState state;
};

TEST_F(PacketSelectionTest, NoArchiveShowsTheNoticeForTheNoticeTimeThenTheMainMenu) {
  dir.Write("USAT1221.TXT", "not a packet");
  ScriptedConsole console;
  EXPECT_EQ(SelectPacket(console, settings, state), ScreenId::kMainMenu);
  EXPECT_EQ(state.packetCount, 0);
  EXPECT_NEAR(console.SecondsSlept(), 6.0, 0.1);
  ASSERT_EQ(console.ScreensAtSleeps().size(), 1u);
  const ui::ScreenBuffer& notice = console.ScreenAtSleep(1);
  EXPECT_EQ(RowText(notice, 9, 18, 27), "[ Notice ]");
  EXPECT_EQ(test::CharAt(notice, 9, 15), 0xD6);
  EXPECT_EQ(test::CharAt(notice, 11, 65), 0xBD);
  EXPECT_EQ(RowText(notice, 10, 18, 62), "I was unable to locate any Directory Entries,");
  EXPECT_EQ(AttrAt(notice, 10, 18), ui::MakeAttribute(ui::kBrightWhite, ui::kRed));
  EXPECT_EQ(RowText(notice, 12, 1, 80), std::string(80, ' '));
  EXPECT_FALSE(dir.Exists("USAT$$$"));
}

TEST_F(PacketSelectionTest, OffersTheArchivesInListingOrderAndUnpacksTheChosenOne) {
  MakePacket("USAT1221.ZIP", {{"HEADLINE.USA", "second\r\n"}, {"NEWS.USA", "n\r\n"}});
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "first\r\n"}});
  state.readingMode = shell::ReadingMode::kHeadlines;
  ScriptedConsole console({ui::keys::kDown, ui::keys::kEnter});
  EXPECT_EQ(SelectPacket(console, settings, state), ScreenId::kScanHeadlines);
  EXPECT_EQ(state.packetCount, 2);
  const ui::ScreenBuffer& picker = console.ScreenAtKey(1);
  EXPECT_EQ(RowText(picker, 9, 17, 28), "USAT1220.ZIP");
  EXPECT_EQ(RowText(picker, 10, 17, 28), "USAT1221.ZIP");
  EXPECT_EQ(RowText(picker, 11, 15, 15), "\xD3");  // the window is two entries high
  EXPECT_EQ(RowText(picker, 23, 12, 70),
            "Use the \x18\x19 Pg-\x18 Pg-\x19 Home/End to scroll. ENTER to continue.");
  EXPECT_EQ(fs::current_path(), dir.Path() / "USAT$$$");
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"HEADLINE.USA", "NEWS.USA"}));
  EXPECT_EQ(dir.Read("USAT$$$/HEADLINE.USA"), "second\r\n");
  // The screen is the cleared ground afterwards.
  EXPECT_EQ(AttrAt(console.Screen(), 1, 1), ui::MakeAttribute(ui::kBrightWhite, ui::kCyan));
}

struct ModeCase {
  shell::ReadingMode mode;
  ScreenId next;
};

class NextScreenByMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(NextScreenByMode, FollowsTheReadingMode) {
  TempDir dir;
  dir.Enter();
  test::WriteZip(dir.Path() / "USAT0101.ZIP", {{"HEADLINE.USA", "h\r\n"}});
  RunState state;
  state.start = test::ClaimHere();
  state.readingMode = GetParam().mode;
  ScriptedConsole console({ui::keys::kEnter});
  EXPECT_EQ(SelectPacket(console, shell::Settings{}, state), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Modes, NextScreenByMode,
                         ::testing::Values(ModeCase{kNone, ScreenId::kMainMenu},
                                           ModeCase{kArticles, ScreenId::kSectionBrowser},
                                           ModeCase{kHeadlines, ScreenId::kScanHeadlines},
                                           ModeCase{kSections, ScreenId::kSectionMenu}));

TEST_F(PacketSelectionTest, ASecondSelectionEmptiesTheWorkDirectoryOfTheFirstPacket) {
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "a"}, {"NEWS.USA", "a"}, {"SPORTS.USA", "a"}});
  MakePacket("USAT1221.ZIP", {{"HEADLINE.USA", "b"}});
  ScriptedConsole console({ui::keys::kEnter, ui::keys::kDown, ui::keys::kEnter});
  ASSERT_EQ(SelectPacket(console, settings, state), ScreenId::kMainMenu);
  dir.Write("USAT$$$/STITLES.OLR", "NEWS\r\n");
  dir.Write("USAT$$$/MYNOTES.TXT", "mine");
  ASSERT_EQ(SelectPacket(console, settings, state), ScreenId::kMainMenu);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"HEADLINE.USA", "MYNOTES.TXT"}));
  EXPECT_EQ(dir.Read("USAT$$$/HEADLINE.USA"), "b");
}

TEST_F(PacketSelectionTest, AnArchiveThatCannotBeUnpackedIsNamedInANotice) {
  dir.Write("USAT1223.ZIP", "this is no archive at all");
  state.readingMode = shell::ReadingMode::kArticles;
  ScriptedConsole console({ui::keys::kEnter});
  EXPECT_EQ(SelectPacket(console, settings, state), ScreenId::kSectionBrowser);
  EXPECT_EQ(state.packetCount, 1);
  ASSERT_EQ(console.ScreensAtSleeps().size(), 1u);
  const std::string line = RowText(console.ScreenAtSleep(1), 10, 16, 64);
  EXPECT_NE(line.find("USAT1223.ZIP: "), std::string::npos) << line;
  EXPECT_NEAR(console.SecondsSlept(), 6.0, 0.1);
  EXPECT_TRUE(WorkFiles().empty());
}

}  // namespace
}  // namespace newskit::packets
