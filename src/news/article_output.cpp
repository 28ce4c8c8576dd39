#include "news/article_output.h"

#include "dos/dos_path.h"
#include "dos/host_path.h"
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

std::string SaveFilePath(const shared::Settings& settings) {
  return dos::JoinDosPath(settings.homeDirectory, kSaveFileName);
}

void SaveArticle(ui::Console& console, const shared::Settings& settings,
                 const shared::RunState& state, const dos::StartDirectory& startDirectory,
                 const std::vector<std::string>& lines) {
  Result<> saved = Success();
  std::string shownPath = SaveFilePath(settings);
  if (settings.homeDirectory == state.startDosPath) {
    // The start directory is held open: its save file is reached through it, even where its DOS
    // text cannot name it (a path with letters code page 437 lacks).
    saved = dos::AppendToSaveFile(startDirectory, kSaveFileName, lines);
    if (!startDirectory.IsNamedBy(state.startDosPath)) {
      shownPath = dos::HostPathInCp437(startDirectory.HostPath() + "/" + kSaveFileName);
    }
  } else {
    saved = dos::AppendToSaveFile(shownPath, lines);
    // A home directory that does not resolve is told by the host path looked for, which says
    // where the program looked; a drive other than C: has none and keeps its DOS path.
    if (!saved.Ok() && !dos::ResolveExisting(settings.homeDirectory)) {
      if (const auto tried = dos::HostPathTried(shownPath)) shownPath = dos::HostPathInCp437(*tried);
    }
  }
  if (!saved.Ok()) {
    ui::ShowNotice(console, settings.Style(), SaveFailureText(shownPath, saved.Reason()),
                   settings.noticeSeconds);
  }
}

void PrintArticle(ui::Console& console, const shared::Settings& settings,
                  const std::vector<std::string>& lines) {
  // A printer that is not there is passed over in silence. A failure's reason names lp or its
  // own words, and needs the whole notice line.
  const Result<dos::PrintOutcome> printed = dos::PrintRecord(lines);
  if (!printed.Ok()) ui::ShowNotice(console, settings.Style(), printed.Reason(), settings.noticeSeconds);
}

}  // namespace newskit::news
