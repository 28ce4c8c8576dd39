#pragma once
// The operator's documents in the start directory: the introduction and bulletins at start-up,
// the final comments at shut-down.

#include "shell/settings.h"
#include "ui/console/console.h"

namespace newskit::shell {

void ShowStartDocuments(ui::Console& console, const Settings& settings);
void ShowFinalComments(ui::Console& console, const Settings& settings);

}  // namespace newskit::shell
