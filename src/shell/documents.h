#pragma once
// The operator's documents in the start directory: the introduction and bulletins at start-up,
// the final comments at shut-down.

#include <string_view>

#include "news/reading_state.h"
#include "shared_state/settings.h"
#include "ui/console/console.h"

namespace newskit::shell {

struct DocumentView {
  int lineLimit;
  int visibleRows;
  int width;
};

inline constexpr DocumentView kIntroductionView{200, 17, 71};
inline constexpr DocumentView kBulletinView{100, 10, 70};
inline constexpr DocumentView kFinalCommentsView{150, 17, 70};
inline constexpr int kMaxBulletins = 10;

// Shows the document in the text viewer; false when the file is missing. The document becomes the
// current file; one that exists but yields nothing ends the program through the file-error notice.
bool ShowDocument(ui::Console& console, const shared::Settings& settings, news::ReadingState& reading,
                  std::string_view fileName, const DocumentView& view, std::string_view title);

void ShowStartDocuments(ui::Console& console, const shared::Settings& settings, news::ReadingState& reading);
void ShowFinalComments(ui::Console& console, const shared::Settings& settings, news::ReadingState& reading);

}  // namespace newskit::shell
