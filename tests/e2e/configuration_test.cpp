// The real newskit on a copy of the demo directory: the headlines and a section read, then a new
// box type chosen and saved in the configuration menu; the next start draws in it.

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

class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { test::CopyDemoDocumentsAndPackets(NEWSKIT_DEMO_DIR, dir.Path()); }

  PtySession::Options Options() const {
    PtySession::Options options;
    options.argv = {NEWSKIT_BINARY};
    options.workingDirectory = dir.Path();
    return options;
  }

  static void WaitForRow(PtySession& session, int row, const char* text) {
    ASSERT_TRUE(session.WaitForTextOnRow(row, text, 5s)) << text << "\n" << session.ScreenDump();
    session.WaitForQuiet();
  }

  // Past the operator's documents; the introduction's window is left to `look` before its Esc.
  template <typename Look>
  static void ToTheMainMenu(PtySession& session, Look look) {
    ASSERT_TRUE(session.Started()) << session.StartError();
    ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Introduction ]", 10s)) << session.ScreenDump();
    session.WaitForQuiet();
    look();
    session.Press(Key::kEscape);
    for (const char* title : {"[ NEWSKIT: NBULL1.DOC ]", "[ NEWSKIT: NBULL2.DOC ]"}) {
      ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 2, title));
      session.Press(Key::kEscape);
    }
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[ NEWSKIT: Main Menu ]"));
  }

  // Exit from the main menu, through the final comments.
  static void ExitFromTheMainMenu(PtySession& session) {
    session.Press(Key::kLeft);
    session.Press(Key::kEnter);
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 2, "[ NEWSKIT: Final Comments ]"));
    session.Press(Key::kEscape);
    const auto status = session.WaitForExit(5s);
    ASSERT_TRUE(status.has_value()) << session.ScreenDump();
    EXPECT_EQ(status->ShellStatus(), 0);
  }

  // The frame characters at a window's four corners, as UTF-8.
  static std::string Corners(const PtySession& session, int top, int left, int bottom, int right) {
    return session.RowText(top, left, left) + session.RowText(top, right, right) +
           session.RowText(bottom, left, left) + session.RowText(bottom, right, right);
  }

  test::TempDir dir;
};

TEST_F(ConfigurationTest, ABoxTypeSavedAfterReadingIsTheStyleOfTheNextStart) {
  {
    PtySession session(Options());
    // The first start: the default box type 7, single across and double down.
    ASSERT_NO_FATAL_FAILURE(ToTheMainMenu(session, [&] {
      EXPECT_EQ(session.RowText(2, 4, 4) + session.RowText(2, 78, 78), "╓╖") << session.ScreenDump();
    }));

    session.Press(Key::kRight);
    session.Press(Key::kEnter);  // HLines: no packet yet, so the picker comes first
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 9, "USAT1222.ZIP"));
    session.Press(Key::kEnter);
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 2, "[ NEWSKIT: Scan Headlines ]"));
    EXPECT_EQ(session.FindColumn(3, "THE DAILY PACKET FROM THE LAKEVIEW NEWS EXCHANGE"), 5)
        << session.ScreenDump();
    EXPECT_TRUE(fs::exists(dir.Path() / "USAT$$$" / "SPORTS.USA"));
    session.Press(Key::kEscape);
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[ NEWSKIT: Main Menu ]"));

    session.Press(Key::kRight, 2);
    session.Press(Key::kEnter);  // Sects: the packet is unpacked, the section menu comes at once
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 22, "Select: "));
    EXPECT_EQ(session.FindColumn(7, "[13] Sports"), 42) << session.ScreenDump();
    session.Type("13");
    session.Press(Key::kEnter);
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 2, "[ NEWSKIT: Sports ]"));
    EXPECT_EQ(session.FindColumn(3, "SPORTS"), 5) << session.ScreenDump();
    EXPECT_EQ(session.FindColumn(5, "Thursday, December 22"), 5) << session.ScreenDump();
    session.Press(Key::kEscape);  // back to the section menu
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[1 ] Today's Headlines"));
    session.Type("Q");
    session.Press(Key::kEnter);
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[ NEWSKIT: Main Menu ]"));

    session.Press(Key::kRight, 4);
    session.Press(Key::kEnter);  // Cfg
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[ NEWSKIT: Config Menu ]"));
    // The section menu left its frame colours: cyan on blue.
    EXPECT_EQ(session.Foreground(3, 8), kAnsiCyan) << session.ScreenDump();
    EXPECT_EQ(session.Background(3, 8), kAnsiBlue);
    session.Press(Key::kEnter);  // Boxes
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 5, "[ Select Box Type ]"));
    EXPECT_EQ(session.FindColumn(15, "Single horz/single vert sides (shadow)"), 18)
        << session.ScreenDump();
    session.Press(Key::kDown, 8);
    session.Press(Key::kEnter);  // the last entry: box type 8
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[ NEWSKIT: Config Menu ]"));
    EXPECT_EQ(Corners(session, 3, 8, 5, 62), "┌┐└┘") << session.ScreenDump();
    EXPECT_EQ(session.Foreground(3, 8), kAnsiWhite);  // Boxes set the default colours again
    session.Press(Key::kRight, 4);
    session.Press(Key::kEnter);  // Save
    ASSERT_NO_FATAL_FAILURE(WaitForRow(session, 3, "[ NEWSKIT: Main Menu ]"));
    ASSERT_NO_FATAL_FAILURE(ExitFromTheMainMenu(session));
  }

  // The record: the six integers, both directories the start directory, the banner.
  const std::string record = dir.Read("NKIT.CFG");
  ASSERT_EQ(record.size(), 204u);
  EXPECT_EQ(record.substr(0, 12), std::string("\x07\0\x07\0\x01\0\x08\0\x08\0\x06\0", 12));
  std::string directory = dir.DosPath();
  directory.resize(64, ' ');
  EXPECT_EQ(record.substr(12, 64), directory);
  EXPECT_EQ(record.substr(76, 64), directory);
  EXPECT_EQ(record.substr(140, 24), "NEWSKIT - Release 1.15  ");
  EXPECT_EQ(record.substr(174), std::string(30, ' '));

  PtySession session(Options());
  // Box type 8: single lines, the shadow left of the window and under it.
  ASSERT_NO_FATAL_FAILURE(ToTheMainMenu(session, [&] {
    EXPECT_EQ(session.RowText(2, 4, 4) + session.RowText(2, 78, 78), "┌┐") << session.ScreenDump();
    EXPECT_EQ(session.Background(3, 3), kAnsiBlack);
  }));
  EXPECT_EQ(Corners(session, 3, 8, 5, 63), "┌┐└┘") << session.ScreenDump();
  EXPECT_EQ(session.Background(4, 7), kAnsiBlack);
  EXPECT_EQ(session.Background(6, 20), kAnsiBlack);
  EXPECT_EQ(session.Background(4, 64), kAnsiCyan);
  ASSERT_NO_FATAL_FAILURE(ExitFromTheMainMenu(session));
}

}  // namespace
}  // namespace newskit::e2e
