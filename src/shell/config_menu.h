#pragma once
// The configuration screen: box type, colours, directories and Save.

#include "dos/start_directory.h"
#include "shared_state/run_state.h"
#include "shared_state/settings.h"
#include "ui/console/console.h"

namespace newskit::shell {

// Box type, colours and directories, changed in place and in force at once for every window drawn
// after; only Save writes them to the settings file. Always names the main menu.
shared::ScreenId ConfigMenu(ui::Console& console, shared::Settings& settings,
                            const shared::RunState& state, const dos::StartDirectory& startDirectory);

// Save: writes the settings file in the start directory. When it cannot be written the reason is
// shown in a notice, so the user knows the settings will not outlast the run. Returns whether they
// were saved.
bool SaveSettingsOrTell(ui::Console& console, const shared::Settings& settings,
                        const shared::RunState& state, const dos::StartDirectory& startDirectory);

}  // namespace newskit::shell
