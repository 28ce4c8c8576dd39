#include "shell/documents.h"

#include <string>

#include "dos/biosutil.h"
#include "base/cp437.h"
#include "base/program_end.h"
#include "ui/ground.h"
#include "ui/primitives.h"
#include "ui/text_viewer.h"

namespace newskit::shell {
namespace {

constexpr int kViewerRow = 2;
constexpr int kViewerColumn = 4;
constexpr int kScrollByKeys = 0;
constexpr int kFileErrorExitStatus = 1;

void PrintDocumentHelp(ui::Console& console) { ui::PrintKeyHelp(console, ui::KeyHelp::kScrollWithEsc); }

// Shows a document known to exist.
void ViewDocument(ui::Console& console, const Settings& settings, std::string_view fileName,
                  const DocumentView& view, std::string_view title) {
  int visibleRows = view.visibleRows;
  const int count = ui::TextViewer(console, fileName, view.lineLimit, kViewerRow, kViewerColumn,
                                   settings.textColor, settings.windowForeground,
                                   settings.windowBackground, settings.boxType, visibleRows,
                                   view.width, title, kScrollByKeys);
  if (count == 0) FileErrorNotice(console, settings, fileName);
}

}  // namespace

bool ShowDocument(ui::Console& console, const Settings& settings, std::string_view fileName,
                  const DocumentView& view, std::string_view title) {
  if (dos::FileExists(fileName) != 1) return false;
  ViewDocument(console, settings, fileName, view, title);
  return true;
}

void ShowStartDocuments(ui::Console& console, const Settings& settings) {
  PrintDocumentHelp(console);
  ShowDocument(console, settings, "NINTRO.DOC", kIntroductionView, "[ NEWSKIT: Introduction ]");
  for (int n = 1; n <= kMaxBulletins; ++n) {
    ui::ClearToGround(console);
    PrintDocumentHelp(console);
    const std::string name = "NBULL" + std::to_string(n) + ".DOC";
    if (!ShowDocument(console, settings, name, kBulletinView, "[ NEWSKIT: " + name + " ]")) break;
  }
}

void ShowFinalComments(ui::Console& console, const Settings& settings) {
  constexpr const char* kName = "FINALCOM.DOC";
  if (dos::FileExists(kName) != 1) return;
  PrintDocumentHelp(console);
  ViewDocument(console, settings, kName, kFinalCommentsView, "[ NEWSKIT: Final Comments ]");
}

void FileErrorNotice(ui::Console& console, const Settings& settings, std::string_view fileName) {
  ui::DrawBox(console, 8, 14, 13, 65, settings.boxType, settings.windowForeground,
              settings.windowBackground, "[ File Error! ]");
  const std::string lines[] = {
      "The NKIT program is unable to find the",
      std::string(fileName) + " file. This file should be located",
      "within the default directory for this program to",
      "function properely.",
  };
  std::string message;
  for (int i = 0; i < 4; ++i) {
    ui::PrintAt(console, 9 + i, 0, ui::kBrightWhite, ui::kRed, lines[i]);
    message += cp437::ToUtf8(lines[i]);
    if (i < 3) message += '\n';
  }
  console.Present();
  throw ProgramEnd{kFileErrorExitStatus, message, false};
}

}  // namespace newskit::shell
