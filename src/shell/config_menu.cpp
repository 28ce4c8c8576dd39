#include "shell/config_menu.h"

namespace newskit::shell {

// Not built yet: back to the main menu with the settings unchanged.
ScreenId ConfigMenu(ui::Console&, Settings&, const RunState&) { return ScreenId::kMainMenu; }

}  // namespace newskit::shell
