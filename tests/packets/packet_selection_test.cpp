/*
 * Runs SelectPacket with queued keys on real ZIP files in a temporary directory, then checks the
 * screen it returns, the packet count, the notice and the contents of USAT$$$. The console keeps
 * the screen as it stood at a key read or a sleep, so a test can look back at the list or the
 * notice after the call. Run state and start directory belong to the fixture and carry over from
 * one call to the next. The current directory carries over too: a successful selection leaves the
 * process inside USAT$$$, so a second call begins there.
 */
#include "packets/packet_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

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
using shared::RunState;
using shared::ScreenId;
using test::AttrAt;
using test::RowText;
using test::ScriptedConsole;
using test::TempDir;
using enum shared::ReadingMode;

class PacketSelectionTest : public ::testing::Test {
 protected:
  // The order matters: ClaimHere claims the current directory, so the temporary one has to be
  // entered first.
  void SetUp() override {
    dir.Enter();
    start = test::ClaimHere();
  }
  // The path is built from the temporary directory, not from the current one, so a packet can be
  // added while USAT$$$ is current, as the Esc test does between its two calls.
  void MakePacket(const std::string& name, const std::vector<test::ZipMember>& members) {
    test::WriteZip(dir.Path() / name, members);
  }
  std::vector<std::string> WorkFiles() const { return test::EntryNames(dir.Path() / "USAT$$$"); }
  TempDir dir;
  shared::Settings settings;
  RunState state;
  dos::StartDirectory start;
};

// The text file has a packet's name but not its extension, so it must not be offered. The window
// takes rows 9 to 11 and columns 15 to 65, which the two corner cells pin down, and nothing is
// written on row 12 below it.
TEST_F(PacketSelectionTest, NoArchiveShowsTheNoticeForTheNoticeTimeThenTheMainMenu) {
  dir.Write("USAT1221.TXT", "not a packet");
  ScriptedConsole console;
  EXPECT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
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

// The archives are written in reverse order of their names, so the list shows that it is sorted
// and not in order of creation. Down then Enter takes the second entry, USAT1221.ZIP.
TEST_F(PacketSelectionTest, OffersTheArchivesInListingOrderAndUnpacksTheChosenOne) {
  MakePacket("USAT1221.ZIP", {{"HEADLINE.USA", "second\r\n"}, {"NEWS.USA", "n\r\n"}});
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "first\r\n"}});
  state.readingMode = shared::ReadingMode::kHeadlines;
  ScriptedConsole console({ui::keys::kDown, ui::keys::kEnter});
  EXPECT_EQ(SelectPacket(console, settings, state, start), ScreenId::kScanHeadlines);
  // The count is the number of archives listed, not of those unpacked: one was chosen here and the
  // count is 2.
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
  shared::ReadingMode mode;
  ScreenId next;
};

// Stands apart from the fixture above because it takes a parameter, so the test body makes its own
// directory, state and start directory.
class NextScreenByMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(NextScreenByMode, FollowsTheReadingMode) {
  TempDir dir;
  dir.Enter();
  test::WriteZip(dir.Path() / "USAT0101.ZIP", {{"HEADLINE.USA", "h\r\n"}});
  RunState state;
  const dos::StartDirectory start = test::ClaimHere();
  state.readingMode = GetParam().mode;
  ScriptedConsole console({ui::keys::kEnter});
  EXPECT_EQ(SelectPacket(console, shared::Settings{}, state, start), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Modes, NextScreenByMode,
                         ::testing::Values(ModeCase{kNone, ScreenId::kMainMenu},
                                           ModeCase{kArticles, ScreenId::kSectionBrowser},
                                           ModeCase{kHeadlines, ScreenId::kScanHeadlines},
                                           ModeCase{kSections, ScreenId::kSectionMenu}));

// One script serves both calls: the first Enter takes USAT1220.ZIP, then Down and Enter take
// USAT1221.ZIP. The second packet has no NEWS.USA or SPORTS.USA, so their absence afterwards shows
// that the directory was emptied and not just written over. STITLES.OLR goes with the packet
// files, while MYNOTES.TXT is not one of them and stays.
TEST_F(PacketSelectionTest, ASecondSelectionEmptiesTheWorkDirectoryOfTheFirstPacket) {
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "a"}, {"NEWS.USA", "a"}, {"SPORTS.USA", "a"}});
  MakePacket("USAT1221.ZIP", {{"HEADLINE.USA", "b"}});
  ScriptedConsole console({ui::keys::kEnter, ui::keys::kDown, ui::keys::kEnter});
  ASSERT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  dir.Write("USAT$$$/STITLES.OLR", "NEWS\r\n");
  dir.Write("USAT$$$/MYNOTES.TXT", "mine");
  ASSERT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"HEADLINE.USA", "MYNOTES.TXT"}));
  EXPECT_EQ(dir.Read("USAT$$$/HEADLINE.USA"), "b");
}

// However it fails, the notice with the reason is all there is: the main menu follows whatever
// the reading mode, no packet counts as unpacked, and what came out before the failure is gone.
TEST_F(PacketSelectionTest, AnArchiveThatCannotBeUnpackedIsNamedInANoticeAndCountsAsNone) {
  // One way to spoil an archive: write puts the file at the given path, and reason is the text
  // expected after the file name in the notice.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> write;
    const char* reason;
  };
  const Case cases[] = {
      {"NoArchive", [](const fs::path& path) { std::ofstream(path) << "this is no archive at all"; },
       "the archive is not a ZIP archive"},
      {"CutBeforeItsEnd",
       [](const fs::path& path) {
         // Starts from a whole archive and cuts it where the central directory begins, at the
         // signature PK 01 02. Both members stay complete in front of the cut, so there is
         // something to unpack before the missing end is noticed.
         test::WriteZip(path, {{"HEADLINE.USA", "h\r\n"}, {"NEWS.USA", "n\r\n"}});
         std::ifstream in(path, std::ios::binary);
         // The extra parentheses round the first iterator keep this from being parsed as a
         // function declaration.
         const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // Closed before the same path is opened again with trunc, which empties the file.
         in.close();
         std::ofstream(path, std::ios::binary | std::ios::trunc) << zip.substr(0, zip.find("PK\x01\x02"));
       },
       "the archive is truncated"},
  };
  for (const Case& c : cases) {
    // Three of these modes would lead to another screen after a success, so the main menu can only
    // come from the failure. The rounds share one directory and one state; a round that left files
    // or a changed current directory behind would show in its own checks.
    for (const auto mode : {kArticles, kHeadlines, kSections, kNone}) {
      SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(static_cast<int>(mode)));
      c.write(dir.Path() / "USAT1223.ZIP");
      state.readingMode = mode;
      // A new console for each round, so that sleeps and saved screens count from one again.
      ScriptedConsole console({ui::keys::kEnter});
      EXPECT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
      EXPECT_EQ(state.packetCount, 0);
      ASSERT_EQ(console.ScreensAtSleeps().size(), 1u);
      EXPECT_EQ(test::FindRow(console.ScreenAtSleep(1), "[ Notice ]"), 9);
      // FindOnRow gives 0 when the text is not there; columns count from 1.
      EXPECT_NE(test::FindOnRow(console.ScreenAtSleep(1), 10, std::string("USAT1223.ZIP: ") + c.reason), 0)
          << RowText(console.ScreenAtSleep(1), 10);
      EXPECT_NEAR(console.SecondsSlept(), 6.0, 0.1);
      EXPECT_TRUE(WorkFiles().empty()) << ::testing::PrintToString(WorkFiles());
      EXPECT_EQ(fs::current_path(), dir.Path());
    }
  }
}

// Esc on the list before any packet: the main menu, no packet, no work directory made.
TEST_F(PacketSelectionTest, EscBeforeAnyPacketUnpacksNothing) {
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "a"}});
  // With this mode a chosen packet would lead to the headline scan, so the main menu below is the
  // answer to Esc.
  state.readingMode = kHeadlines;
  ScriptedConsole console({ui::keys::kEsc});
  EXPECT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  EXPECT_EQ(state.packetCount, 0);
  EXPECT_EQ(console.AlertCount(), 0);
  EXPECT_TRUE(console.ScreensAtSleeps().empty());
  EXPECT_FALSE(dir.Exists("USAT$$$"));
  EXPECT_EQ(fs::current_path(), dir.Path());
}

// Esc after a packet was unpacked: its count, its files and its work directory as current stay.
TEST_F(PacketSelectionTest, EscKeepsThePacketUnpackedBefore) {
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "a"}, {"NEWS.USA", "a"}});
  MakePacket("USAT1221.ZIP", {{"HEADLINE.USA", "b"}});
  ScriptedConsole console({ui::keys::kEnter});
  ASSERT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  dir.Write("USAT$$$/STITLES.OLR", "NEWS\r\n");
  MakePacket("USAT1222.ZIP", {{"HEADLINE.USA", "c"}});  // the listing now finds three
  // Down moves the highlight off the first entry before Esc, so leaving the list must not act on
  // the highlighted archive.
  console.PushKeys({ui::keys::kDown, ui::keys::kEsc});
  state.readingMode = kArticles;
  EXPECT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  // Still the count of the first call, although the list just shown had three archives: Esc must
  // not store the new number.
  EXPECT_EQ(state.packetCount, 2);
  EXPECT_EQ(fs::current_path(), dir.Path() / "USAT$$$");
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"HEADLINE.USA", "NEWS.USA", "STITLES.OLR"}));
  EXPECT_EQ(dir.Read("USAT$$$/HEADLINE.USA"), "a");
}

// A work directory gone by the time of the Esc cannot be read on: no packet is left.
TEST_F(PacketSelectionTest, EscWhenTheWorkDirectoryWentCountsAsNoPacket) {
  MakePacket("USAT1220.ZIP", {{"HEADLINE.USA", "a"}});
  ScriptedConsole console({ui::keys::kEnter});
  ASSERT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  // Removes the directory the process is in. The next call can't rely on the current directory any
  // more and has to find its way back through the claimed start directory.
  fs::remove_all(dir.Path() / "USAT$$$");
  console.PushKeys({ui::keys::kEsc});
  EXPECT_EQ(SelectPacket(console, settings, state, start), ScreenId::kMainMenu);
  EXPECT_EQ(state.packetCount, 0);
  EXPECT_EQ(fs::current_path(), dir.Path());
}

}  // namespace
}  // namespace newskit::packets
