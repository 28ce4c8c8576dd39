// The real newskit on a copy of the demo directory, down the article path as a reader goes it:
// Articles, the packet picked and unpacked, a section, an article, File, then Menu and Exit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/pty_session.h"
#include "support/demo_copy.h"
#include "support/temp_dir.h"

namespace newskit::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts its session in a private copy of the demo files. SetUp fills the directory
// before the test body creates the session, and the local session is destroyed before the
// directory member is.
class DemoReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy is needed because the run writes NKITSAVE.TXT and USAT$$$ into its working directory.
    test::CopyDemoDocumentsAndPackets(NEWSKIT_DEMO_DIR, dir.Path());
  }

  // From the start past the operator's documents to the main menu.
  void ToTheMainMenu(PtySession& session) {
    ASSERT_TRUE(session.Started()) << session.StartError();
    // The titles are awaited in this fixed order, and each Escape waits for quiet output so that
    // it reaches the document just painted.
    for (const char* title : {"[ NEWSKIT: Introduction ]", "[ NEWSKIT: NBULL1.DOC ]", "[ NEWSKIT: NBULL2.DOC ]"}) {
      ASSERT_TRUE(session.WaitForTextOnRow(2, title, 10s)) << session.ScreenDump();
      session.WaitForQuiet();
      session.Press(Key::kEscape);
    }
    ASSERT_TRUE(session.WaitForTextOnRow(3, "[ NEWSKIT: Main Menu ]", 5s)) << session.ScreenDump();
    session.WaitForQuiet();
  }

  test::TempDir dir;
};

TEST_F(DemoReadingTest, AnArticleIsReadAndFiledAndTheWorkDirectoryIsEmptiedAtExit) {
  PtySession::Options options;
  options.argv = {NEWSKIT_BINARY};
  options.workingDirectory = dir.Path();
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(ToTheMainMenu(session));

  // The highlight starts on the first entry, Pkts, so three steps right reach Articles.
  session.Press(Key::kRight, 3);
  session.Press(Key::kEnter);  // Articles: no packet yet, so the picker comes first
  ASSERT_TRUE(session.WaitForTextOnRow(9, "USAT1222.ZIP", 5s)) << session.ScreenDump();
  session.Press(Key::kEnter);
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Sections ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  // FindColumn counts from 1 and gives 0 when the text is absent, so an exact column also proves
  // the text is on that row.
  EXPECT_EQ(session.FindColumn(3, "NEWS"), 16) << session.ScreenDump();
  EXPECT_EQ(session.FindColumn(4, "INTERNATIONAL NEWS"), 16) << session.ScreenDump();

  session.Press(Key::kEnter);  // NEWS
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Articles: NEWS ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  EXPECT_EQ(session.FindColumn(3, "WINTER STORM:"), 16) << session.ScreenDump();

  session.Press(Key::kEnter);  // the first article
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[NEWSKIT: WINTER STORM:   ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  // Text starts in column 5, and the article's lines open with a blank, which puts the "A" in
  // column 6.
  EXPECT_EQ(session.FindColumn(4, "A slow winter storm crept across"), 6) << session.ScreenDump();
  EXPECT_NE(session.FindColumn(23, "Article"), 0) << session.ScreenDump();

  session.Press(Key::kRight, 3);
  session.Press(Key::kEnter);  // File, then the article list again
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Articles: NEWS ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEnter);
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[NEWSKIT: WINTER STORM:   ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  // The reopened article's bar starts at its first entry again, so two steps reach Menu where
  // three reached File.
  session.Press(Key::kRight, 2);
  session.Press(Key::kEnter);  // Menu
  ASSERT_TRUE(session.WaitForTextOnRow(3, "[ NEWSKIT: Main Menu ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();

  session.Press(Key::kLeft);
  session.Press(Key::kEnter);  // Exit, through the final comments
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Final Comments ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEscape);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);

  // The whole file is compared, so filing twice would fail here. The bytes AB and F8 are the code
  // page 437 half sign and degree sign, saved unconverted. The literal is split after \xF8 because
  // the hex escape would otherwise take in the F.
  EXPECT_EQ(dir.Read("NKITSAVE.TXT"),
            " A slow winter storm crept across the northern lake counties overnight,\r\n"
            " leaving 4\xAB inches of snow in Harlow Bend and closing two schools.\r\n"
            " Forecasters at the county weather office expect another 3 inches by\r\n"
            " Friday morning, with temperatures near 18\xF8" "F.\r\n"
            "\r\n\r\n");
  // The iterator throws if USAT$$$ is gone, so the directory itself must outlast the exit; only
  // files with the packet's two extensions must have left it.
  for (const auto& entry : fs::directory_iterator(dir.Path() / "USAT$$$")) {
    const std::string extension = entry.path().extension().string();
    EXPECT_TRUE(extension != ".USA" && extension != ".OLR") << entry.path();
  }
}

}  // namespace
}  // namespace newskit::e2e
