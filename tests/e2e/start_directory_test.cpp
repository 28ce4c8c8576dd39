// The real newskit in a pseudo-terminal, and what it does to the directory it starts in: a link
// in the work directory's place leads nowhere, and a second reader in the same directory is sent
// away before it touches anything.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "harness/steps.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace newskit::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;


PtySession::Options In(const fs::path& directory, bool captureStderr = false) {
  PtySession::Options options;
  options.argv = {NEWSKIT_BINARY};
  options.workingDirectory = directory;
  options.captureStderr = captureStderr;
  return options;
}

// The start directory holds its packet and, in the work directory's place, a link into another
// directory that holds a packet, final comments and section files of its own.
class LinkedWorkDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(top.Path() / "start");
    fs::create_directories(top.Path() / "other" / "news");
    test::WriteZip(Start() / "USAT1222.ZIP", {{"HEADLINE.USA", "ours\r\n"}});
    test::WriteZip(Other() / "USAT0909.ZIP", {{"HEADLINE.USA", "theirs\r\n"}});
    top.Write("other/FINALCOM.DOC", "Final comments of another directory\r\n");
    top.Write("other/news/NEWS.USA", "theirs\r\n");
    top.Write("other/news/STITLES.OLR", "NEWS\r\n");
    fs::create_directory_symlink(Other() / "news", Start() / "USAT$$$");
  }

  fs::path Start() const { return top.Path() / "start"; }
  fs::path Other() const { return top.Path() / "other"; }

  void ExpectOtherUntouched() const {
    EXPECT_EQ(top.Read("other/news/NEWS.USA"), "theirs\r\n");
    EXPECT_EQ(top.Read("other/news/STITLES.OLR"), "NEWS\r\n");
    EXPECT_EQ(test::EntryNames(Other() / "news"), (Names{"NEWS.USA", "STITLES.OLR"}));
    EXPECT_EQ(test::EntryNames(Other()), (Names{"FINALCOM.DOC", "USAT0909.ZIP", "news"}));
    EXPECT_TRUE(fs::is_symlink(Start() / "USAT$$$"));
  }

  test::TempDir top;
};

TEST_F(LinkedWorkDirectoryTest, TheLinkIsNeverFollowedAndTheRunStaysInItsStartDirectory) {
  PtySession session(In(Start()));
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(WaitForMainMenu(session)) << session.ScreenDump();
  ExpectOtherUntouched();

  session.Press(Key::kEnter);  // Pkts: the start directory's own packet is offered
  ASSERT_TRUE(session.WaitForTextOnRow(9, "USAT", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  EXPECT_EQ(session.FindColumn(9, "USAT1222.ZIP"), 17) << session.ScreenDump();
  EXPECT_EQ(session.FindText("USAT0909.ZIP"), 0) << session.ScreenDump();

  // The link stands where the work directory would be made: the notice says so.
  session.Press(Key::kEnter);
  ASSERT_TRUE(session.WaitForTextOnRow(10, "USAT$$$ cannot be made: a link has its name", 5s))
      << session.ScreenDump();
  ASSERT_TRUE(session.WaitForTextOnRow(3, kMainMenuTitle, 10s)) << session.ScreenDump();
  session.WaitForQuiet();
  ExpectOtherUntouched();

  ChooseExit(session);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
  // The other directory's final comments were never shown: the run ended where it started.
  EXPECT_EQ(session.Output().find("Final comments of another directory"), std::string::npos);
  ExpectOtherUntouched();
  EXPECT_EQ(test::EntryNames(Start()), (Names{"NKIT.CFG", "USAT$$$", "USAT1222.ZIP"}));
}

class SecondReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteZip(dir.Path() / "USAT1222.ZIP",
                   {{"HEADLINE.USA", "h\r\n"}, {"NEWS.USA", "n\r\n"}});
    dir.Write("FINALCOM.DOC", "Goodbye from the first reader\r\n");
  }

  // Starts a reader and unpacks the packet with it; it stays at the main menu.
  void StartFirstReader(PtySession& first) {
    ASSERT_TRUE(first.Started()) << first.StartError();
    ASSERT_TRUE(WaitForMainMenu(first)) << first.ScreenDump();
    first.Press(Key::kEnter);  // Pkts
    ASSERT_TRUE(first.WaitForTextOnRow(9, "USAT1222.ZIP", 5s)) << first.ScreenDump();
    first.Press(Key::kEnter);
    ASSERT_TRUE(WaitForMainMenu(first)) << first.ScreenDump();
    ASSERT_TRUE(dir.Exists("USAT$$$/NEWS.USA"));
  }

  // A second start in the directory: refused on standard error before the screen opens.
  void ExpectRefused() {
    PtySession second(In(dir.Path(), true));
    ASSERT_TRUE(second.Started()) << second.StartError();
    const auto status = second.WaitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "the second reader ran on:\n" << second.ScreenDump();
    EXPECT_EQ(status->ShellStatus(), 1);
    EXPECT_NE(second.Stderr().find("another newskit"), std::string::npos) << second.Stderr();
    EXPECT_EQ(second.Output().find('\x1b'), std::string::npos) << "the second reader drew";
  }

  test::TempDir dir;
};

TEST_F(SecondReaderTest, IsRefusedAndTheFirstReadsOnUndisturbed) {
  PtySession first(In(dir.Path()));
  ASSERT_NO_FATAL_FAILURE(StartFirstReader(first));
  const std::string settings = dir.Read("NKIT.CFG");

  ASSERT_NO_FATAL_FAILURE(ExpectRefused());
  EXPECT_TRUE(dir.Exists("USAT$$$/HEADLINE.USA"));
  EXPECT_TRUE(dir.Exists("USAT$$$/NEWS.USA"));
  EXPECT_EQ(dir.Read("NKIT.CFG"), settings);

  // The first reader goes on in its work directory and ends with its final comments.
  ChooseExit(first);
  ASSERT_TRUE(first.WaitForText("Goodbye from the first reader", 5s)) << first.ScreenDump();
  first.WaitForQuiet();
  first.Press(Key::kEscape);
  const auto status = first.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << first.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "USAT$$$"));

  // Its lock went with it: the next start runs.
  PtySession next(In(dir.Path()));
  ASSERT_TRUE(WaitForMainMenu(next)) << next.ScreenDump();
  ChooseExit(next);
  ASSERT_TRUE(next.WaitForText("Goodbye from the first reader", 5s)) << next.ScreenDump();
  next.Press(Key::kEscape);
  ASSERT_TRUE(next.WaitForExit(5s).has_value());
}

TEST_F(SecondReaderTest, ALockLeftByAKilledReaderIsGoneWithIt) {
  {
    PtySession first(In(dir.Path()));
    ASSERT_NO_FATAL_FAILURE(StartFirstReader(first));
    ASSERT_NO_FATAL_FAILURE(ExpectRefused());
    first.Signal(SIGKILL);
    ASSERT_TRUE(first.WaitForExit(5s).has_value());
  }
  PtySession next(In(dir.Path()));
  ASSERT_TRUE(next.Started()) << next.StartError();
  ASSERT_TRUE(WaitForMainMenu(next)) << next.ScreenDump();
  // The killed reader's work directory was stale: the new run removed it at start-up.
  EXPECT_FALSE(dir.Exists("USAT$$$"));
  next.Signal(SIGTERM);
  ASSERT_TRUE(next.WaitForExit(5s).has_value());
}

}  // namespace
}  // namespace newskit::e2e
