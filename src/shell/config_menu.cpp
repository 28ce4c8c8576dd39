#include "shell/config_menu.h"

#include <string>

#include "shell/settings_file.h"
#include "ui/notice.h"

namespace newskit::shell {

// Not built yet: back to the main menu with the settings unchanged.
ScreenId ConfigMenu(ui::Console&, Settings&, const RunState&) { return ScreenId::kMainMenu; }

bool SaveSettingsOrTell(ui::Console& console, const Settings& settings, const RunState& state) {
  const std::string reason = SaveSettings(settings, state.startDirectory, state.releaseBanner);
  if (reason.empty()) return true;
  ui::ShowNotice(console, settings.Style(), "Settings not saved: " + reason, settings.noticeSeconds);
  return false;
}

}  // namespace newskit::shell
