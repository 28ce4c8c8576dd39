/*
 * Plays whole runs of the reader, and single document windows, against a console fed with a fixed
 * list of keys, then compares the screens it kept with expected text. A test first writes its
 * documents into a temporary directory it has entered, because the code under test opens them by
 * bare name. The key list then has to match the windows that open: Esc closes a document, and Left
 * with Enter leaves from the main menu. The number of kept screens, or of keys left over, shows
 * whether a window too many or too few appeared.
 */
#include "shell/documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/newskit.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "ui/console/keys.h"
#include "base/program_end.h"
#include "ui/primitives.h"

namespace newskit::shell {
namespace {

using test::RowText;
using test::ScriptedConsole;
using test::TempDir;
using ui::keys::kEnd;
using ui::keys::kEnter;
using ui::keys::kEsc;
using ui::keys::kLeft;

constexpr Date kToday{2026, 12, 22};

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

// The title on the top border of the viewer at row 2, from column 7.
std::string TitleOn(const ui::ScreenBuffer& screen, std::size_t length) {
  // Both columns are inclusive, hence 6 + length: a title of 25 characters is read from column 7
  // to column 31.
  return RowText(screen, 2, 7, 6 + static_cast<int>(length));
}

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Enter(); }
  TempDir dir;
};

TEST_F(DocumentsTest, WithoutDocumentsTheCreditsLeadStraightToTheMenuAndExitShowsNoWindow) {
  ScriptedConsole console({kLeft, kEnter});
  RunNewskit(console, kToday, test::ClaimHere());
  // One screen is kept for each key read, so two screens mean that no document window asked for a
  // key before the menu or after the exit.
  ASSERT_EQ(console.ScreensAtKeys().size(), 2u);
  EXPECT_EQ(RowText(console.ScreenAtKey(1), 3, 10, 31), "[ NEWSKIT: Main Menu ]");
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(DocumentsTest, IntroductionThenBulletinsUntilTheFirstMissingOne) {
  dir.Write("NINTRO.DOC", Lines(30));
  dir.Write("NBULL1.DOC", Lines(5, "bulletin one "));
  dir.Write("NBULL3.DOC", Lines(5, "bulletin three "));
  // The first Esc closes the introduction and the second bulletin 1; the other two keys leave from
  // the menu. A window for bulletin 3 would shift the later screens by one.
  ScriptedConsole console({kEsc, kEsc, kLeft, kEnter});
  RunNewskit(console, kToday, test::ClaimHere());
  const auto& screens = console.ScreensAtKeys();
  ASSERT_EQ(screens.size(), 4u);
  const std::string intro = "[ NEWSKIT: Introduction ]";
  EXPECT_EQ(TitleOn(screens[0], intro.size()), intro);
  EXPECT_EQ(RowText(screens[0], 3, 5, 10), "line 1");
  // Bytes 0x18 and 0x19 are the up and down arrows of the console's code page, not control codes.
  EXPECT_EQ(RowText(screens[0], 23, 12, 68),
            "Use the \x18\x19 Pg-\x18 Pg-\x19 Home/End to scroll. ESC to continue.");
  const std::string bulletin = "[ NEWSKIT: NBULL1.DOC ]";
  EXPECT_EQ(TitleOn(screens[1], bulletin.size()), bulletin);
  // Fifteen columns for fourteen characters: the blank at the end shows that the CR of the line
  // ending is not drawn.
  EXPECT_EQ(RowText(screens[1], 3, 5, 19), "bulletin one 1 ");
  // The main menu follows bulletin 1: bulletin 3 is never looked for.
  EXPECT_EQ(RowText(screens[2], 3, 10, 31), "[ NEWSKIT: Main Menu ]");
}

TEST_F(DocumentsTest, TenBulletinsAtMost) {
  // One file more than the limit, with no gap in the numbers, so that only the limit can stop the
  // sequence.
  for (int n = 1; n <= 11; ++n) dir.Write("NBULL" + std::to_string(n) + ".DOC", Lines(3));
  std::vector<std::string> keys(10, kEsc);
  keys.push_back(kLeft);
  keys.push_back(kEnter);
  ScriptedConsole console(keys);
  RunNewskit(console, kToday, test::ClaimHere());
  const auto& screens = console.ScreensAtKeys();
  // Ten Esc, Left and Enter make twelve screens. Index 9 is thus the tenth bulletin and index 10
  // the menu, where an eleventh bulletin would otherwise stand.
  ASSERT_EQ(screens.size(), 12u);
  const std::string tenth = "[ NEWSKIT: NBULL10.DOC ]";
  EXPECT_EQ(TitleOn(screens[9], tenth.size()), tenth);
  EXPECT_EQ(RowText(screens[10], 3, 10, 31), "[ NEWSKIT: Main Menu ]");
}

// The file gets this many numbered lines; lastLine is what the bottom row must show after End,
// either the last line itself or the row of asterisks that marks a cut. It must not be longer than
// the view is wide, since the test pads it by an unsigned subtraction.
struct CutCase {
  std::string name;
  int lines;
  DocumentView view;
  std::string lastLine;
};

class DocumentLineLimits : public ::testing::TestWithParam<CutCase> {};

TEST_P(DocumentLineLimits, ShowTheDocumentWholeOrCutWithARowOfAsterisks) {
  const auto& c = GetParam();
  TempDir dir;
  dir.Enter();
  dir.Write(c.name, Lines(c.lines));
  ScriptedConsole console({kEnd, kEsc});
  news::ReadingState reading;
  ASSERT_TRUE(ShowDocument(console, shared::Settings{}, reading, c.name, c.view, "[ T ]"));
  EXPECT_EQ(reading.currentFileName, c.name);
  // ScreenAtKey counts from 1, unlike the vector of ScreensAtKeys: 2 is the screen when Esc is
  // read, after End has taken effect.
  const ui::ScreenBuffer& atEnd = console.ScreenAtKey(2);
  // The text starts on row 3, under the border on row 2, so the last visible row is 2 +
  // visibleRows.
  const int lastRow = 2 + c.view.visibleRows;
  EXPECT_EQ(RowText(atEnd, lastRow, 5, 4 + c.view.width),
            c.lastLine + std::string(static_cast<std::size_t>(c.view.width) - c.lastLine.size(), ' '));
  const std::string before = "line " + std::to_string(std::min(c.lines, c.view.lineLimit) - 1) + " ";
  EXPECT_EQ(RowText(atEnd, lastRow - 1, 5, 4 + static_cast<int>(before.size())), before);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DocumentLineLimits,
    ::testing::Values(CutCase{"NINTRO.DOC", 250, kIntroductionView, std::string(71, '*')},
                      CutCase{"NBULL1.DOC", 100, kBulletinView, "line 100"},
                      CutCase{"FINALCOM.DOC", 151, kFinalCommentsView, std::string(70, '*')}));

TEST_F(DocumentsTest, FinalCommentsComeAtExit) {
  dir.Write("FINALCOM.DOC", Lines(4, "goodbye "));
  ScriptedConsole console({kLeft, kEnter, kEsc});
  RunNewskit(console, kToday, test::ClaimHere());
  // The last key is the Esc that closes the comments, so the last screen kept shows their window.
  const ui::ScreenBuffer& comments = console.ScreensAtKeys().back();
  const std::string title = "[ NEWSKIT: Final Comments ]";
  EXPECT_EQ(TitleOn(comments, title.size()), title);
  EXPECT_EQ(RowText(comments, 3, 5, 13), "goodbye 1");
  EXPECT_EQ(RowText(comments, 23, 12, 14), "Use");
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(DocumentsTest, AnUnreadableBulletinEndsTheProgramWithTheFileErrorNotice) {
  dir.Write("NBULL1.DOC", Lines(2));
  std::filesystem::create_directory(dir.Path() / "NBULL2.DOC");  // found, but yields no line
  // A single Esc, for bulletin 1: the notice about bulletin 2 ends the run without reading a key.
  ScriptedConsole console({kEsc});
  try {
    RunNewskit(console, kToday, test::ClaimHere());
    FAIL() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, 1);
    EXPECT_FALSE(end.bySignal);
    // The exception carries the same four lines that the window shows, compared character by
    // character, so a change of the wording has to be made in both places.
    EXPECT_EQ(end.message,
              "The NKIT program is unable to find the\n"
              "NBULL2.DOC file. This file should be located\n"
              "within the default directory for this program to\n"
              "function properely.");
  }
  // The notice never waits for a key, so it is read from the screen as the run left it, not from
  // those kept at keys.
  const ui::ScreenBuffer& s = console.Screen();
  EXPECT_EQ(RowText(s, 8, 17, 31), "[ File Error! ]");
  // These two corner glyphs fix the frame at rows 8 to 13 and columns 14 to 65, which leaves rows
  // 9 to 12 for the four lines of the message.
  EXPECT_EQ(test::CharAt(s, 8, 14), 0xD6);
  EXPECT_EQ(test::CharAt(s, 13, 65), 0xBD);
  EXPECT_EQ(RowText(s, 10, 18, 61), "NBULL2.DOC file. This file should be located");
  EXPECT_EQ(RowText(s, 12, 31, 49), "function properely.");
  EXPECT_EQ(test::AttrAt(s, 9, 21), ui::MakeAttribute(ui::kBrightWhite, ui::kRed));
}

}  // namespace
}  // namespace newskit::shell
