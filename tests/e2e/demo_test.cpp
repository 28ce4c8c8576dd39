// The real newskit on a copy of the demo directory, as a new user meets it: the documents, the
// packet picker, unpacking the sample packet, Exit through the final comments.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/pty_session.h"
#include "support/temp_dir.h"

namespace newskit::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DemoEndToEnd, DocumentsPickerUnpackingAndExitOnTheSamplePacket) {
  test::TempDir dir;
  for (const auto& entry : fs::directory_iterator(NEWSKIT_DEMO_DIR)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
  }
  ASSERT_TRUE(dir.Exists("USAT1222.ZIP"));
  PtySession::Options options;
  options.argv = {NEWSKIT_BINARY};
  options.workingDirectory = dir.Path();
  PtySession session(options);
  ASSERT_TRUE(session.Started()) << session.StartError();

  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Introduction ]", 10s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEscape);
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: NBULL1.DOC ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEscape);
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: NBULL2.DOC ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEscape);
  ASSERT_TRUE(session.WaitForTextOnRow(3, "[ NEWSKIT: Main Menu ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();

  session.Press(Key::kEnter);  // Pkts
  ASSERT_TRUE(session.WaitForTextOnRow(9, "USAT1222.ZIP", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  // The layout-2 picker at row 8, column 15: name, size, date and time under their title.
  EXPECT_EQ(session.FindColumn(8, "[FileName  -   Size   -   Date   -   Time]"), 18);
  EXPECT_EQ(session.FindColumn(9, "USAT1222.ZIP"), 17);
  const std::string size = std::to_string(fs::file_size(dir.Path() / "USAT1222.ZIP"));
  EXPECT_NE(session.RowText(9, 29, 37).find(size), std::string::npos) << session.RowText(9);
  EXPECT_TRUE(session.RowContains(23, "ENTER to continue."));
  session.Press(Key::kEnter);
  ASSERT_TRUE(session.WaitForTextOnRow(3, "[ NEWSKIT: Main Menu ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();

  // Every section file of the sample packet lies unpacked in the work directory, byte for byte.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(NEWSKIT_SOURCE_DIR) / "demo" / "packet")) {
    const fs::path unpacked = dir.Path() / "USAT$$$" / entry.path().filename();
    ASSERT_TRUE(fs::exists(unpacked)) << unpacked;
    EXPECT_EQ(Contents(unpacked), Contents(entry.path())) << unpacked;
    ++files;
  }
  EXPECT_EQ(files, 21);

  session.Press(Key::kLeft);
  session.Press(Key::kEnter);  // Exit
  ASSERT_TRUE(session.WaitForTextOnRow(2, "[ NEWSKIT: Final Comments ]", 5s)) << session.ScreenDump();
  session.WaitForQuiet();
  session.Press(Key::kEscape);
  const auto status = session.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << session.ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 0);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "USAT$$$"));
}

}  // namespace
}  // namespace newskit::e2e
