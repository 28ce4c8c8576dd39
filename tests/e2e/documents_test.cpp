// The real newskit in a pseudo-terminal: an operator document that is there but cannot be read
// ends the program with the file-error notice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/pty_session.h"
#include "support/temp_dir.h"

namespace newskit::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kNoticeLines[] = {
    "The NKIT program is unable to find the",
    "NINTRO.DOC file. This file should be located",
    "within the default directory for this program to",
    "function properely.",
};

class FileErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Found by the existence test, yet no line can be read from it.
    std::filesystem::create_directory(dir.Path() / "NINTRO.DOC");
  }
  PtySession::Options Options(bool captureStderr) const {
    PtySession::Options options;
    options.argv = {NEWSKIT_BINARY};
    options.workingDirectory = dir.Path();
    options.captureStderr = captureStderr;
    return options;
  }
  test::TempDir dir;
};

TEST_F(FileErrorTest, AnUnreadableIntroductionEndsWithTheNoticeAndStatusOne) {
  PtySession session(Options(true));
  ASSERT_TRUE(session.Started()) << session.StartError();
  const auto status = session.WaitForExit(15s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 1);
  // The notice was drawn on the screen before the terminal was restored.
  EXPECT_NE(session.Output().find("[ File Error! ]"), std::string::npos);
  EXPECT_NE(session.Output().find(kNoticeLines[1]), std::string::npos);
  std::string expected;
  for (const auto& line : kNoticeLines) expected += line + "\n";
  EXPECT_EQ(session.Stderr(), expected);
  EXPECT_FALSE(session.AltScreen());
  EXPECT_TRUE(session.CursorVisible());
}

TEST_F(FileErrorTest, TheNoticeStaysReadableOnTheRestoredTerminal) {
  PtySession session(Options(false));
  ASSERT_TRUE(session.Started()) << session.StartError();
  ASSERT_TRUE(session.WaitForExit(15s).has_value()) << session.ScreenDump();
  for (const auto& line : kNoticeLines) {
    EXPECT_NE(session.FindText(line), 0) << line << "\n" << session.ScreenDump();
  }
}

}  // namespace
}  // namespace newskit::e2e
