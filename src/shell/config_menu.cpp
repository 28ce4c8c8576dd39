#include "shell/config_menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/blank.h"
#include "base/capitals.h"
#include "dos/host_path.h"
#include "shell/settings_file.h"
#include "ui/choice_dialog.h"
#include "ui/ground.h"
#include "ui/key_tables.h"
#include "ui/line_editor.h"
#include "ui/menu_bar.h"
#include "ui/notice.h"
#include "ui/primitives.h"

namespace newskit::shell {

using shared::ScreenId;
namespace {

constexpr const char* kMenuItems = "Boxes Colors Paths Rsrvd Save Exit";
constexpr const char* kMenuTitle = "[ NEWSKIT: Config Menu ]";
enum MenuChoice : int { kBoxes = 1, kColors, kPaths, kRsrvd, kSave, kExit };

constexpr ui::Point kMenuCorner{3, 8};
constexpr ui::Point kDialogCorner{4, 15};

struct BoxChoice {
  const char* text;
  std::int16_t boxType;
  std::int16_t dividerKind;
};

// The list pairs each frame with its shadowed form; the box-type numbers put the shadows last.
constexpr std::array<BoxChoice, 9> kBoxChoices = {{
    {"Blank box (displays background color only)", 0, 1},
    {"Double horz/double vert sides", 1, 1},
    {"Double horz/double vert sides (shadow)", 5, 1},
    {"Double horz/single vert sides", 2, 2},
    {"Double horz/single vert sides (shadow)", 6, 2},
    {"Single horz/double vert sides", 3, 3},
    {"Single horz/double vert sides (shadow)", 7, 3},
    {"Single horz/single vert sides", 4, 8},
    {"Single horz/single vert sides (shadow)", 8, 8},
}};

constexpr std::array<const char*, 8> kColourNames = {"Black", "Blue",    "Green", "Cyan",
                                                     "Red",   "Magenta", "Brown", "White"};

// The background list is always framed this way, so it stays readable whatever frame is set.
constexpr int kBackgroundDialogBoxType = 7;

constexpr ui::Rect kDirectoryBox{4, 4, 9, 71};
constexpr ui::Point kDirectoryField{7, 6};
constexpr int kDirectoryFieldLength = 64;
constexpr ui::Point kHostDirectoryLine{8, 6};  // the box's free row, under the field

void ChooseBoxType(ui::Console& console, shared::Settings& settings) {
  const ui::HelpFor help(console, settings.Style(), ui::KeyTableFor(ui::HelpScreen::kChoiceList));
  ui::ClearToGround(console);
  const shared::Settings defaults;
  settings.textColor = defaults.textColor;
  settings.windowForeground = defaults.windowForeground;
  settings.windowBackground = defaults.windowBackground;
  std::vector<std::string> items = {"[ Select Box Type ]"};
  for (const BoxChoice& entry : kBoxChoices) items.emplace_back(entry.text);
  const int choice = ui::ChoiceDialog(console, kDialogCorner, settings.Style(), items);
  if (choice < 1 || choice > static_cast<int>(kBoxChoices.size())) return;
  const BoxChoice& chosen = kBoxChoices[static_cast<std::size_t>(choice - 1)];
  settings.boxType = chosen.boxType;
  settings.dividerKind = chosen.dividerKind;
}

// One colour list on a cleared ground; the colour chosen, or `current` should no choice come.
std::int16_t ChooseColour(ui::Console& console, const ui::WindowStyle& style, const char* title,
                          std::int16_t current) {
  const ui::HelpFor help(console, style, ui::KeyTableFor(ui::HelpScreen::kChoiceList));
  ui::ClearToGround(console);
  std::vector<std::string> items = {title};
  for (const char* name : kColourNames) items.emplace_back(name);
  const int choice = ui::ChoiceDialog(console, kDialogCorner, style, items);
  if (choice < 1 || choice > static_cast<int>(kColourNames.size())) return current;
  return static_cast<std::int16_t>(choice - 1);
}

void ChooseColours(ui::Console& console, shared::Settings& settings) {
  settings.textColor =
      ChooseColour(console, settings.Style(), "[ Select Text Color ]", settings.textColor);
  settings.windowForeground = ChooseColour(console, settings.Style(), "[ Select Window Foreground ]",
                                           settings.windowForeground);
  ui::WindowStyle background = settings.Style();
  background.boxType = kBackgroundDialogBoxType;
  settings.windowBackground = ChooseColour(console, background, "[ Select Window Background ]",
                                           settings.windowBackground);
}

// The directory a DOS path stands for on this system, and whether it is there: a DOS path such
// as the default C:\USAT names a directory of the root that a Linux system seldom has.
std::string HostDirectoryLine(const std::string& dosPath) {
  constexpr std::string_view kLead = "On this system: ";
  constexpr std::string_view kMissing = " (no such directory)";
  const auto tried = dos::HostPathTried(dosPath);
  if (!tried) return std::string(kLead) + "none (C: is the only drive)";
  // With a separator at its end the path resolves only to a directory.
  const bool endsInSeparator = !dosPath.empty() && (dosPath.back() == '\\' || dosPath.back() == '/');
  const bool there = dos::ResolveExisting(endsInSeparator ? dosPath : dosPath + "\\").has_value();
  const std::size_t room = kDirectoryFieldLength - kLead.size() - (there ? 0 : kMissing.size());
  return std::string(kLead) + ui::PathThatFits(dos::HostPathInCp437(*tried), room) +
         std::string(there ? "" : kMissing);
}

// The directory the field's answer would set, on the free row: the default's while the field is
// empty or blank.
void ShowHostDirectory(ui::Console& console, const ui::WindowStyle& style, const std::string& typed) {
  std::string line = HostDirectoryLine(IsBlankText(typed) ? std::string(kDefaultDirectory) : Capitals(typed));
  line.resize(kDirectoryFieldLength, ' ');
  ui::DirectWrite(console, line, kHostDirectoryLine.row, kHostDirectoryLine.col, style.FrameAttribute());
}

// The field starts empty; Enter alone, or only blanks, takes the default shown above it. Under
// the field stands the host directory the answer stands for, as it is typed.
std::string AskDirectory(ui::Console& console, const ui::WindowStyle& style, std::string_view title,
                         std::string_view defaultLine) {
  const ui::HelpFor help(console, style, ui::KeyTableFor(ui::HelpScreen::kDirectoryDialog));
  ui::ClearToGround(console);
  ui::DrawBox(console, kDirectoryBox, style, title);
  const int fg = style.windowForeground;
  const int bg = style.windowBackground;
  ui::PrintAt(console, 5, 6, fg, bg, defaultLine);
  ui::PrintAt(console, 6, 6, fg, bg, "Press ENTER to accept, or enter new path: ");
  ShowHostDirectory(console, style, "");
  const std::string typed = ui::LineEditor(
      console, kDirectoryField, kDirectoryFieldLength, fg, bg, "",
      [&](const std::string& text) { ShowHostDirectory(console, style, text); });
  return IsBlankText(typed) ? std::string(kDefaultDirectory) : Capitals(typed);
}

void ChooseDirectories(ui::Console& console, shared::Settings& settings) {
  settings.homeDirectory =
      AskDirectory(console, settings.Style(), "[ Home Directory ]",
                   std::string("Default home directory:   ") + kDefaultDirectory);
  settings.sourceDirectory =
      AskDirectory(console, settings.Style(), "[ Source Directory ]",
                   std::string("Default source directory:   ") + kDefaultDirectory);
}

}  // namespace

shared::ScreenId ConfigMenu(ui::Console& console, shared::Settings& settings,
                            const shared::RunState& state, const dos::StartDirectory& startDirectory) {
  const ui::HelpFor help(console, settings.Style(), ui::KeyTableFor(ui::HelpScreen::kConfigMenu));
  for (;;) {
    ui::ClearToGround(console);
    ui::PrintKeyHelp(console, ui::KeyHelp::kSelect);
    int choice = 0;
    while (choice < kBoxes || choice > kExit) {
      choice = ui::MenuBar(console, kMenuCorner, settings.Style(), kMenuItems, kMenuTitle);
    }
    switch (choice) {
      case kBoxes: ChooseBoxType(console, settings); break;
      case kColors: ChooseColours(console, settings); break;
      case kPaths: ChooseDirectories(console, settings); break;
      case kSave: SaveSettingsOrTell(console, settings, state, startDirectory); return ScreenId::kMainMenu;
      default: return ScreenId::kMainMenu;  // Rsrvd and Exit: the changes stay for the run
    }
  }
}

bool SaveSettingsOrTell(ui::Console& console, const shared::Settings& settings,
                        const shared::RunState& state, const dos::StartDirectory& startDirectory) {
  const Result<> saved = SaveSettings(settings, startDirectory, state.startDosPath, state.releaseBanner);
  if (saved.Ok()) return true;
  ui::ShowNotice(console, settings.Style(), "Settings not saved: " + saved.Reason(),
                 settings.noticeSeconds);
  return false;
}

}  // namespace newskit::shell
