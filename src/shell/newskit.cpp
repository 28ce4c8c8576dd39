#include "shell/newskit.h"

#include <cstdio>

#include "base/program_end.h"
#include "dos/biosutil.h"
#include "dos/host_directory.h"
#include "news/reading_screens.h"
#include "packets/packet_selection.h"
#include "packets/work_directory.h"
#include "shell/config_menu.h"
#include "shell/documents.h"
#include "shell/settings_file.h"
#include "ui/ground.h"
#include "ui/menu_bar.h"
#include "ui/primitives.h"

namespace newskit::shell {
namespace {

constexpr int kCreditsSeconds = 3;

// The screens that need an unpacked packet; the packet selection runs in their place while none is.
bool NeedsPacket(ScreenId screen) {
  return screen == ScreenId::kScanHeadlines || screen == ScreenId::kSectionMenu ||
         screen == ScreenId::kSectionBrowser;
}

void StartUp(ui::Console& console, const Date& today, RunState& state, Settings& settings,
             news::ReadingState& reading) {
  console.ClearScreen();
  console.MoveCursor(1, 1);
  console.SetCursorShape(false, 6, 7);
  state.releaseBanner = ReleaseBannerFor(today);
  state.startDirectory = dos::QueryCurrentDirectory();
  settings = LoadSettings(state.start, state.startDirectory, state.releaseBanner);
  packets::RemoveStaleWorkDirectory(state.start);
  ui::ClearToGround(console);
  ShowCredits(console, state.releaseBanner);
  ui::Pause(console, kCreditsSeconds);
  ui::ClearToGround(console);
  ShowStartDocuments(console, settings, reading);
}

void ShutDown(ui::Console& console, const Settings& settings, const RunState& state,
              news::ReadingState& reading) {
  packets::LeaveWorkDirectory(state.start);
  ui::ClearToGround(console);
  ShowFinalComments(console, settings, reading);
  console.SetColors(ui::kBrightWhite, ui::kBlack);
  console.ClearScreen();
  console.Present();
}

}  // namespace

std::string ReleaseBannerFor(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                date.year % 10000);
  return std::string(kReleaseName) + text;
}

ScreenId RunScreen(ui::Console& console, Settings& settings, RunState& state,
                   news::ReadingState& reading) {
  if (NeedsPacket(state.screenId) && state.packetCount == 0) {
    return packets::SelectPacket(console, settings, state);
  }
  switch (state.screenId) {
    case ScreenId::kMainMenu: return MainMenu(console, settings, state);
    case ScreenId::kPacketSelection: return packets::SelectPacket(console, settings, state);
    case ScreenId::kScanHeadlines: return news::ScanHeadlines(console, settings, state, reading);
    case ScreenId::kSectionMenu: return news::SectionMenu(console, settings, state, reading);
    case ScreenId::kSectionBrowser:
      return news::SectionBrowser(console, settings, state, reading, true);
    case ScreenId::kSectionList: return news::SectionBrowser(console, settings, state, reading, false);
    case ScreenId::kArticleList: return news::ArticleList(console, settings, state, reading);
    case ScreenId::kConfigMenu: return ConfigMenu(console, settings, state);
    case ScreenId::kShutDown: break;
  }
  return ScreenId::kShutDown;
}

ScreenId MainMenu(ui::Console& console, const Settings& settings, RunState& state) {
  ui::ClearToGround(console);
  ui::PrintKeyHelp(console, ui::KeyHelp::kSelect);
  const int choice = ui::MenuBar(console, {3, 8}, settings.Style(),
                                 "Pkts HLines Sects Articles Cfg Exit", "[ NEWSKIT: Main Menu ]");
  switch (choice) {
    case 1: return ScreenId::kPacketSelection;
    case 2: state.readingMode = ReadingMode::kHeadlines; return ScreenId::kScanHeadlines;
    case 3: state.readingMode = ReadingMode::kSections; return ScreenId::kSectionMenu;
    case 4: state.readingMode = ReadingMode::kArticles; return ScreenId::kSectionBrowser;
    case 5: return ScreenId::kConfigMenu;
    default: return ScreenId::kShutDown;
  }
}

Result<> EnterStartDirectory(const char* directory) {
  const Result<> entered = dos::EnterHostDirectory(directory);
  if (!entered.Ok()) {
    return Failure{"cannot start in '" + std::string(directory) + "': " + entered.Reason()};
  }
  return Success();
}

Result<dos::StartDirectory> ClaimStartDirectory() { return dos::StartDirectory::Claim(); }

void RunNewskit(ui::Console& console, const Date& today, dos::StartDirectory start) {
  RunState state;
  state.start = std::move(start);
  Settings settings;
  news::ReadingState reading;
  try {
    StartUp(console, today, state, settings, reading);
    state.screenId = ScreenId::kMainMenu;
    while (state.screenId != ScreenId::kShutDown) {
      state.screenId = RunScreen(console, settings, state, reading);
    }
    ShutDown(console, settings, state, reading);
  } catch (const ProgramEnd& end) {
    // A signal ends the run as Exit would: no packet files are left in the work directory.
    if (end.bySignal) packets::LeaveWorkDirectory(state.start);
    throw;
  }
}

}  // namespace newskit::shell
