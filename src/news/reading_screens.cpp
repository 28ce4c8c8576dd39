#include "news/reading_screens.h"

namespace newskit::news {

// The reading screens are not built yet; each leads back to the main menu.
shell::ScreenId ScanHeadlines(ui::Console&, shell::Settings&, shell::RunState&, ReadingState&) {
  return shell::ScreenId::kMainMenu;
}
shell::ScreenId SectionMenu(ui::Console&, shell::Settings&, shell::RunState&, ReadingState&) {
  return shell::ScreenId::kMainMenu;
}
shell::ScreenId SectionBrowser(ui::Console&, shell::Settings&, shell::RunState&, ReadingState&, bool) {
  return shell::ScreenId::kMainMenu;
}
shell::ScreenId ArticleList(ui::Console&, shell::Settings&, shell::RunState&, ReadingState&) {
  return shell::ScreenId::kMainMenu;
}

}  // namespace newskit::news
