// The article path's first screen: the section list. Entered from the main menu or after
// unpacking it rebuilds the section titles from the headline file first; from the article
// reader's "Section" it shows the list loaded last. Esc leaves it for the main menu.

#include <string>

#include "base/capitals.h"
#include "dos/entry_kind.h"
#include "news/packet_files.h"
#include "news/reading_screens.h"
#include "ui/ground.h"
#include "ui/notice.h"
#include "ui/pick_list.h"
#include "ui/primitives.h"

namespace newskit::news {

using shell::ScreenId;

ui::WindowStyle ListStyle(const shell::Settings& settings) {
  // The lists' colours are their own; only the box type follows the settings.
  return {settings.boxType, ui::kWhite, ui::kCyan, ui::kBlue};
}

ScreenId SectionBrowser(ui::Console& console, shell::Settings& settings, shell::RunState& /*state*/,
                        ReadingState& reading, bool rebuildTitles) {
  if (rebuildTitles) {
    // A title file that cannot be written (a directory of its name left in the work directory,
    // a read-only file, a full disk) is told with its reason: the packet may list sections.
    if (const Result<> extracted = ExtractSectionTitles(); !extracted.Ok()) {
      ui::ShowNotice(console, settings.Style(),
                     "Cannot write " + std::string(kSectionTitleFile) + ": " + extracted.Reason(),
                     settings.noticeSeconds);
      return ScreenId::kMainMenu;
    }
    reading.sectionTitles = LoadSectionTitles();
  }
  if (reading.sectionTitles.empty()) {
    ui::ShowNotice(console, settings.Style(), "This packet lists no sections.", settings.noticeSeconds);
    return ScreenId::kMainMenu;
  }
  ui::ClearToGround(console);
  ui::PrintKeyHelp(console, ui::KeyHelp::kScrollWithEnter);
  int visibleRows = 10;
  std::string marks = "N";
  const int choice = ui::PickList(console, {2, 14}, ListStyle(settings), reading.sectionTitles,
                                  visibleRows, 40, "[ NEWSKIT: Sections ]", marks, ui::EscKey::kLeaves);
  if (choice == ui::kNoChoice) return ScreenId::kMainMenu;  // left with Esc
  reading.currentSection = choice;
  const auto file = SectionFileFor(reading.sectionTitles[static_cast<std::size_t>(choice - 1)]);
  if (!file) {
    // No section file goes by that title: nothing to list, so the sections come back.
    ui::Alert(console);
    return ScreenId::kSectionList;
  }
  reading.currentFileName = *file;
  if (dos::KindOfEntry(*file) == dos::EntryKind::kNone) {
    // Not "no articles": the packet came without the file, or the work directory lost it.
    ui::ShowNotice(console, settings.Style(), Capitals(*file) + " is missing from this packet.",
                   settings.noticeSeconds);
    return ScreenId::kSectionList;
  }
  reading.articleTitles = ScanArticleTitles(reading.currentFileName);
  return ScreenId::kArticleList;
}

}  // namespace newskit::news
