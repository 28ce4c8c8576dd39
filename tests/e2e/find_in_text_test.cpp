// The real newskit, finding in the text shown: the headline viewer and a long and a short article,
// the place found in reverse colours, n and N, the bell where find goes round, Not found on the top
// row, and Esc in the question.

#include <string>
#include <vector>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

// The headline file: its header block, the section NEWS, and the word "flood" twice below the
// headline viewer's 20 rows.
std::string Headlines() {
  std::string text = "THE DAILY PACKET\r\nHeadlines\r\nOne section\r\n----\r\nNEWS\r\n";
  for (int i = 1; i <= 30; ++i) {
    text += i == 24 ? " The river may flood tonight.\r\n"
            : i == 28 ? " A FLOOD warning stands.\r\n"
                      : " Headline " + std::to_string(i) + "\r\n";
  }
  return text;
}

// NEWS.USA: a short article, then a long one of 30 lines with "snow" in line 25.
std::string News() {
  std::string text = "NEWS\r\n====\r\n\r\nSHORT STORY:\r\n Rain, then snow by noon.\r\n\r\nLONG STORY:\r\n";
  for (int i = 1; i <= 30; ++i) {
    text += i == 25 ? " Line 25 tells of snow.\r\n" : " Line " + std::to_string(i) + " of the story.\r\n";
  }
  return text + "\r\n";
}

class FindInTextTest : public HostileRun {
 protected:
  void SetUp() override {
    HostileRun::SetUp();
    WritePacket({{"HEADLINE.USA", Headlines()}, {"NEWS.USA", News()}});
    ASSERT_NO_FATAL_FAILURE(StartRun());
  }

  // Types `/`, the text and Enter.
  void Find(std::string_view text) {
    Session()->Type("/");
    ASSERT_TRUE(Session()->WaitForTextOnRow(1, "Find:", kStepTimeout)) << Session()->ScreenDump();
    Session()->Type(text);
    Session()->Press(Key::kEnter);
    Session()->WaitForQuiet();
  }

  // Whether the cells of the text on the row stand in reverse colours: blue on white.
  bool Reversed(int row, int col, int length) const {
    for (int c = col; c < col + length; ++c) {
      const Cell cell = Session()->CellAt(row, c);
      if (cell.foreground != kAnsiBlue || cell.background != kAnsiWhite) return false;
    }
    return true;
  }
};

TEST_F(FindInTextTest, TheHeadlineViewerFindsGoesOnAndGoesRoundWithTheBell) {
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(*Session(), MainMenuEntry::kHLines, 2,
                                              "[ NEWSKIT: Scan Headlines ]"));
  PtySession& session = *Session();
  ASSERT_NO_FATAL_FAILURE(Find("flood"));
  // Line 29 of the file ("flood" in line 24 of the 30) was below the window: it shows now.
  const int row = session.FindText("The river may flood tonight.");
  ASSERT_NE(row, 0) << session.ScreenDump();
  const int col = session.FindColumn(row, "flood");
  EXPECT_TRUE(Reversed(row, col, 5)) << session.ScreenDump();
  EXPECT_FALSE(Reversed(row, col - 1, 1));
  EXPECT_EQ(session.RowText(1), std::string(80, ' ')) << "the question's row is put back";
  const int bells = session.Bells();

  session.Type("n");  // the capitals of the second
  session.WaitForQuiet();
  const int second = session.FindText("A FLOOD warning stands.");
  EXPECT_TRUE(Reversed(second, session.FindColumn(second, "FLOOD"), 5)) << session.ScreenDump();
  EXPECT_FALSE(Reversed(row, col, 5));
  EXPECT_EQ(session.Bells(), bells);

  session.Type("n");  // round to the first, with the bell
  session.WaitForQuiet();
  EXPECT_TRUE(Reversed(row, col, 5)) << session.ScreenDump();
  EXPECT_EQ(session.Bells(), bells + 1);
  // The terminal rings once for alerts close together: the next one stands apart.
  session.Pump(std::chrono::milliseconds(400));
  session.Type("N");  // back round to the second, with the bell
  session.WaitForQuiet();
  EXPECT_TRUE(Reversed(second, session.FindColumn(second, "FLOOD"), 5)) << session.ScreenDump();
  EXPECT_EQ(session.Bells(), bells + 2);

  session.Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(session));
}

TEST_F(FindInTextTest, NotFoundStaysOnTheTopRowUntilTheNextKeyAndEscAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(*Session(), MainMenuEntry::kHLines, 2,
                                              "[ NEWSKIT: Scan Headlines ]"));
  PtySession& session = *Session();
  const int bells = session.Bells();
  ASSERT_NO_FATAL_FAILURE(Find("hurricane"));
  EXPECT_TRUE(session.RowContains(1, "Not found: hurricane")) << session.ScreenDump();
  EXPECT_EQ(session.Bells(), bells + 1);
  session.Press(Key::kDown);
  session.WaitForQuiet();
  EXPECT_EQ(session.RowText(1), std::string(80, ' '));
  EXPECT_TRUE(session.RowContains(3, "Headlines")) << session.ScreenDump();  // Down moved the text

  session.Type("/");
  ASSERT_TRUE(session.WaitForTextOnRow(1, "Find:", kStepTimeout));
  session.Type("head");
  session.Press(Key::kEscape);
  session.WaitForQuiet();
  EXPECT_EQ(session.RowText(1), std::string(80, ' '));
  EXPECT_TRUE(session.RowContains(3, "Headlines")) << "nothing moved\n" << session.ScreenDump();
  session.Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(session));
}

TEST_F(FindInTextTest, TheArticleWindowFindsInAShortAndInALongArticle) {
  ASSERT_NO_FATAL_FAILURE(ToTheFirstArticle(*Session(), "NEWS", "Rain, then snow by noon."));
  PtySession& session = *Session();
  ASSERT_NO_FATAL_FAILURE(Find("SNOW"));
  EXPECT_TRUE(Reversed(4, session.FindColumn(4, "snow"), 4)) << session.ScreenDump();

  // Article, then the long one: its line 25 is brought up above the menu bar.
  session.Press(Key::kEnter);
  ASSERT_TRUE(Shown(session, 2, "[ NEWSKIT: Articles: NEWS ]"));
  session.Press(Key::kDown);
  session.Press(Key::kEnter);
  ASSERT_TRUE(Shown(session, 4, "Line 1 of the story."));
  ASSERT_NO_FATAL_FAILURE(Find("snow"));
  const int row = session.FindText("Line 25 tells of snow.");
  ASSERT_GT(row, 3) << session.ScreenDump();
  ASSERT_LT(row, 22) << "above the menu bar\n" << session.ScreenDump();
  EXPECT_TRUE(Reversed(row, session.FindColumn(row, "snow"), 4)) << session.ScreenDump();
  ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(session));
}

}  // namespace
}  // namespace newskit::e2e::hostile
