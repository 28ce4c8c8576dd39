#include "news/reading_screens.h"

namespace newskit::news {

// The headline screens are not built yet; each leads back to the main menu.
shell::ScreenId ScanHeadlines(ui::Console&, shell::Settings&, shell::RunState&, ReadingState&) {
  return shell::ScreenId::kMainMenu;
}
shell::ScreenId SectionMenu(ui::Console&, shell::Settings&, shell::RunState&, ReadingState&) {
  return shell::ScreenId::kMainMenu;
}
}  // namespace newskit::news
