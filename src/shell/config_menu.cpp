#include "shell/config_menu.h"

#include <string>

#include "shell/settings_file.h"
#include "ui/notice.h"

namespace newskit::shell {

// Not built yet: back to the main menu with the settings unchanged.
ScreenId ConfigMenu(ui::Console&, Settings&, const RunState&) { return ScreenId::kMainMenu; }

bool SaveSettingsOrTell(ui::Console& console, const Settings& settings, const RunState& state) {
  const Result<> saved = SaveSettings(settings, state.startDirectory, state.releaseBanner);
  if (saved.Ok()) return true;
  ui::ShowNotice(console, settings.Style(), "Settings not saved: " + saved.Reason(),
                 settings.noticeSeconds);
  return false;
}

}  // namespace newskit::shell
