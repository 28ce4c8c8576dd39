// Find in the packet: the question from the section list, the list of places found in the order
// of the section table and then of the file, an article opened at its place and left by Esc and
// Section for the list again, a place outside every article in the text viewer, and a text the
// packet does not hold.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "news/reading_screens.h"
#include "support/key_sequence.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"

namespace newskit::news {
namespace {

using shared::ScreenId;
using test::Keys;
using test::RowText;
using test::ScriptedConsole;

class FoundScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Enter();
    dir.Write("HEADLINE.USA", "USA TODAY\r\nPACKET\r\n\r\n\r\nNEWS\r\nSPORTS\r\n Storm ahead\r\n");
    // NEWS comes before SPORTS in the section table; SPORTS has the storm in a title.
    dir.Write("SPORTS.USA", "SPORTS\r\n\r\nSTORM DELAYS THE GAME:\r\n Play resumes Sunday.\r\n");
    dir.Write("NEWS.USA",
              "NEWS BANNER\r\n\r\nCALM DAY:\r\n Nothing stirs.\r\n\r\nWINTER WARNING:\r\n"
              " A storm is on its way.\r\n Another STORM follows.\r\n");
    reading.sectionTitleList = {"NEWS", "SPORTS"};
    settings.noticeSeconds = 3;
  }

  ScreenId Ask(ScriptedConsole& console, ScreenId from) {
    reading.found.askedFrom = from;
    return AskFindInPacket(console, settings, reading);
  }

  test::TempDir dir;
  shared::Settings settings;
  shared::RunState state;
  ReadingState reading;
  dos::StartDirectory start;
};

TEST_F(FoundScreensTest, ThePlacesFoundComeInTheSectionTablesOrderThenTheFiles) {
  ScriptedConsole console(Keys().Type("storm").Enter().Esc());
  ASSERT_EQ(Ask(console, ScreenId::kSectionList), ScreenId::kFoundList);
  ASSERT_EQ(reading.found.hits.size(), 3u);
  // headline.usa (section 1): a line outside every article; NEWS.USA (10): one entry for the
  // article, at its first place; SPORTS.USA (13): a title.
  EXPECT_EQ(reading.found.hits[0].kind, HitKind::kLine);
  EXPECT_EQ(reading.found.hits[0].fileName, "HEADLINE.USA");
  EXPECT_EQ(reading.found.hits[1].title, "WINTER WARNING:");
  EXPECT_EQ(reading.found.hits[1].line, 6u);
  EXPECT_TRUE(reading.found.hits[2].InTitle());

  EXPECT_EQ(FoundList(console, settings, reading), ScreenId::kSectionList);  // Esc: back
  const ui::ScreenBuffer& list = console.ScreenAtKey(7);
  EXPECT_EQ(test::FindOnRow(list, 2, "[ NEWSKIT: Found: storm ]"), 5);
  EXPECT_EQ(RowText(list, 3, 4, 25), "Headlines  Storm ahead");
  EXPECT_EQ(RowText(list, 4, 4, 48), "News  WINTER WARNING:  A storm is on its way.");
  EXPECT_EQ(RowText(list, 5, 4, 33), "Sports  STORM DELAYS THE GAME:");
}

TEST_F(FoundScreensTest, AnArticleOpensAtItsPlaceAndEscAndSectionComeBackToTheList) {
  ScriptedConsole console(Keys().Type("storm").Enter());
  ASSERT_EQ(Ask(console, ScreenId::kArticleList), ScreenId::kFoundList);
  console.PushKeys(Keys().Down().Enter());  // the NEWS article
  ASSERT_EQ(FoundList(console, settings, reading), ScreenId::kArticleWindow);
  EXPECT_EQ(reading.currentFileName, "NEWS.USA");
  EXPECT_EQ(reading.currentSection, 1);
  EXPECT_EQ(reading.articleText, (std::vector<std::string>{" A storm is on its way.", " Another STORM follows."}));
  console.PushKeys(Keys().Type("n").Esc());
  EXPECT_EQ(ArticleWindow(console, settings, state, reading, start), ScreenId::kFoundList);
  // The first place is shown reversed at once; n goes on to the second, in capitals.
  const std::uint8_t reversed = ui::MakeAttribute(ui::kBlue, ui::kWhite);
  const ui::ScreenBuffer& opened = console.ScreenAtKey(console.KeysRead() - 1);
  EXPECT_EQ(RowText(opened, 4, 8, 12), "storm");
  EXPECT_EQ(test::AttrAt(opened, 4, 8), reversed);
  const ui::ScreenBuffer& next = console.ScreenAtKey(console.KeysRead());
  EXPECT_EQ(test::AttrAt(next, 4, 8), ui::MakeAttribute(ui::kWhite, ui::kBlue));
  EXPECT_EQ(test::AttrAt(next, 5, 14), reversed);

  // Again, and out through Section: the list once more; Article leads to the section's list.
  console.PushKeys(Keys().Down().Enter());
  ASSERT_EQ(FoundList(console, settings, reading), ScreenId::kArticleWindow);
  console.PushKeys(Keys().Right().Enter());
  EXPECT_EQ(ArticleWindow(console, settings, state, reading, start), ScreenId::kFoundList);
  console.PushKeys(Keys().Down().Enter());
  ASSERT_EQ(FoundList(console, settings, reading), ScreenId::kArticleWindow);
  console.PushKeys(Keys().Enter());
  EXPECT_EQ(ArticleWindow(console, settings, state, reading, start), ScreenId::kArticleList);
  // Esc in a window opened from the article list is refused, as the design has it.
  console.PushKeys(Keys().Enter());
  ASSERT_EQ(ArticleList(console, settings, reading), ScreenId::kArticleWindow);
  console.PushKeys(Keys().Esc().Enter());
  EXPECT_EQ(ArticleWindow(console, settings, state, reading, start), ScreenId::kArticleList);
  EXPECT_EQ(console.AlertCount(), 1);
}

TEST_F(FoundScreensTest, APlaceOutsideEveryArticleOpensItsFileInTheViewerAtTheLine) {
  ScriptedConsole console(Keys().Type("storm").Enter().Enter().Esc().Esc());
  ASSERT_EQ(Ask(console, ScreenId::kSectionList), ScreenId::kFoundList);
  EXPECT_EQ(FoundList(console, settings, reading), ScreenId::kSectionList);
  const ui::ScreenBuffer& viewer = console.ScreenAtKey(8);  // Esc in the viewer
  EXPECT_NE(test::FindRow(viewer, "[ NEWSKIT: Headlines ]"), 0) << test::ScreenDump(viewer);
  const int row = test::FindRow(viewer, " Storm ahead");
  ASSERT_NE(row, 0);
  EXPECT_EQ(test::AttrAt(viewer, row, test::FindOnRow(viewer, row, "Storm")),
            ui::MakeAttribute(ui::kBlue, ui::kBrightWhite & 7));
}

TEST_F(FoundScreensTest, ATextThePacketDoesNotHoldIsToldAndTheListComesBack) {
  ScriptedConsole console(Keys().Type("hurricane").Enter());
  EXPECT_EQ(Ask(console, ScreenId::kArticleList), ScreenId::kArticleList);
  ASSERT_EQ(console.ScreensAtSleeps().size(), 1u);
  EXPECT_EQ(test::FindOnRow(console.ScreenAtSleep(1), 10, "Not found: hurricane"), 0 + 30);
  EXPECT_NEAR(console.SecondsSlept(), 3.0, 0.1);
  // Esc in the question: straight back, nothing asked.
  ScriptedConsole leaving(Keys().Type("sto").Esc());
  EXPECT_EQ(Ask(leaving, ScreenId::kSectionList), ScreenId::kSectionList);
  EXPECT_TRUE(leaving.ScreensAtSleeps().empty());
}

// Every packet of a directory: the list fills as the search brings places, newest packet first
// with its date, a packet that cannot be read named in its place, and a place chosen handed to
// the shell to unpack its packet first.
TEST(FoundEverywhere, TheListShowsEveryPacketsPlacesNewestFirstAndAsksForTheUnpacking) {
  test::TempDir top;
  top.Enter();
  test::WriteZip(top.Path() / "USAT1221.ZIP", {{"NEWS.USA", "NEWS\r\n\r\nOLD STORY:\r\n A ferry sails.\r\n"}});
  top.Write("USAT1222.ZIP", "not an archive");
  // The older archive is older by its time, whatever the order they were written in.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(top.Path() / "USAT1221.ZIP", old);
  const dos::StartDirectory start = test::ClaimHere();
  shared::Settings settings;
  ReadingState reading;
  ScriptedConsole console(Keys().Type("ferry").Enter().Down().Enter());
  ASSERT_EQ(AskFindEverywhere(console, settings, reading, start), ScreenId::kFoundList);
  EXPECT_EQ(FoundList(console, settings, reading), ScreenId::kOpenFound);
  ASSERT_EQ(reading.found.hits.size(), 2u);
  EXPECT_EQ(reading.found.hits[0].kind, HitKind::kRefused);
  EXPECT_EQ(reading.found.hits[0].archive, "USAT1222.ZIP");
  EXPECT_EQ(reading.found.hits[1].title, "OLD STORY:");
  EXPECT_EQ(reading.found.chosen, 2);
  const ui::ScreenBuffer& list = console.ScreenAtKey(8);
  EXPECT_NE(test::FindOnRow(list, 3, "USAT1222.ZIP refused: the archive is not a ZIP archive"), 0)
      << test::ScreenDump(list);
  EXPECT_NE(test::FindOnRow(list, 4, "News  OLD STORY:  A ferry sails."), 0);
  EXPECT_NE(test::FindOnRow(list, 24, "Searched 2 of 2 packets, 2 found"), 0);
  EXPECT_TRUE(reading.found.progress.done);
}

}  // namespace
}  // namespace newskit::news
