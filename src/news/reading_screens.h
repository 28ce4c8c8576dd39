#pragma once
// The reading screens of an unpacked packet. Each names the screen that runs next.

#include "news/reading_state.h"
#include "shell/screen_id.h"
#include "shell/settings.h"
#include "ui/console/console.h"

namespace newskit::news {

// The headline file whole in the viewer; the main menu follows. A file that exists but yields
// nothing ends the program with the file-error notice.
shell::ScreenId ScanHeadlines(ui::Console& console, shell::Settings& settings, shell::RunState& state,
                              ReadingState& reading);
// The numbered menu of the 21 sections: each answer shows its section file and the menu comes
// again, until "Q" names the main menu. Sets the settings' window colours to cyan on blue for the
// rest of the run.
shell::ScreenId SectionMenu(ui::Console& console, shell::Settings& settings, shell::RunState& state,
                            ReadingState& reading);
// The article path: the section browser (rebuilding the section titles, or not when coming back
// from an article), the article list and the article reader. A section title file that cannot
// be written is told in a notice with its reason, and the main menu follows. A section whose file
// is not there is told by the file's name, and the section list follows. Esc leaves the section
// list for the main menu and the article list for the section list.
shell::ScreenId SectionBrowser(ui::Console& console, shell::Settings& settings, shell::RunState& state,
                               ReadingState& reading, bool rebuildTitles);
shell::ScreenId ArticleList(ui::Console& console, shell::Settings& settings, shell::RunState& state,
                            ReadingState& reading);

// The colours of the section and article lists, with the box type of the settings.
ui::WindowStyle ListStyle(const shell::Settings& settings);

}  // namespace newskit::news
