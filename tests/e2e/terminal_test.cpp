// The real newskit in a pseudo-terminal, at the edges of what a terminal does: job control under
// a parent process, keys typed while the terminal is too small, and terminals it cannot use.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/processes.h"
#include "harness/pty_session.h"
#include "support/temp_dir.h"

namespace newskit::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;  // the credits alone stay 3 s
constexpr auto kExitTimeout = 5s;
constexpr auto kStepTimeout = 3s;

const char* const kMenuTitle = "[ NEWSKIT: Main Menu ]";
const char* const kTooSmall = "at least 80 x 24";

// The main menu's first entry, highlighted black on white; the others white on blue.
constexpr int kMenuRow = 4;
constexpr int kPktsFirst = 10;
constexpr int kPktsLast = 15;

std::size_t Occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool PktsHighlighted(const PtySession& session) {
  for (int col = kPktsFirst; col <= kPktsLast; ++col) {
    if (session.Foreground(kMenuRow, col) != kAnsiBlack ||
        session.Background(kMenuRow, col) != kAnsiWhite) {
      return false;
    }
  }
  return true;
}

std::vector<ProcessInfo> Stopped(const std::vector<ProcessInfo>& processes) {
  std::vector<ProcessInfo> stopped;
  for (const ProcessInfo& info : processes) {
    if (info.Stopped()) stopped.push_back(info);
  }
  return stopped;
}

class TerminalTest : public ::testing::Test {
 protected:
  PtySession::Options Options(int rows = 25, int cols = 80) const {
    PtySession::Options options;
    options.argv = {NEWSKIT_BINARY};
    options.workingDirectory = dir_.Path();
    options.rows = rows;
    options.cols = cols;
    options.captureStderr = true;
    return options;
  }

  static bool WaitForMainMenu(PtySession& session) {
    if (!session.WaitUntil([&] { return session.FindColumn(3, kMenuTitle) == 10; }, kStartTimeout)) {
      return false;
    }
    session.WaitForQuiet();
    return true;
  }

  static void ChooseExit(PtySession& session) {
    session.Press(Key::kLeft);
    session.Press(Key::kEnter);
  }

  test::TempDir dir_;
};

// bash with job control is the shell; it starts newskit as $0, directly or under a parent. The
// rounds recurse instead of looping because bash leaves any loop it runs when a job of it stops.
std::string ShellStarting(const std::string& command) {
  return "set -m; "
         "r() { if [ \"$1\" -eq 148 ]; then echo '[suspended]'; read -r _; fg >/dev/null; r $?; "
         "else echo \"[done $1]\"; fi; }; " +
         command + "; r $?";
}

struct SuspendCase {
  const char* name;
  const char* command;  // how bash starts newskit ($0)
  const char* after;    // what the parent says once newskit has ended
};

void PrintTo(const SuspendCase& c, std::ostream* out) { *out << c.command; }

class SuspendTest : public TerminalTest, public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(SuspendTest, AfterCtrlZTheScreenComesBackAtEveryFg) {
  const SuspendCase& c = GetParam();
  PtySession::Options options = Options();
  options.captureStderr = false;
  options.argv = {"bash", "--norc", "--noprofile", "-c", ShellStarting(c.command), NEWSKIT_BINARY};
  PtySession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainMenu(session)) << session.ScreenDump();

  constexpr int kRounds = 20;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    session.Type("\x1a");  // Ctrl+Z: the terminal stops its whole foreground group
    ASSERT_TRUE(session.WaitUntil(
        [&] {
          return Occurrences(session.Output(), "[suspended]") == static_cast<std::size_t>(round) &&
                 !session.AltScreen();
        },
        kStepTimeout))
        << "not suspended\n" << session.ScreenDump() << Describe(ProcessTree(session.Pid()));

    session.Type("\n");  // bash runs fg
    ASSERT_TRUE(session.WaitUntil(
        [&] {
          return session.AltScreen() && session.FindColumn(3, kMenuTitle) == 10 &&
                 PktsHighlighted(session);
        },
        kStepTimeout))
        << "the main menu did not come back\n"
        << session.ScreenDump() << Describe(ProcessTree(session.Pid()));
    // fg continues the whole group at once; whatever is still stopped stays so.
    EXPECT_TRUE(session.WaitUntil([&] { return Stopped(ProcessTree(session.Pid())).empty(); }, 1s))
        << Describe(ProcessTree(session.Pid()));
  }

  ChooseExit(session);
  const auto status = session.WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump() << Describe(ProcessTree(session.Pid()));
  EXPECT_EQ(status->ShellStatus(), 0);
  EXPECT_NE(session.Output().find(c.after), std::string::npos) << session.ScreenDump();
  EXPECT_NE(session.Output().find("[done 0]"), std::string::npos) << session.ScreenDump();
  EXPECT_EQ(Occurrences(session.Output(), "[suspended]"), static_cast<std::size_t>(kRounds));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SuspendTest,
    ::testing::Values(
        // sh stays in newskit's process group, as make does under `make demo`. Ctrl+Z stops sh at
        // once, so bash may take the terminal back before newskit has given it up.
        SuspendCase{"UnderAParentInItsProcessGroup", "sh -c \"\\\"$0\\\"; echo ended\" parent",
                    "ended"},
        SuspendCase{"DirectlyFromTheShell", "\"$0\"", "[done 0]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, KeysTypedDuringAPauseWhileTooSmallRingTheBellAndAreDropped) {
  PtySession session(Options(20, 60));
  ASSERT_TRUE(session.Started()) << session.StartError();
  // The request for a larger terminal is the first thing drawn, as the credits' pause begins.
  ASSERT_TRUE(session.WaitForText(kTooSmall, kStartTimeout)) << session.ScreenDump() << session.Stderr();
  EXPECT_EQ(session.Bells(), 0);

  // Queued, these two would take Exit as soon as the main menu came up.
  ChooseExit(session);
  EXPECT_TRUE(session.WaitUntil([&] { return session.Bells() == 2; }, 2s))
      << "bells: " << session.Bells() << "\n" << session.ScreenDump();

  // A resize is no key: the request is redrawn for the new size, without a bell.
  session.Resize(22, 70);
  ASSERT_TRUE(session.WaitForText("this one is 70 x 22", kStepTimeout)) << session.ScreenDump();
  session.WaitForQuiet();
  EXPECT_EQ(session.Bells(), 2);

  session.Resize(25, 80);
  ASSERT_TRUE(WaitForMainMenu(session)) << session.ScreenDump() << session.Stderr();
  session.WaitForQuiet(500ms);
  EXPECT_TRUE(session.Running()) << "ended with status " << session.Status()->ShellStatus();
  EXPECT_TRUE(PktsHighlighted(session)) << session.ScreenDump();
  EXPECT_EQ(session.Bells(), 2);

  ChooseExit(session);
  const auto status = session.WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
}

TEST_F(TerminalTest, CtrlCStillEndsTheProgramWhileTheTerminalIsTooSmall) {
  PtySession session(Options(20, 60));
  ASSERT_TRUE(session.WaitForText(kTooSmall, kStartTimeout)) << session.ScreenDump() << session.Stderr();
  session.Type("\x03");
  const auto status = session.WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 128 + SIGINT);
  EXPECT_TRUE(status->Exited()) << "killed by signal " << status->signal;
  EXPECT_FALSE(session.AltScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Bells(), 0);
}

struct RefusedTerminalCase {
  const char* name;
  const char* term;
};

void PrintTo(const RefusedTerminalCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class RefusedTerminalTest : public TerminalTest,
                            public ::testing::WithParamInterface<RefusedTerminalCase> {};

TEST_P(RefusedTerminalTest, IsRefusedOnStandardErrorBeforeTheScreenOpens) {
  const RefusedTerminalCase& c = GetParam();
  PtySession::Options options = Options();
  options.captureStderr = false;
  options.term = c.term;
  // The terminal's modes before and after, as stty tells them: the refusal leaves them as they were.
  options.argv = {"sh", "-c",
                  "before=$(stty -g); \"$0\" 2>err.txt; echo \"status=$?\"; "
                  "[ \"$(stty -g)\" = \"$before\" ] && echo modes-kept",
                  NEWSKIT_BINARY};
  PtySession session(options);
  const auto status = session.WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_NE(session.FindText("status=1"), 0) << session.ScreenDump();
  EXPECT_NE(session.FindText("modes-kept"), 0) << session.ScreenDump();
  const std::string err = dir_.Read("err.txt");
  EXPECT_NE(err.find("terminal"), std::string::npos) << "standard error: " << err;
  EXPECT_NE(err.find(std::string("'") + c.term + "'"), std::string::npos) << "standard error: " << err;
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << "escape sequences sent";
  EXPECT_FALSE(dir_.Exists("NKIT.CFG"));
}

INSTANTIATE_TEST_SUITE_P(
    Types, RefusedTerminalTest,
    ::testing::Values(RefusedTerminalCase{"CannotPlaceTheCursor", "dumb"},
                      RefusedTerminalCase{"Unknown", "no-such-terminal-type"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plainest terminal that can place the cursor is still good enough.
TEST_F(TerminalTest, AVt100WithoutColoursStillShowsTheMainMenu) {
  PtySession::Options options = Options();
  options.term = "vt100";
  PtySession session(options);
  ASSERT_TRUE(WaitForMainMenu(session)) << session.ScreenDump() << session.Stderr();
  ChooseExit(session);
  const auto status = session.WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0) << session.Stderr();
}

}  // namespace
}  // namespace newskit::e2e
