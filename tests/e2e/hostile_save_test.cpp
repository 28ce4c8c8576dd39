// The real newskit filing an article where no save file can be written: a home directory that
// is missing, on drive D:, without write permission, or whose NKITSAVE.TXT is a directory. File
// shows a notice with the path and the reason, the article list comes back, and nothing changes.

#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

const char* const kHeadline = "THE DAILY PACKET\r\nA hostile edition\r\nOne section\r\n----\r\nNEWS\r\n";
const char* const kNews = "NEWS\r\n====\r\n\r\nSTORM WARNING:\r\n A storm is on its way.\r\n\r\n";

struct SaveCase {
  const char* name;
  // Makes what the home directory needs below the top directory and gives its DOS path.
  std::function<std::string(const fs::path& top)> home;
  const char* reason;
  bool needsOrdinaryUser;
  // The host path the notice names instead of the DOS path, for a home directory that does not
  // resolve (empty: the DOS path).
  std::function<std::string(const fs::path& top)> hostPathTold = nullptr;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

// "path: reason" in the notice's 49 columns: a path too long for them loses its front, at a
// separator, so the end stays readable and no name is shown cut.
std::string NoticeText(const std::string& path, const std::string& reason) {
  const std::string text = path + ": " + reason;
  if (text.size() <= 49) return text;
  std::string end = text.substr(text.size() - 46);
  return "..." + end.substr(end.find_first_of("/\\"));
}

class HostileSaveTest : public HostileRun, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(HostileSaveTest, FileTellsThePathAndTheReasonAndChangesNothing) {
  const SaveCase& c = GetParam();
  if (c.needsOrdinaryUser && ::geteuid() == 0) GTEST_SKIP() << "root may write every directory";
  const std::string home = c.home(Top());
  WriteSettings(home);
  WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  const Listing before = Snapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstArticle(*session, "NEWS", "A storm is on its way."));

  session->Press(Key::kRight, 3);
  session->Press(Key::kEnter);  // File
  const std::string notice =
      NoticeText(c.hostPathTold ? c.hostPathTold(Top()) : home + "\\NKITSAVE.TXT", c.reason);
  ASSERT_TRUE(session->WaitForTextOnRow(10, notice, kStepTimeout))
      << "expected \"" << notice << "\"\n" << session->ScreenDump();
  EXPECT_TRUE(session->RowContains(9, "[ Notice ]")) << session->ScreenDump();
  EXPECT_EQ(Snapshot(), before);

  // The article list again, and the article once more; then out through Menu and Exit.
  ASSERT_NO_FATAL_FAILURE(
      OpenFirstArticle(*session, "[ NEWSKIT: Articles: NEWS ]", "A storm is on its way."));
  ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    HomeDirectories, HostileSaveTest,
    ::testing::Values(
        // A home directory that is not there: the host path looked for, and where to set another.
        SaveCase{"Missing", [](const fs::path& top) { return DosPathOf(top / "missing"); },
                 "no directory (Cfg, Paths)", false,
                 [](const fs::path& top) { return (top / "missing" / "NKITSAVE.TXT").string(); }},
        SaveCase{"OnDriveD", [](const fs::path&) { return std::string("D:\\NEWS"); },
                 "no directory (Cfg, Paths)", false},
        SaveCase{"WhoseSaveFileIsADirectory",
                 [](const fs::path& top) {
                   fs::create_directories(top / "home" / "NKITSAVE.TXT");
                   std::ofstream(top / "home" / "NKITSAVE.TXT" / "KEEP.TXT") << "kept\r\n";
                   return DosPathOf(top / "home");
                 },
                 "Is a directory", false},
        SaveCase{"WithoutWritePermission",
                 [](const fs::path& top) {
                   fs::create_directory(top / "readonly");
                   fs::permissions(top / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
                   return DosPathOf(top / "readonly");
                 },
                 "Permission denied", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace newskit::e2e::hostile
