// The real newskit while its terminal misbehaves: resized twenty times during a scroll (the text
// viewer, a long article), shrunk below 80 x 24 while a dialog waits (the box-type list, the
// section menu's line editor) and enlarged again, and hung up while the line editor waits.

#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

constexpr char32_t kDoubleSide = U'\u2551';
const char* const kTooSmall = "at least 80 x 24";

// Where the 80 x 25 screen stands in a terminal of this size: centred, rows 1 to 24 of it in an
// 80 x 24 one.
struct Origin {
  int row;
  int col;
};
Origin OriginIn(int rows, int cols) { return {rows > 25 ? (rows - 25) / 2 : 0, (cols - 80) / 2}; }

bool TooSmall(int rows, int cols) { return rows < 24 || cols < 80; }

// A scrolling text as the screen holds it: its first text row and column, its width and rows.
struct ScrollWindow {
  int firstRow;
  int textCol;
  int width;
  int rows;
  int frameCol;  // a column of the window's left side
};

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// Whether the window shows the lines from `top` on, with its left side, at the origin.
bool Shows(const PtySession& session, const ScrollWindow& window, const std::vector<std::string>& lines,
           int top, Origin at) {
  for (int i = 0; i < window.rows; ++i) {
    const int row = at.row + window.firstRow + i;
    const int col = at.col + window.textCol;
    if (session.RowText(row, col, col + window.width - 1) !=
        Padded(lines[static_cast<std::size_t>(top - 1 + i)], window.width)) {
      return false;
    }
    if (session.CharAt(row, at.col + window.frameCol) != kDoubleSide) return false;
  }
  return true;
}

// Shrinks the terminal below 80 x 24, waits for the request for a larger one, then types a key:
// it is dropped with the bell.
void TooSmallAndAKeyDropped(PtySession& session, int rows, int cols, const std::function<void()>& typeAKey) {
  session.Resize(rows, cols);
  ASSERT_TRUE(session.WaitForText(kTooSmall, kStepTimeout)) << session.ScreenDump();
  session.WaitForQuiet();
  const int bells = session.Bells();
  typeAKey();
  EXPECT_TRUE(session.WaitUntil([&] { return session.Bells() > bells; }, kStepTimeout))
      << "no bell for a key typed while the terminal is too small";
}

struct ResizeStep {
  int rows;
  int cols;
  Key key;  // pressed once the terminal has its new size
};

// Twenty sizes, each followed by a scroll key. The first twelve are waited for one by one (two
// of them too small: the key is dropped with the bell); the last eight go at once, as fast as a
// window manager sends them, all of a usable size so that every key counts.
constexpr ResizeStep kResizeSteps[] = {
    {30, 100, Key::kDown},     {24, 80, Key::kPageDown}, {25, 81, Key::kDown},
    {40, 120, Key::kPageDown}, {20, 60, Key::kDown},     {26, 90, Key::kUp},
    {50, 200, Key::kPageDown}, {24, 100, Key::kDown},    {23, 80, Key::kPageDown},
    {27, 80, Key::kPageUp},    {25, 80, Key::kDown},     {33, 133, Key::kPageDown},
    {24, 80, Key::kDown},      {31, 96, Key::kPageDown}, {25, 80, Key::kDown},
    {45, 160, Key::kUp},       {26, 82, Key::kPageDown}, {24, 81, Key::kDown},
    {35, 111, Key::kPageDown}, {28, 88, Key::kDown},
};
constexpr int kWaitedSteps = 12;

int Scrolled(int top, Key key, int pageRows, int maxTop) {
  switch (key) {
    case Key::kDown: top += 1; break;
    case Key::kUp: top -= 1; break;
    case Key::kPageDown: top += pageRows; break;
    case Key::kPageUp: top -= pageRows; break;
    default: break;
  }
  return std::clamp(top, 1, maxTop);
}

// Runs the twenty resizes over the window and ends at 80 x 25; returns the top line reached.
int ResizeTwentyTimesWhileScrolling(PtySession& session, const ScrollWindow& window,
                                    const std::vector<std::string>& lines) {
  const int maxTop = static_cast<int>(lines.size()) - window.rows + 1;
  int top = 1;
  int step = 0;
  for (const ResizeStep& s : kResizeSteps) {
    SCOPED_TRACE("resize " + std::to_string(step + 1) + " to " + std::to_string(s.cols) + " x " +
                 std::to_string(s.rows));
    if (step < kWaitedSteps && TooSmall(s.rows, s.cols)) {
      TooSmallAndAKeyDropped(session, s.rows, s.cols, [&] { session.Press(s.key); });
    } else {
      session.Resize(s.rows, s.cols);
      session.Press(s.key);
      top = Scrolled(top, s.key, window.rows, maxTop);
      if (step < kWaitedSteps) {
        const Origin at = OriginIn(s.rows, s.cols);
        EXPECT_TRUE(session.WaitUntil([&] { return Shows(session, window, lines, top, at); }, kStepTimeout))
            << "expected line " << top << " on top\n" << session.ScreenDump();
      }
    }
    ++step;
  }
  session.Resize(25, 80);
  EXPECT_TRUE(session.WaitUntil([&] { return Shows(session, window, lines, top, {0, 0}); }, kStepTimeout))
      << "expected line " << top << " on top\n" << session.ScreenDump();
  session.WaitForQuiet();
  return top;
}

// The headline viewer's text rows.
constexpr ScrollWindow kHeadlineViewer{3, 5, 70, 20, 4};

class HostileTerminalTest : public HostileRun {
 protected:
  // A packet whose headlines are `count` numbered lines, every seventh longer; its lines.
  std::vector<std::string> WriteHeadlinePacket(int count) const {
    std::vector<std::string> lines;
    std::string headline;
    for (int i = 1; i <= count; ++i) {
      lines.push_back("Headline line " + std::to_string(i) + (i % 7 == 0 ? " of the long list" : ""));
      headline += lines.back() + "\r\n";
    }
    WritePacket({{"HEADLINE.USA", headline}});
    return lines;
  }
};

TEST_F(HostileTerminalTest, TheTextViewerScrollsOnThroughTwentyResizes) {
  const std::vector<std::string> lines = WriteHeadlinePacket(250);
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(
      ChooseWithThePacket(*session, MainMenuEntry::kHLines, 2, "[ NEWSKIT: Scan Headlines ]"));

  const ScrollWindow& viewer = kHeadlineViewer;
  const int top = ResizeTwentyTimesWhileScrolling(*session, viewer, lines);
  EXPECT_GT(top, 100);
  // The whole window is back: title, frame, divider, and the keys still scroll it.
  EXPECT_EQ(session->FindColumn(2, "[ NEWSKIT: Scan Headlines ]"), 7) << session->ScreenDump();
  EXPECT_EQ(session->CharAt(23, 4), U'\u2559') << session->ScreenDump();
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(session->CharAt(row, 75), kDoubleSide) << "row " << row << "\n" << session->ScreenDump();
    EXPECT_EQ(session->CharAt(row, 77), kDoubleSide) << "row " << row << "\n" << session->ScreenDump();
  }
  session->Press(Key::kEnd);
  ASSERT_TRUE(session->WaitUntil([&] { return Shows(*session, viewer, lines, 231, {0, 0}); }, kStepTimeout))
      << session->ScreenDump();
  session->Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

// The terminal's output translation is off while the program runs, so that what it sends arrives
// as sent: a terminal set to turn carriage returns into line feeds (stty ocrnl) would otherwise
// move every return a row down. At the end the user's setting is back.
TEST_F(HostileTerminalTest, OutputTranslationTheUserSetDoesNotReachTheScreenAndIsBackAtTheEnd) {
  const std::vector<std::string> lines = WriteHeadlinePacket(80);
  PtySession::Options options;
  options.argv = {"sh", "-c", "stty ocrnl; \"$0\"; echo \"[status $?]\"; stty -a", NEWSKIT_BINARY};
  options.workingDirectory = Start();
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(StartedToMainMenu(session));
  const std::optional<termios> modes = session.Modes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_EQ(modes->c_oflag & OPOST, 0U) << "output translation is on while the program runs";
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(session, MainMenuEntry::kHLines, 2, "[ NEWSKIT: Scan Headlines ]"));

  const ScrollWindow& viewer = kHeadlineViewer;
  for (int top = 2; top <= 40; ++top) {
    session.Press(Key::kDown);
    ASSERT_TRUE(session.WaitUntil([&] { return Shows(session, viewer, lines, top, {0, 0}); }, kStepTimeout))
        << "expected line " << top << " on top\n" << session.ScreenDump();
  }
  session.Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(session));
  Choose(session, MainMenuEntry::kExit);
  const auto status = session.WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_NE(session.Output().find("[status 0]"), std::string::npos) << session.ScreenDump();
  // As `stty -a` lists them: set, not "-opost" or "-ocrnl".
  for (const char* flag : {"opost", "ocrnl"}) {
    EXPECT_TRUE(std::regex_search(session.Output(), std::regex(std::string("(^|\\s)") + flag + "\\s")))
        << flag << "\n" << session.ScreenDump();
  }
}

TEST_F(HostileTerminalTest, ALongArticleScrollsOnThroughTwentyResizes) {
  std::vector<std::string> lines;
  std::string news = "NEWS\r\n====\r\n\r\nLONG STORY:\r\n";
  for (int i = 1; i <= 2000; ++i) {
    lines.push_back(" Line " + std::to_string(i) + " of the long story.");
    news += lines.back() + "\r\n";
  }
  WritePacket({{"HEADLINE.USA", "H\r\nH\r\nH\r\nH\r\nNEWS\r\n"}, {"NEWS.USA", news + "\r\n"}});
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstArticle(*session, "NEWS", lines.front()));

  const ScrollWindow article{4, 5, 72, 18, 3};
  const int top = ResizeTwentyTimesWhileScrolling(*session, article, lines);
  EXPECT_GT(top, 100);
  // The menu bar under the text is whole and still on its first entry; it still works.
  EXPECT_EQ(session->CharAt(22, 14), U'\u2553') << session->ScreenDump();
  EXPECT_EQ(session->FindColumn(23, " Article "), 16) << session->ScreenDump();
  EXPECT_EQ(session->Background(23, 17), kAnsiWhite) << session->ScreenDump();
  session->Press(Key::kEnd);
  ASSERT_TRUE(session->WaitUntil([&] { return Shows(*session, article, lines, 2000 - 17, {0, 0}); },
                                 kStepTimeout))
      << session->ScreenDump();
  ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

// The box-type list of the configuration menu: corner (4, 15), the title on row 5, the nine
// entries on rows 7 to 15 from column 18, the highlight across columns 16 to 62.
const std::vector<std::string> kBoxEntries = {
    "Blank box (displays background color only)", "Double horz/double vert sides",
    "Double horz/double vert sides (shadow)",     "Double horz/single vert sides",
    "Double horz/single vert sides (shadow)",     "Single horz/double vert sides",
    "Single horz/double vert sides (shadow)",     "Single horz/single vert sides",
    "Single horz/single vert sides (shadow)",
};

::testing::AssertionResult BoxDialogWhole(const PtySession& session, int highlighted, Origin at) {
  if (!session.RowContains(at.row + 5, "[ Select Box Type ]")) {
    return ::testing::AssertionFailure() << "no title\n" << session.ScreenDump();
  }
  for (int i = 0; i < static_cast<int>(kBoxEntries.size()); ++i) {
    const int row = at.row + 7 + i;
    if (session.FindColumn(row, kBoxEntries[static_cast<std::size_t>(i)]) != at.col + 18) {
      return ::testing::AssertionFailure() << "entry " << i + 1 << " missing\n" << session.ScreenDump();
    }
    const bool lit = session.Background(row, at.col + 30) == kAnsiWhite;
    if (lit != (i + 1 == highlighted)) {
      return ::testing::AssertionFailure() << "entry " << i + 1 << (lit ? " lit\n" : " not lit\n")
                                           << session.ScreenDump();
    }
  }
  if (session.CharAt(at.row + 16, at.col + 15) != U'\u2559') {
    return ::testing::AssertionFailure() << "no bottom frame\n" << session.ScreenDump();
  }
  return ::testing::AssertionSuccess();
}

void WaitForBoxDialog(PtySession& session, int highlighted, Origin at) {
  ASSERT_TRUE(session.WaitUntil([&] { return BoxDialogWhole(session, highlighted, at); }, kStepTimeout))
      << BoxDialogWhole(session, highlighted, at);
}

TEST_F(HostileTerminalTest, TheBoxTypeListComesBackWholeAfterTheTerminalWasTooSmallAndStillChooses) {
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  Choose(*session, MainMenuEntry::kCfg);
  ASSERT_TRUE(Shown(*session, 3, "[ NEWSKIT: Config Menu ]"));
  session->Press(Key::kEnter);  // Boxes
  ASSERT_TRUE(session->WaitForTextOnRow(5, "[ Select Box Type ]", kStepTimeout)) << session->ScreenDump();
  session->Press(Key::kDown);
  ASSERT_NO_FATAL_FAILURE(WaitForBoxDialog(*session, 2, {0, 0}));

  ASSERT_NO_FATAL_FAILURE(TooSmallAndAKeyDropped(*session, 20, 60, [&] { session->Press(Key::kDown); }));
  session->Resize(30, 100);
  ASSERT_NO_FATAL_FAILURE(WaitForBoxDialog(*session, 2, {2, 10}));
  session->Resize(25, 80);
  ASSERT_NO_FATAL_FAILURE(WaitForBoxDialog(*session, 2, {0, 0}));

  // It still works: the third entry, the double frame with its shadow, frames the menus after.
  session->Press(Key::kDown);
  session->Press(Key::kEnter);
  ASSERT_TRUE(Shown(*session, 3, "[ NEWSKIT: Config Menu ]"));
  EXPECT_EQ(session->CharAt(3, 8), U'\u2554') << session->ScreenDump();
  session->Press(Key::kLeft);
  session->Press(Key::kEnter);  // Exit: the choice stays for the run, unsaved
  ASSERT_TRUE(AtMainMenu(*session));
  EXPECT_EQ(session->CharAt(3, 8), U'\u2554') << session->ScreenDump();
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

// The section menu: its boxes, and its prompt on row 22: "Select: " from column 32, the field's
// markers in columns 41 and 44, its two characters from column 42.
::testing::AssertionResult SectionMenuWhole(const PtySession& session, const std::string& field, Origin at) {
  const struct {
    int row;
    int col;
    const char* text;
  } expected[] = {
      {2, 27, "\u2554\u2550\u2550\u2550"},
      {3, 27, "\u2551[1 ] Today's Headlines \u2551\u2592"},
      {5, 9, "\u2551[2 ] Advertising & TV           [11] Personal Investing     \u2551\u2592"},
      {14, 9, "\u2551[20] Scores                     [21] Snapshots              \u2551\u2592"},
      {16, 15, "\u2551            [Q]uit to Main Menu                \u2551"},
      {22, 32, "Select:"},
      {22, 41, "\u25BA"},
  };
  for (const auto& e : expected) {
    if (session.FindColumn(at.row + e.row, e.text) != at.col + e.col) {
      return ::testing::AssertionFailure() << "row " << e.row << " lacks \"" << e.text << "\"\n"
                                           << session.ScreenDump();
    }
  }
  const std::string shown = session.RowText(at.row + 22, at.col + 42, at.col + 44);
  if (shown != Padded(field, 2) + "\u25C4") {
    return ::testing::AssertionFailure() << "the field reads \"" << shown << "\"\n" << session.ScreenDump();
  }
  // The cursor waits in the field after what was typed.
  const auto cursor = session.CursorPosition();
  const int col = at.col + 42 + static_cast<int>(field.size());
  if (cursor.first != at.row + 22 || cursor.second != col) {
    return ::testing::AssertionFailure() << "the cursor stands at " << cursor.first << ", " << cursor.second
                                         << " instead of " << at.row + 22 << ", " << col;
  }
  return ::testing::AssertionSuccess();
}

void WaitForSectionMenu(PtySession& session, const std::string& field, Origin at) {
  ASSERT_TRUE(session.WaitUntil([&] { return SectionMenuWhole(session, field, at); }, kStepTimeout))
      << SectionMenuWhole(session, field, at);
}

// Sects before any packet: the picker, the section menu, and "1" typed at its prompt.
void OneTypedAtTheSelectPrompt(PtySession& session) {
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(session, MainMenuEntry::kSects, 22, "Select:"));
  session.Type("1");
  ASSERT_NO_FATAL_FAILURE(WaitForSectionMenu(session, "1", {0, 0}));
}

TEST_F(HostileTerminalTest, TheSectionMenusLineEditorComesBackWholeAfterTheTerminalWasTooSmall) {
  WritePacket({{"HEADLINE.USA", "The headlines of a resized day\r\n"}});
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(OneTypedAtTheSelectPrompt(*session));

  ASSERT_NO_FATAL_FAILURE(TooSmallAndAKeyDropped(*session, 23, 79, [&] { session->Type("9"); }));
  session->Resize(40, 120);
  ASSERT_NO_FATAL_FAILURE(WaitForSectionMenu(*session, "1", {7, 20}));
  session->Resize(24, 80);
  ASSERT_NO_FATAL_FAILURE(WaitForSectionMenu(*session, "1", {0, 0}));
  EXPECT_TRUE(session->CursorVisible());

  // The answer is the "1" typed before: the headlines, then the menu again and Q.
  session->Press(Key::kEnter);
  ASSERT_TRUE(session->WaitForTextOnRow(2, "[ NEWSKIT: Headlines ]", kStepTimeout)) << session->ScreenDump();
  EXPECT_TRUE(session->WaitForText("The headlines of a resized day", kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();
  session->Press(Key::kEscape);
  ASSERT_NO_FATAL_FAILURE(WaitForSectionMenu(*session, "", {0, 0}));
  session->Type("q\r");
  ASSERT_TRUE(AtMainMenu(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(HostileTerminalTest, AHangUpInTheLineEditorEndsWith129TheTerminalRestoredAndThePacketFilesGone) {
  WritePacket({{"HEADLINE.USA", "H\r\n"}, {"NEWS.USA", "N\r\n"}, {"STITLES.OLR", "NEWS\r\n"}});
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(OneTypedAtTheSelectPrompt(*session));
  ASSERT_EQ(PacketFilesLeft().size(), 3U);

  session->Signal(SIGHUP);
  const auto status = session->WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << "no end after the hang-up\n" << session->ScreenDump();
  EXPECT_TRUE(status->Exited()) << "killed by signal " << status->signal;
  EXPECT_EQ(status->ShellStatus(), 128 + SIGHUP);
  ExpectTerminalRestored(*session);
  EXPECT_TRUE(fs::is_directory(Work()));
  EXPECT_TRUE(PacketFilesLeft().empty()) << ::testing::PrintToString(PacketFilesLeft());
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace newskit::e2e::hostile
