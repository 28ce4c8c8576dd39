#include "shell/documents.h"

namespace newskit::shell {

// Not built yet: no document is shown.
void ShowStartDocuments(ui::Console&, const Settings&) {}
void ShowFinalComments(ui::Console&, const Settings&) {}

}  // namespace newskit::shell
