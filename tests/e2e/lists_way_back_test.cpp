// The real newskit where a reader could be stuck: a packet whose unpacking fails part way, a
// section whose file the packet lacks or that is gone with the work directory, a packet whose
// sections hold no articles, and Esc on the packet list, the section list and the article list.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

const char* const kHeadline =
    "THE DAILY PACKET\r\nA test edition\r\nTwo sections\r\n----\r\nNEWS\r\n Storm on its way\r\n"
    "SPORTS\r\n A late goal\r\n";
const char* const kNewsFile = "NEWS\r\n====\r\n\r\nSTORM WARNING:\r\n A storm is on its way.\r\n\r\n";
const char* const kSportsFile = "SPORTS\r\n====\r\n\r\nLATE GOAL:\r\n A late goal wins it.\r\n\r\n";

const char* const kSections = "[ NEWSKIT: Sections ]";
const char* const kPickerTitle = "[FileName";

// The packet picker, which lists the one packet on row 9 under its title on row 8.
::testing::AssertionResult PickerShown(PtySession& session) {
  if (!session.WaitForTextOnRow(9, kPacketName, kStepTimeout) || !session.RowContains(8, kPickerTitle)) {
    return ::testing::AssertionFailure() << "no packet picker\n" << session.ScreenDump();
  }
  session.WaitForQuiet();
  return ::testing::AssertionSuccess();
}

// HLines reads the packet unpacked: the headline viewer shows its first section header.
void HeadlinesRead(PtySession& session) {
  Choose(session, MainMenuEntry::kHLines);
  ASSERT_TRUE(Shown(session, 2, "[ NEWSKIT: Scan Headlines ]"));
  EXPECT_TRUE(session.RowContains(7, "NEWS")) << session.ScreenDump();
  session.Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(session));
}

// The entry of the main menu leads to the packet picker (Pkts always, a reading screen while no
// packet is unpacked); Esc leaves the picker for the main menu.
void EscFromThePicker(PtySession& session, MainMenuEntry entry) {
  Choose(session, entry);
  ASSERT_TRUE(PickerShown(session));
  session.Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(session));
}

// The packet unpacked is read on: HLines shows it, Articles goes straight to its sections and
// the first article of NEWS; then Menu and Exit, which empties the work directory.
void ReadOnAndExit(PtySession& session) {
  ASSERT_NO_FATAL_FAILURE(HeadlinesRead(session));
  Choose(session, MainMenuEntry::kArticles);
  ASSERT_TRUE(Shown(session, 2, kSections));
  session.Press(Key::kEnter);  // NEWS
  ASSERT_NO_FATAL_FAILURE(OpenFirstArticle(session, "[ NEWSKIT: Articles: NEWS ]", "A storm is on its way."));
  ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(session));
}

class ListsWayBackTest : public HostileRun {
 protected:
  void WriteTwoSectionPacket() {
    WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNewsFile}, {"SPORTS.USA", kSportsFile}});
  }
};

// The packet is cut where its central directory begins: the entries before the cut unpack, the
// rest cannot. The notice with the reason is the only word, then the main menu; nothing of the
// packet stays to be read, so HLines asks for a packet again.
TEST_F(ListsWayBackTest, AFailedUnpackTellsItsReasonAloneAndCountsAsNoPacket) {
  WriteTwoSectionPacket();
  const fs::path packet = Start() / kPacketName;
  std::string zip;
  {
    std::ifstream in(packet, std::ios::binary);
    zip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t centralDirectory = zip.find("PK\x01\x02");
  ASSERT_NE(centralDirectory, std::string::npos);
  std::ofstream(packet, std::ios::binary | std::ios::trunc) << zip.substr(0, centralDirectory);
  const Listing before = Snapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  Choose(*session, MainMenuEntry::kArticles);
  ASSERT_TRUE(PickerShown(*session));
  session->Press(Key::kEnter);
  ASSERT_TRUE(session->WaitForTextOnRow(10, "USAT1222.ZIP: the archive is truncated", kStepTimeout))
      << session->ScreenDump();
  EXPECT_TRUE(session->RowContains(9, "[ Notice ]")) << session->ScreenDump();
  // Until the main menu comes, nothing else is shown: no second notice, no section list.
  std::vector<std::string> seen;
  const bool menu = session->WaitUntil(
      [&] {
        for (const char* other : {"This packet lists no sections.", kSections, "Scan Headlines"}) {
          if (session->FindText(other) != 0 &&
              std::find(seen.begin(), seen.end(), other) == seen.end()) {
            seen.emplace_back(other);
          }
        }
        return session->RowContains(3, kMenuTitle);
      },
      kNoticeGone);
  ASSERT_TRUE(menu) << "no main menu after the notice\n" << session->ScreenDump();
  session->WaitForQuiet();
  EXPECT_TRUE(seen.empty()) << "shown after the notice: " << ::testing::PrintToString(seen);
  EXPECT_TRUE(PacketFilesLeft().empty()) << ::testing::PrintToString(PacketFilesLeft());

  // HLines asks for a packet again.
  ASSERT_NO_FATAL_FAILURE(EscFromThePicker(*session, MainMenuEntry::kHLines));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

struct MissingFileCase {
  const char* name;
  bool newsInThePacket;
  // What happens once the section list is shown, before NEWS is chosen.
  std::function<void(const fs::path& work)> meanwhile;
};

void PrintTo(const MissingFileCase& c, std::ostream* out) { *out << c.name; }

class MissingSectionFileTest : public ListsWayBackTest,
                               public ::testing::WithParamInterface<MissingFileCase> {};

// The notice names the section's file as missing, the section list comes back, and Esc leaves it
// for the main menu.
TEST_P(MissingSectionFileTest, IsNamedAndEscLeavesTheSectionList) {
  const MissingFileCase& c = GetParam();
  if (c.newsInThePacket) {
    WriteTwoSectionPacket();
  } else {
    WritePacket({{"HEADLINE.USA", kHeadline}, {"SPORTS.USA", kSportsFile}});
  }
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(*session, MainMenuEntry::kArticles, 2, kSections));
  c.meanwhile(Work());
  session->Press(Key::kEnter);  // NEWS
  ASSERT_TRUE(session->WaitForTextOnRow(10, "NEWS.USA is missing from this packet.", kStepTimeout))
      << session->ScreenDump();
  EXPECT_TRUE(session->RowContains(9, "[ Notice ]")) << session->ScreenDump();
  EXPECT_FALSE(session->RowContains(10, "holds no articles")) << session->ScreenDump();
  ASSERT_TRUE(Shown(*session, 2, kSections, kNoticeGone));
  session->Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MissingSectionFileTest,
    ::testing::Values(MissingFileCase{"NotInThePacket", false, [](const fs::path&) {}},
                      MissingFileCase{"WorkDirectoryRemovedWhileReading", true,
                                      [](const fs::path& work) { fs::remove_all(work); }}),
    [](const auto& info) { return std::string(info.param.name); });

// No listed section holds an article: each choice tells so and the list comes back; Esc ends it.
TEST_F(ListsWayBackTest, SectionsWithoutArticlesDoNotTrapTheReader) {
  WritePacket({{"HEADLINE.USA", kHeadline},
               {"NEWS.USA", "NEWS\r\nno titles here\r\n"},
               {"SPORTS.USA", "SPORTS\r\n\r\nnor here\r\n"}});
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(*session, MainMenuEntry::kArticles, 2, kSections));
  for (const int downs : {0, 1}) {
    session->Press(Key::kDown, downs);
    session->Press(Key::kEnter);
    ASSERT_TRUE(session->WaitForTextOnRow(10, "This section holds no articles.", kStepTimeout))
        << session->ScreenDump();
    ASSERT_TRUE(Shown(*session, 2, kSections, kNoticeGone));
  }
  session->Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
}

// Esc on the article list gives the section list, not rebuilt; Esc there the main menu, with the
// packet still unpacked: HLines reads it and Articles lists its sections again.
TEST_F(ListsWayBackTest, EscLeavesTheArticleListForTheSectionsAndTheSectionsForTheMainMenu) {
  WriteTwoSectionPacket();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(*session, MainMenuEntry::kArticles, 2, kSections));
  session->Press(Key::kDown);
  session->Press(Key::kEnter);  // SPORTS
  ASSERT_TRUE(Shown(*session, 2, "[ NEWSKIT: Articles: SPORTS ]"));
  EXPECT_TRUE(session->RowContains(3, "LATE GOAL:")) << session->ScreenDump();
  const int bells = session->Bells();
  session->Press(Key::kEscape);
  ASSERT_TRUE(Shown(*session, 2, kSections));
  EXPECT_TRUE(session->RowContains(3, "NEWS")) << session->ScreenDump();
  session->Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(*session));
  EXPECT_EQ(session->Bells(), bells) << "Esc rang the bell";
  ASSERT_NO_FATAL_FAILURE(ReadOnAndExit(*session));
  EXPECT_TRUE(PacketFilesLeft().empty());
}

// Esc on the packet list before any packet: nothing is unpacked, no work directory made, and
// every reading screen still asks for a packet.
TEST_F(ListsWayBackTest, EscOnThePacketListBeforeAnyPacketUnpacksNothing) {
  WriteTwoSectionPacket();
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  for (const MainMenuEntry entry : {MainMenuEntry::kPkts, MainMenuEntry::kHLines,
                                    MainMenuEntry::kSects, MainMenuEntry::kArticles}) {
    ASSERT_NO_FATAL_FAILURE(EscFromThePicker(*session, entry));
    EXPECT_FALSE(fs::exists(Work()));
  }
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

// Esc on the packet list after a packet was unpacked keeps that packet: its files stay and the
// reading screens read it.
TEST_F(ListsWayBackTest, EscOnThePacketListKeepsThePacketUnpackedBefore) {
  WriteTwoSectionPacket();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(Unpack(*session));
  const std::vector<std::string> unpacked = test::EntryNames(Work());
  ASSERT_EQ(unpacked, (std::vector<std::string>{"HEADLINE.USA", "NEWS.USA", "SPORTS.USA"}));
  ASSERT_NO_FATAL_FAILURE(EscFromThePicker(*session, MainMenuEntry::kPkts));
  EXPECT_EQ(test::EntryNames(Work()), unpacked);
  ASSERT_NO_FATAL_FAILURE(ReadOnAndExit(*session));
  EXPECT_TRUE(PacketFilesLeft().empty());
}

}  // namespace
}  // namespace newskit::e2e::hostile
