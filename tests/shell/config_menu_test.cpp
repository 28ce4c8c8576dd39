#include "shell/config_menu.h"

#include <gtest/gtest.h>

#include "shell/settings_file.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace newskit::shell {
namespace {

TEST(SaveSettingsOrTell, SavesQuietlyWhenTheFileCanBeWritten) {
  test::TempDir dir;
  test::ScriptedConsole console;
  RunState state;
  state.startDirectory = dir.DosPath();
  state.releaseBanner = "NEWSKIT - Release 1.15  12-22-2026";
  EXPECT_TRUE(SaveSettingsOrTell(console, Settings{}, state));
  EXPECT_EQ(dir.Read(kSettingsFileName).size(), kSettingsRecordSize);
  EXPECT_EQ(console.SecondsSlept(), 0.0);
}

TEST(SaveSettingsOrTell, AFailureIsToldInANoticeWithTheReason) {
  test::TempDir dir;
  test::ScriptedConsole console;
  RunState state;
  state.startDirectory = dir.DosPath() + "\\GONE";
  Settings settings;
  settings.noticeSeconds = 4;
  EXPECT_FALSE(SaveSettingsOrTell(console, settings, state));
  ASSERT_EQ(console.ScreensAtSleeps().size(), 1u);
  const std::string line = test::RowText(console.ScreensAtSleeps().front(), 10, 16, 64);
  EXPECT_NE(line.find("Settings not saved: No such file or directory"), std::string::npos) << line;
  EXPECT_EQ(test::RowText(console.ScreensAtSleeps().front(), 9, 18, 27), "[ Notice ]");
  EXPECT_NEAR(console.SecondsSlept(), 4.0, 0.1);
}

}  // namespace
}  // namespace newskit::shell
