// The notice of a save that cannot be written, word for word on its one line: a home directory
// that is not there names the host path looked for and where to set another.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dos/host_path.h"
#include "news/article_output.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "ui/notice.h"

namespace newskit::news {
namespace {

namespace fs = std::filesystem;

// The notice's line as the save left it: row 10 inside the window, without the blanks that
// centre it.
std::string NoticeLine(const std::string& homeDirectory, test::TempDir& dir) {
  shared::Settings settings;
  settings.homeDirectory = homeDirectory;
  shared::RunState state;
  state.startDosPath = dir.DosPath();
  const dos::StartDirectory start = test::ClaimIn(dir.Path());
  test::ScriptedConsole console;
  SaveArticle(console, settings, state, start, {"  a line"});
  if (console.ScreensAtSleeps().size() != 1) return "(no notice)";
  std::string line = test::RowText(console.ScreenAtSleep(1), 10, 16, 64);
  line.erase(0, line.find_first_not_of(' '));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Whether the host's root has an entry of this name in any letter case, as resolution finds it.
bool RootHas(const std::string& name) { return dos::ResolveExisting("C:\\" + name).has_value(); }

struct NoticeCase {
  const char* name;
  std::string home;      // the home directory's DOS path
  std::string expected;  // the notice's line
};

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class MissingHomeDirectory : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(MissingHomeDirectory, IsNamedByItsHostPathWithTheRemedy) {
  const NoticeCase& c = GetParam();
  const std::string top = c.home.substr(3, c.home.find('\\', 3) - 3);
  if (c.home.starts_with("C:\\") && RootHas(top)) GTEST_SKIP() << "this host has /" << top;
  test::TempDir dir;
  const std::string line = NoticeLine(c.home, dir);
  EXPECT_EQ(line, c.expected);
  EXPECT_LE(line.size(), std::size_t{ui::kNoticeWidth});
}

INSTANTIATE_TEST_SUITE_P(
    Homes, MissingHomeDirectory,
    ::testing::Values(
        // The words in full where they fit beside the path...
        NoticeCase{"ShortHostPath", "C:\\Q7", "/Q7/NKITSAVE.TXT: no such directory (Cfg, Paths)"},
        // ...else the shorter ones, the path whole.
        NoticeCase{"DefaultLikeHostPath", "C:\\NKDIR9", "/NKDIR9/NKITSAVE.TXT: no directory (Cfg, Paths)"},
        // A path too long for the line loses its front, at a separator.
        NoticeCase{"TwoLevels", "C:\\NKDIR9\\NEWS", ".../NEWS/NKITSAVE.TXT: no directory (Cfg, Paths)"},
        // A drive other than C: has no host path; its DOS path says where it looked.
        NoticeCase{"OnDriveD", "D:\\NEWS", "D:\\NEWS\\NKITSAVE.TXT: no directory (Cfg, Paths)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveNotice, ALongHostPathIsCutFromItsFrontKeepingTheFileNameAndTheRemedy) {
  test::TempDir dir;
  const std::string line = NoticeLine(dir.DosPath() + "\\MISSING\\NEWS", dir);
  EXPECT_EQ(line, ".../NEWS/NKITSAVE.TXT: no directory (Cfg, Paths)");
  // No part of a directory's name is shown: a name cut would read as another name.
  EXPECT_EQ(NoticeLine(dir.DosPath() + "\\" + std::string(40, 'X'), dir),
            ".../NKITSAVE.TXT: no directory (Cfg, Paths)");
}

TEST(SaveNotice, OtherFailuresKeepTheirOwnReason) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "HOME" / "NKITSAVE.TXT");
  EXPECT_EQ(NoticeLine(dir.DosPath() + "\\HOME", dir), "...\\HOME\\NKITSAVE.TXT: Is a directory");
}

}  // namespace
}  // namespace newskit::news
