#pragma once
// The configuration screen: box type, colours, directories and Save.

#include "shell/screen_id.h"
#include "shell/settings.h"
#include "ui/console/console.h"

namespace newskit::shell {

// Changes the settings in place; always names the main menu.
ScreenId ConfigMenu(ui::Console& console, Settings& settings, const RunState& state);

}  // namespace newskit::shell
