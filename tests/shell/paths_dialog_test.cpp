// The directory dialogs of the configuration menu tell, on their free row, which host directory
// the default or the path typed stands for, and whether it is there, as the path is typed.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "dos/host_path.h"
#include "shell/config_menu.h"
#include "support/key_sequence.h"
#include "support/scripted_console.h"
#include "support/screen_text.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"

namespace newskit::shell {
namespace {

namespace fs = std::filesystem;
using test::Keys;
using test::ScriptedConsole;

constexpr int kFreeRow = 8;

// The free row's text, without the blanks after it.
std::string FreeRow(const ui::ScreenBuffer& screen) {
  std::string text = test::RowText(screen, kFreeRow, 6, 69);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Typed {
  std::string atStart;   // before a key is typed
  std::string afterAll;  // once every character is typed
  std::string stored;    // the home directory after Enter
};

// Opens Paths, types the text into the home directory's field, Enter, Enter for the source
// directory, and Exit.
Typed TypeHome(const std::string& text, test::TempDir& dir) {
  ScriptedConsole console(Keys().Right(2).Enter().Type(text).Enter().Enter().Left().Enter());
  shared::Settings settings;
  shared::RunState state;
  state.startDosPath = dir.DosPath();
  ConfigMenu(console, settings, state, test::ClaimIn(dir.Path()));
  // Key 4 is the field's first; the one after the text is its Enter.
  return {FreeRow(console.ScreenAtKey(4)), FreeRow(console.ScreenAtKey(4 + text.size())),
          settings.homeDirectory};
}

const std::string kDefaultLine = "On this system: /USAT (no such directory)";

class PathsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dos::ResolveExisting("C:\\USAT")) GTEST_SKIP() << "this host has a directory /usat";
  }
  test::TempDir dir_;
};

TEST_F(PathsDialog, TheDefaultsHostDirectoryStandsThereBeforeAKeyIsTyped) {
  const Typed typed = TypeHome("", dir_);
  EXPECT_EQ(typed.atStart, kDefaultLine);
  EXPECT_EQ(typed.stored, "C:\\USAT");
}

TEST_F(PathsDialog, ThePathTypedIsToldAsItIsTyped) {
  fs::create_directory(dir_.Path() / "Home");
  const std::string top = dir_.Path().string();
  struct Case {
    const char* name;
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"a directory that is there", dir_.DosPath(), "On this system: " + top},
      // Found in its own letter case, as the save will find it.
      {"one in another letter case", dir_.DosPath() + "\\home", "On this system: " + top + "/Home"},
      {"one that is not there", dir_.DosPath() + "\\news", "On this system: " + top + "/NEWS (no such directory)"},
      {"a file is no directory", dir_.DosPath() + "\\NKIT.CFG", "On this system: " + top + "/NKIT.CFG (no such directory)"},
      {"another drive", "d:\\news", "On this system: none (C: is the only drive)"},
      {"only blanks: the default", "   ", kDefaultLine},
  };
  dir_.Write("NKIT.CFG", "");
  for (const Case& c : cases) {
    const Typed typed = TypeHome(c.text, dir_);
    EXPECT_EQ(typed.atStart, kDefaultLine) << c.name;
    EXPECT_EQ(typed.afterAll, c.line) << c.name;
  }
}

TEST_F(PathsDialog, AFieldEmptiedAgainShowsTheDefaultAgain) {
  ScriptedConsole console(
      Keys().Right(2).Enter().Type("d:").Press(ui::keys::kBackspace, 2).Enter().Enter().Left().Enter());
  shared::Settings settings;
  shared::RunState state;
  state.startDosPath = dir_.DosPath();
  ConfigMenu(console, settings, state, test::ClaimIn(dir_.Path()));
  EXPECT_EQ(FreeRow(console.ScreenAtKey(6)), "On this system: none (C: is the only drive)");
  EXPECT_EQ(FreeRow(console.ScreenAtKey(8)), kDefaultLine);
  // The row is in the window's colours, as the lines above it.
  EXPECT_EQ(test::AttrAt(console.ScreenAtKey(8), kFreeRow, 6), settings.Style().FrameAttribute());
  EXPECT_EQ(settings.homeDirectory, "C:\\USAT");
}

TEST_F(PathsDialog, ALongHostPathStaysInsideTheWindow) {
  const std::string text = dir_.DosPath() + "\\" + std::string(60 - dir_.DosPath().size(), 'A');
  const Typed typed = TypeHome(text, dir_);
  EXPECT_TRUE(typed.afterAll.starts_with("On this system: ...")) << typed.afterAll;
  EXPECT_TRUE(typed.afterAll.ends_with("AAAA (no such directory)")) << typed.afterAll;
  EXPECT_LE(typed.afterAll.size(), 64u);
}

}  // namespace
}  // namespace newskit::shell
