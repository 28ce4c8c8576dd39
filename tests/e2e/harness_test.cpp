// The pty harness itself, against ordinary programs, so that a failing end-to-end test points at the
// program under test and not at the harness.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "harness/pty_session.h"
#include "support/temp_dir.h"

namespace newskit::e2e {
namespace {

using namespace std::chrono_literals;

PtySession::Options Command(std::vector<std::string> argv) {
  PtySession::Options options;
  options.argv = std::move(argv);
  return options;
}

TEST(PtySessionTest, LessShowsTheFileOnTheAlternateScreenScrollsAndRestores) {
  test::TempDir dir;
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\n";
  dir.Write("lines.txt", text);
  PtySession::Options options = Command({"less", "lines.txt"});
  options.workingDirectory = dir.Path();
  options.environment = {{"LESS", std::nullopt}, {"LESSOPEN", std::nullopt}};
  PtySession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForTextOnRow(1, "line 1", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  EXPECT_TRUE(session.AltScreen());
  EXPECT_EQ(session.RowText(24).substr(0, 7), "line 24");
  EXPECT_GT(session.BytesReceived(), 0u);

  session.Press(Key::kDown, 2);  // less runs in application cursor mode: ESC O B
  EXPECT_EQ(session.KeyBytes(Key::kDown), "\x1bOB");
  ASSERT_TRUE(session.WaitForTextOnRow(1, "line 3", 5s)) << session.ScreenDump();

  session.Type("q");
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
  EXPECT_FALSE(session.AltScreen());
  EXPECT_EQ(session.FindText("line 3"), 0) << session.ScreenDump();
}

struct ColourCase {
  const char* sgr;
  int foreground;
  int background;
  bool bold;
};

TEST(PtySessionTest, ReadsColoursAsPaletteIndicesAndBold) {
  const ColourCase cases[] = {
      {"\x1b[34;43m", kAnsiBlue, kAnsiYellow, false},
      {"\x1b[1;31;46m", kAnsiRed, kAnsiCyan, true},
      {"\x1b[93;104m", kAnsiBrightYellow, kAnsiBrightBlue, false},
      {"\x1b[38;5;200;48;5;17m", 200, 17, false},
      {"\x1b[30;47m", kAnsiBlack, kAnsiWhite, false},
      {"\x1b[7;32;40m", kAnsiBlack, kAnsiGreen, false},  // reverse video: seen swapped
      {"\x1b[0m", kDefaultColor, kDefaultColor, false},
  };
  std::string output;
  for (const ColourCase& c : cases) output += std::string(c.sgr) + "X\x1b[0m";
  PtySession session(Command({"printf", "%s", output}));
  ASSERT_TRUE(session.Started()) << session.StartError();
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->ShellStatus(), 0);
  int col = 1;
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(std::string("SGR ") + (c.sgr + 1));
    const Cell cell = session.CellAt(1, col++);
    EXPECT_EQ(cell.ch, U'X');
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
    EXPECT_EQ(cell.bold, c.bold);
    if (c.foreground >= 0) {
      EXPECT_EQ(cell.foregroundRgb, session.PaletteRgb(c.foreground));
    }
  }
}

TEST(PtySessionTest, ReadsUnicodeCellsAndRows) {
  PtySession session(Command({"printf", "\xe2\x95\x93\xe2\x94\x80\xe2\x95\x96 \xe2\x86\x92ok"}));
  ASSERT_TRUE(session.WaitForExit(5s).has_value());
  EXPECT_EQ(session.CharAt(1, 1), U'\u2553');
  EXPECT_EQ(session.CharAt(1, 2), U'\u2500');
  EXPECT_EQ(session.CharAt(1, 3), U'\u2556');
  EXPECT_EQ(session.RowText(1, 1, 7), "\xe2\x95\x93\xe2\x94\x80\xe2\x95\x96 \xe2\x86\x92ok");
  EXPECT_EQ(session.FindText("\xe2\x86\x92ok"), 1);
  EXPECT_EQ(session.CharAt(30, 1), U' ');  // outside the screen
}

TEST(PtySessionTest, StandardErrorIsAPipeOnlyWhenAskedAndExitCodesComeBack) {
  const std::string script = "test -t 0 && test -t 1 || exit 9; test -t 2 && exit 8; "
                             "echo to-stderr >&2; echo to-pty; exit 3";
  PtySession::Options options = Command({"sh", "-c", script});
  options.captureStderr = true;
  PtySession session(options);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 3) << session.ScreenDump() << session.Stderr();
  EXPECT_TRUE(status->Exited());
  EXPECT_EQ(session.Stderr(), "to-stderr\n");
  EXPECT_EQ(session.FindText("to-pty"), 1);
  EXPECT_EQ(session.FindText("to-stderr"), 0);
}

TEST(PtySessionTest, EnvironmentAndWorkingDirectoryReachTheChild) {
  test::TempDir dir;
  PtySession::Options options = Command({"sh", "-c", "echo \"$TERM|$LC_ALL|$EXTRA|${LINES-unset}|$(pwd)\""});
  options.workingDirectory = dir.Path();
  options.term = "linux";
  options.environment = {{"EXTRA", "x1"}, {"LINES", std::nullopt}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForExit(5s).has_value());
  EXPECT_EQ(session.FindText("linux|C.UTF-8|x1|unset|" + dir.Path().string()), 1)
      << session.ScreenDump();
}

TEST(PtySessionTest, ResizeReachesTheChildAsWinch) {
  PtySession session(
      Command({"sh", "-c", "trap 'stty size; exit 0' WINCH; echo ready; sleep 30 & wait"}));
  ASSERT_TRUE(session.WaitForText("ready", 5s)) << session.ScreenDump();
  session.Resize(30, 100);
  EXPECT_EQ(session.Cols(), 100);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
  EXPECT_NE(session.FindText("30 100"), 0) << session.ScreenDump();
}

TEST(PtySessionTest, SignalEndsTheChildAndTheStatusNamesIt) {
  PtySession session(Command({"sleep", "30"}));
  ASSERT_TRUE(session.Started());
  EXPECT_FALSE(session.WaitForExit(100ms).has_value());
  EXPECT_TRUE(session.Running());
  session.Signal(SIGTERM);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->signal, SIGTERM);
  EXPECT_EQ(status->ShellStatus(), 128 + SIGTERM);
}

TEST(PtySessionTest, AMissingProgramExitsWith127) {
  PtySession session(Command({"/nonexistent/program"}));
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 127);
}

}  // namespace
}  // namespace newskit::e2e
