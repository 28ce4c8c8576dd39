// What the real newskit sends to the terminal, read back through libvterm, after it has scrolled
// its text one line and a page at a time, up and down, in the text viewer and in a long article:
// every text row shows the lines it should, and every cell of the terminal (character, colours,
// bold) is the cell that a full redraw of the program's screen buffer paints. The full redraw is
// asked for with a SIGCONT, after which the program cannot know what the terminal shows and paints
// every cell afresh from its buffer; so a step that sent too little, or the wrong thing, shows as a
// difference.
// At 80 x 25, at 80 x 24 and centred in 100 x 30 (where a scroll of whole rows also moves the cells
// beside the screen), as xterm-256color, as the Linux console (8 colours, bold for bright), as
// screen (whose erase does not paint the background) and as a monochrome vt100, and in a locale
// without UTF-8 (the frame from the line-drawing set).

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace newskit::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 20s;  // the credits alone stay 3 s
constexpr auto kStepTimeout = 5s;

// One cell as a person sees it: a blank shows only its background.
struct Seen {
  std::string text;
  int foreground = kDefaultColor;
  int background = kDefaultColor;
  bool bold = false;
  bool operator==(const Seen&) const = default;
};

Seen SeenAt(const PtySession& session, int row, int col) {
  const Cell cell = session.CellAt(row, col);
  Seen seen;
  seen.text = cell.text.empty() ? " " : cell.text;
  seen.background = cell.background;
  if (seen.text != " ") {
    seen.foreground = cell.foreground;
    seen.bold = cell.bold;
  }
  return seen;
}

std::vector<Seen> Snapshot(const PtySession& session) {
  std::vector<Seen> cells;
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int col = 1; col <= session.Cols(); ++col) cells.push_back(SeenAt(session, row, col));
  }
  return cells;
}

std::string Describe(const Seen& seen) {
  return "'" + seen.text + "' fg " + std::to_string(seen.foreground) + " bg " +
         std::to_string(seen.background) + (seen.bold ? " bold" : "");
}

// The cells that differ between two snapshots, at most a few.
std::string Differences(const std::vector<Seen>& stepped, const std::vector<Seen>& redrawn, int cols) {
  std::string differences;
  int count = 0;
  for (std::size_t i = 0; i < stepped.size(); ++i) {
    if (stepped[i] == redrawn[i]) continue;
    if (++count > 8) continue;
    differences += "row " + std::to_string(i / static_cast<std::size_t>(cols) + 1) + " column " +
                   std::to_string(i % static_cast<std::size_t>(cols) + 1) + ": after the steps " +
                   Describe(stepped[i]) + ", redrawn " + Describe(redrawn[i]) + "\n";
  }
  if (count > 8) differences += "... " + std::to_string(count) + " cells in all\n";
  return differences;
}

struct Terminal {
  const char* name;
  int rows;
  int cols;
  const char* term;
  const char* locale;
};

void PrintTo(const Terminal& t, std::ostream* out) {
  *out << t.term << " " << t.cols << "x" << t.rows << " " << t.locale;
}

// The screen's place in the terminal: centred, as the console lays it out.
int TopOf(const Terminal& t) { return t.rows > 25 ? (t.rows - 25) / 2 : 0; }
int LeftOf(const Terminal& t) { return (t.cols - 80) / 2; }

class OutputTest : public ::testing::TestWithParam<Terminal> {
 public:
  std::unique_ptr<PtySession> Launch() {
    PtySession::Options options;
    options.argv = {NEWSKIT_BINARY};
    options.workingDirectory = dir_.Path();
    options.rows = GetParam().rows;
    options.cols = GetParam().cols;
    options.term = GetParam().term;
    options.locale = GetParam().locale;
    options.captureStderr = true;
    return std::make_unique<PtySession>(options);
  }

  // Every cell after the steps is the cell a full redraw of the same screen paints.
  void ExpectAFullRedrawChangesNothing(PtySession& session, const std::string& where) {
    session.WaitForQuiet(150ms, kStepTimeout);
    const std::vector<Seen> stepped = Snapshot(session);
    const std::size_t before = session.BytesReceived();
    session.Signal(SIGCONT);
    // A full redraw paints the whole screen: far more than any step.
    ASSERT_TRUE(session.WaitUntil([&] { return session.BytesReceived() > before + 500; }, kStepTimeout))
        << where << ": no redraw came";
    session.WaitForQuiet(150ms, kStepTimeout);
    const std::vector<Seen> redrawn = Snapshot(session);
    EXPECT_EQ(Differences(stepped, redrawn, session.Cols()), "")
        << where << "\n" << session.ScreenDump();
  }

 protected:
  test::TempDir dir_;
};

// The lines of a text, each different all along, as prose is.
std::vector<std::string> Lines(int count, int width, const std::string& prefix) {
  static const char* const kWords[] = {"board", "packet", "reader", "weather", "county", "market",
                                       "harbour", "council", "school", "bridge", "festival", "orchard"};
  std::vector<std::string> lines;
  unsigned seed = 1222;
  for (int i = 1; i <= count; ++i) {
    std::string line = prefix + (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    const int length = 20 + static_cast<int>(seed % static_cast<unsigned>(width - 20));
    while (static_cast<int>(line.size()) < length) {
      seed = seed * 1103515245u + 12345u;
      line += ' ';
      line += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
    }
    lines.push_back(line.substr(0, static_cast<std::size_t>(width)));
  }
  return lines;
}

// A window of text rows: where its first row and column lie, how many rows and columns it shows.
struct TextWindow {
  int row = 0;
  int col = 0;
  int rows = 0;
  int width = 0;
};

// How the scroll model moves the top line for a key, held at either end.
int TopAfter(Key key, int top, int visible, int count) {
  const int maxTop = std::max(count - visible + 1, 1);
  switch (key) {
    case Key::kDown: return std::min(top + 1, maxTop);
    case Key::kUp: return std::max(top - 1, 1);
    case Key::kPageDown: return std::min(top + visible, maxTop);
    case Key::kPageUp: return std::max(top - visible, 1);
    case Key::kHome: return 1;
    case Key::kEnd: return maxTop;
    default: return top;
  }
}

// Whether every row of the window shows its line, from `top` on, filled with blanks.
bool ShowsLines(const PtySession& session, const TextWindow& window, const std::vector<std::string>& lines,
                int top) {
  for (int i = 0; i < window.rows; ++i) {
    std::string line = lines[static_cast<std::size_t>(top - 1 + i)];
    line.resize(static_cast<std::size_t>(window.width), ' ');
    if (session.RowText(window.row + i, window.col, window.col + window.width - 1) != line) return false;
  }
  return true;
}

std::string Name(Key key) {
  switch (key) {
    case Key::kDown: return "Down";
    case Key::kUp: return "Up";
    case Key::kPageDown: return "PgDn";
    case Key::kPageUp: return "PgUp";
    case Key::kHome: return "Home";
    case Key::kEnd: return "End";
    default: return "?";
  }
}

// One line down and up many times, pages, both ends; the redraw compared after every phase.
const std::vector<std::vector<Key>> kPhases = {
    std::vector<Key>(25, Key::kDown),
    std::vector<Key>(9, Key::kUp),
    {Key::kPageDown, Key::kDown, Key::kDown, Key::kPageDown, Key::kUp},
    {Key::kDown, Key::kUp, Key::kDown, Key::kUp, Key::kUp, Key::kDown, Key::kDown, Key::kDown},
    {Key::kEnd, Key::kUp, Key::kUp, Key::kUp, Key::kDown, Key::kDown},
    {Key::kPageUp, Key::kPageUp, Key::kDown, Key::kPageUp, Key::kUp, Key::kUp},
    {Key::kHome, Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kUp},
};

class OutputTestRun {
 public:
  OutputTestRun(OutputTest& test, PtySession& session, const TextWindow& window,
                const std::vector<std::string>& lines)
      : test_(test), session_(session), window_(window), lines_(lines) {}

  void Walk() {
    int top = 1;
    ASSERT_TRUE(ShowsLines(session_, window_, lines_, top)) << session_.ScreenDump();
    for (std::size_t phase = 0; phase < kPhases.size(); ++phase) {
      std::string keys;
      for (const Key key : kPhases[phase]) {
        top = TopAfter(key, top, window_.rows, static_cast<int>(lines_.size()));
        keys += Name(key) + " ";
        session_.Press(key);
        ASSERT_TRUE(
            session_.WaitUntil([&] { return ShowsLines(session_, window_, lines_, top); }, kStepTimeout))
            << "after " << keys << "the window should show lines " << top << " to " << top + window_.rows - 1
            << "\n"
            << session_.ScreenDump();
      }
      ASSERT_NO_FATAL_FAILURE(test_.ExpectAFullRedrawChangesNothing(
          session_, "phase " + std::to_string(phase + 1) + " (" + keys + ")"));
    }
  }

 private:
  OutputTest& test_;
  PtySession& session_;
  const TextWindow window_;
  const std::vector<std::string>& lines_;
};

using ViewerOutputTest = OutputTest;

TEST_P(ViewerOutputTest, AfterEveryScrollTheTerminalShowsWhatTheScreenBufferHolds) {
  const std::vector<std::string> lines = Lines(200, 60, "line ");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dir_.Write("NINTRO.DOC", text);
  auto session = Launch();
  ASSERT_TRUE(session->Started()) << session->StartError();
  ASSERT_TRUE(session->WaitForText("[ NEWSKIT: Introduction ]", kStartTimeout))
      << session->ScreenDump() << session->Stderr();
  ASSERT_TRUE(session->WaitForText(lines[0], kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();

  // The window as drawn: its first row holds line 1, the rows under it the lines after it, the
  // text as wide as the blanks after the longest line reach.
  TextWindow window;
  window.row = session->FindText(lines[0]);
  window.col = session->FindColumn(window.row, lines[0]);
  while (window.row + window.rows <= session->Rows() &&
         session->FindColumn(window.row + window.rows, lines[static_cast<std::size_t>(window.rows)]) ==
             window.col) {
    ++window.rows;
  }
  window.width = static_cast<int>(lines[0].size());
  while (window.col + window.width <= session->Cols() &&
         session->CharAt(window.row, window.col + window.width) == U' ') {
    ++window.width;
  }
  ASSERT_GE(window.rows, 10) << session->ScreenDump();
  ASSERT_GE(window.width, 60) << session->ScreenDump();
  EXPECT_EQ(window.row, TopOf(GetParam()) + 3) << session->ScreenDump();

  // One line down costs a small part of what painting the screen costs.
  const std::size_t beforeDown = session->BytesReceived();
  session->Press(Key::kDown);
  ASSERT_TRUE(session->WaitUntil([&] { return ShowsLines(*session, window, lines, 2); }, kStepTimeout))
      << session->ScreenDump();
  session->WaitForQuiet(150ms, kStepTimeout);
  const std::size_t down = session->BytesReceived() - beforeDown;
  ASSERT_NO_FATAL_FAILURE(ExpectAFullRedrawChangesNothing(*session, "one line down"));
  session->Press(Key::kUp);
  ASSERT_TRUE(session->WaitUntil([&] { return ShowsLines(*session, window, lines, 1); }, kStepTimeout))
      << session->ScreenDump();
  session->WaitForQuiet(150ms, kStepTimeout);
  const std::size_t beforeRedraw = session->BytesReceived();
  session->Signal(SIGCONT);
  ASSERT_TRUE(
      session->WaitUntil([&] { return session->BytesReceived() > beforeRedraw + 500; }, kStepTimeout));
  session->WaitForQuiet(150ms, kStepTimeout);
  const std::size_t redraw = session->BytesReceived() - beforeRedraw;
  EXPECT_LT(down * 5, redraw) << "one line down sent " << down << " bytes, a full redraw " << redraw;

  OutputTestRun run(*this, *session, window, lines);
  ASSERT_NO_FATAL_FAILURE(run.Walk());
}

// The terminals both windows are scrolled on.
const std::vector<Terminal> kTerminals = {
    {"Xterm80x25", 25, 80, "xterm-256color", "C.UTF-8"},
    {"XtermCentredIn100x30", 30, 100, "xterm-256color", "C.UTF-8"},
    {"Linux80x25", 25, 80, "linux", "C.UTF-8"},
    {"LinuxCentredIn100x30", 30, 100, "linux", "C.UTF-8"},
};

std::vector<Terminal> ViewerTerminals() {
  std::vector<Terminal> terminals = kTerminals;
  terminals.push_back({"XtermLineDrawingSetInTheCLocale", 25, 80, "xterm-256color", "C"});
  terminals.push_back({"Xterm80x24", 24, 80, "xterm-256color", "C.UTF-8"});
  terminals.push_back({"ScreenWithoutBackgroundErase", 25, 80, "screen", "C.UTF-8"});
  terminals.push_back({"Vt100Monochrome", 25, 80, "vt100", "C.UTF-8"});
  return terminals;
}

INSTANTIATE_TEST_SUITE_P(Terminals, ViewerOutputTest, ::testing::ValuesIn(ViewerTerminals()),
                         [](const auto& info) { return std::string(info.param.name); });

using ArticleOutputTest = OutputTest;

// A section whose first article has 60 lines: 18 rows at a time above the menu bar.
TEST_P(ArticleOutputTest, AfterEveryScrollTheTerminalShowsWhatTheScreenBufferHolds) {
  std::vector<std::string> lines = Lines(60, 70, " Article line ");
  std::string section = "NEWS\r\n====\r\nThursday, December 22\r\n\r\nLONG STORY:\r\n";
  for (const std::string& line : lines) section += line + "\r\n";
  section += "\r\nSHORT STORY:\r\n A few words.\r\n\r\n";
  const std::string headline = "THE DAILY PACKET\r\nA long edition\r\nOne section\r\n----\r\nNEWS\r\n";
  test::WriteZip(dir_.Path() / "USAT1222.ZIP", {{"HEADLINE.USA", headline}, {"NEWS.USA", section}});

  auto session = Launch();
  ASSERT_TRUE(session->Started()) << session->StartError();
  ASSERT_TRUE(session->WaitForText("[ NEWSKIT: Main Menu ]", kStartTimeout))
      << session->ScreenDump() << session->Stderr();
  session->WaitForQuiet();
  session->Press(Key::kRight, 3);
  session->Press(Key::kEnter);  // Articles: the packet picker first
  ASSERT_TRUE(session->WaitForText("USAT1222.ZIP", kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();
  session->Press(Key::kEnter);
  ASSERT_TRUE(session->WaitForText("[ NEWSKIT: Sections ]", kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();
  session->Press(Key::kEnter);  // NEWS
  ASSERT_TRUE(session->WaitForText("[ NEWSKIT: Articles: NEWS ]", kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();
  session->Press(Key::kEnter);  // LONG STORY
  ASSERT_TRUE(session->WaitForText("[NEWSKIT: LONG STORY", kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();

  // Text rows 4 to 21 of the screen, columns 5 to 76.
  const TextWindow window{TopOf(GetParam()) + 4, LeftOf(GetParam()) + 5, 18, 72};
  OutputTestRun run(*this, *session, window, lines);
  ASSERT_NO_FATAL_FAILURE(run.Walk());
}

INSTANTIATE_TEST_SUITE_P(Terminals, ArticleOutputTest, ::testing::ValuesIn(kTerminals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace newskit::e2e
