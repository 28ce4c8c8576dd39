// The real newskit in a pseudo-terminal: choosing a packet that cannot be unpacked names it in a
// notice, and the program goes on.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "harness/pty_session.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace newskit::e2e {
namespace {

using namespace std::chrono_literals;

PtySession::Options InDirectory(const test::TempDir& dir) {
  PtySession::Options options;
  options.argv = {NEWSKIT_BINARY};
  options.workingDirectory = dir.Path();
  return options;
}

// From the start through the main menu's Pkts to Enter on the first archive of the picker.
void ChooseTheOnlyPacket(PtySession& session, const std::string& archive) {
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForText("[ NEWSKIT: Main Menu ]", 10s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEnter);  // Pkts
  ASSERT_TRUE(session.WaitForTextOnRow(9, archive, 5s)) << session.ScreenDump();
  session.Press(Key::kEnter);
}

TEST(PacketsEndToEnd, ABrokenArchiveIsNamedInANoticeAndTheMenuReturns) {
  test::TempDir dir;
  dir.Write("USAT1223.ZIP", "this is no archive at all");
  PtySession session(InDirectory(dir));
  ASSERT_NO_FATAL_FAILURE(ChooseTheOnlyPacket(session, "USAT1223.ZIP"));
  ASSERT_TRUE(session.WaitForTextOnRow(10, "USAT1223.ZIP: the archive is not a ZIP archive", 5s))
      << session.ScreenDump();
  EXPECT_TRUE(session.RowContains(9, "[ Notice ]"));
  // The notice stays its six seconds, then the main menu is back.
  ASSERT_TRUE(session.WaitForText("[ NEWSKIT: Main Menu ]", 10s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kLeft);
  session.Press(Key::kEnter);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
  std::vector<std::string> workFiles;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "USAT$$$")) {
    workFiles.push_back(entry.path().filename().string());
  }
  EXPECT_TRUE(workFiles.empty());
}

TEST(PacketsEndToEnd, ASignalEmptiesTheWorkDirectoryAsExitDoes) {
  test::TempDir dir;
  test::WriteZip(dir.Path() / "USAT1222.ZIP",
                 {{"HEADLINE.USA", "h\r\n"}, {"NEWS.USA", "n\r\n"}, {"STITLES.OLR", "NEWS\r\n"}});
  PtySession session(InDirectory(dir));
  ASSERT_NO_FATAL_FAILURE(ChooseTheOnlyPacket(session, "USAT1222.ZIP"));
  ASSERT_TRUE(session.WaitForText("[ NEWSKIT: Main Menu ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  ASSERT_TRUE(dir.Exists("USAT$$$/NEWS.USA"));
  session.Signal(SIGTERM);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->ShellStatus(), 143);
  EXPECT_TRUE(dir.Exists("USAT$$$"));
  EXPECT_FALSE(dir.Exists("USAT$$$/NEWS.USA"));
  EXPECT_FALSE(dir.Exists("USAT$$$/HEADLINE.USA"));
  EXPECT_FALSE(dir.Exists("USAT$$$/STITLES.OLR"));
}

}  // namespace
}  // namespace newskit::e2e
