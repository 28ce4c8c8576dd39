// The notice that no packet was found keeps its words, and the key-help row under it says where
// the program looked and for what.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packets/packet_selection.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "ui/primitives.h"

namespace newskit::packets {
namespace {

namespace fs = std::filesystem;

// The notice as it stood while it waited, in a start directory without packets.
ui::ScreenBuffer NoticeIn(const fs::path& start) {
  fs::current_path(start);
  const dos::StartDirectory claimed = test::ClaimHere();
  shared::Settings settings;
  shared::RunState state;
  test::ScriptedConsole console;
  EXPECT_EQ(SelectPacket(console, settings, state, claimed), shared::ScreenId::kMainMenu);
  EXPECT_EQ(console.ScreensAtSleeps().size(), 1u);
  return console.ScreensAtSleeps().empty() ? ui::ScreenBuffer() : console.ScreenAtSleep(1);
}

// Row 23 without the blanks that centre it, and the column it starts in.
std::string KeyHelpRow(const ui::ScreenBuffer& screen) {
  std::string row = test::RowText(screen, 23);
  row.erase(0, row.find_first_not_of(' '));
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST(NoPacketNotice, NamesTheDirectorySearchedAndThePatternOnTheKeyHelpRow) {
  test::TempDir dir;
  const fs::path before = fs::current_path();
  const ui::ScreenBuffer notice = NoticeIn(dir.Path());
  fs::current_path(before);
  EXPECT_EQ(test::RowText(notice, 10, 18, 62), "I was unable to locate any Directory Entries,");
  const std::string line = "Searched " + dir.Path().string() + " for USAT*.ZIP";
  EXPECT_EQ(KeyHelpRow(notice), line);
  // Centred as the key help of a full screen is, in its colours.
  const int col = 40 - static_cast<int>(line.size()) / 2;
  EXPECT_EQ(test::RowText(notice, 23, col, col + static_cast<int>(line.size()) - 1), line);
  EXPECT_EQ(test::AttrAt(notice, 23, col), ui::MakeAttribute(ui::kBlue, ui::kCyan));
}

TEST(NoPacketNotice, ALongDirectoryLosesItsFrontAtASeparator) {
  test::TempDir dir;
  const fs::path deep = dir.Path() / "a-rather-long-directory-name" / "and-another-below-it" / "news";
  fs::create_directories(deep);
  const fs::path before = fs::current_path();
  const ui::ScreenBuffer notice = NoticeIn(deep);
  fs::current_path(before);
  ASSERT_GT(deep.string().size() + 23, 80u) << "the directory must be too long for the row";
  const std::string row = KeyHelpRow(notice);
  EXPECT_LE(row.size(), 80u);
  EXPECT_EQ(row, "Searched .../and-another-below-it/news for USAT*.ZIP");
  // One directory more would not fit.
  EXPECT_GT(std::string("Searched .../a-rather-long-directory-name/and-another-below-it/news for USAT*.ZIP").size(),
            80u);
}

}  // namespace
}  // namespace newskit::packets
