#pragma once
// The configuration screen: box type, colours, directories and Save.

#include "shell/screen_id.h"
#include "shell/settings.h"
#include "ui/console/console.h"

namespace newskit::shell {

// Box type, colours and directories, changed in place and in force at once for every window drawn
// after; only Save writes them to the settings file. Always names the main menu.
ScreenId ConfigMenu(ui::Console& console, Settings& settings, const RunState& state);

// Save: writes the settings file in the start directory. When it cannot be written the reason is
// shown in a notice, so the user knows the settings will not outlast the run. Returns whether they
// were saved.
bool SaveSettingsOrTell(ui::Console& console, const Settings& settings, const RunState& state);

}  // namespace newskit::shell
