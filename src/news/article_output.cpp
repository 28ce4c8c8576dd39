#include "news/article_output.h"

#include "dos/printer.h"
#include "dos/save_file.h"
#include "ui/notice.h"

namespace newskit::news {
namespace {

// "C:\HOME\ANN\NKITSAVE.TXT: Permission denied", the path cut from its front to fit the notice
// line, so the save file's own name and the reason stay readable.
std::string SaveFailureText(std::string_view path, std::string_view reason) {
  const std::string suffix = ": " + std::string(reason);
  const std::size_t room = ui::kNoticeWidth > suffix.size() ? ui::kNoticeWidth - suffix.size() : 0;
  std::string shown(path);
  if (shown.size() > room) shown = room > 3 ? "..." + shown.substr(shown.size() - (room - 3)) : "";
  return shown + suffix;
}

}  // namespace

std::string SaveFilePath(const shell::Settings& settings) {
  return settings.homeDirectory + "\\" + kSaveFileName;
}

void SaveArticle(ui::Console& console, const shell::Settings& settings,
                 const std::vector<std::string>& lines) {
  const std::string path = SaveFilePath(settings);
  const Result<> saved = dos::AppendToSaveFile(path, lines);
  if (!saved.Ok()) {
    ui::ShowNotice(console, settings.Style(), SaveFailureText(path, saved.Reason()),
                   settings.noticeSeconds);
  }
}

void PrintArticle(ui::Console& console, const shell::Settings& settings,
                  const std::vector<std::string>& lines) {
  // A printer that is not there is passed over in silence. A failure's reason names lp or its
  // own words, and needs the whole notice line.
  const Result<dos::PrintOutcome> printed = dos::PrintRecord(lines);
  if (!printed.Ok()) ui::ShowNotice(console, settings.Style(), printed.Reason(), settings.noticeSeconds);
}

}  // namespace newskit::news
