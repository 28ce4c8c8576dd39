#include "packets/work_directory.h"

#include <string>

#include "dos/biosutil.h"
#include "dos/entry_kind.h"

namespace newskit::packets {
namespace {

constexpr const char* kSections = "*.USA";
constexpr const char* kTitleFiles = "*.OLR";

enum class TitleFiles {
  kWithSectionsOnly,  // "*.OLR" only when "*.USA" files were there
  kAlways,
};

// Deletes the packet files of the current directory.
void DeletePacketFiles(TitleFiles titles) {
  const bool sections = dos::FileExists(kSections) == 1;
  if (sections) dos::DeleteFiles(kSections);
  if ((sections || titles == TitleFiles::kAlways) && dos::FileExists(kTitleFiles) == 1) {
    dos::DeleteFiles(kTitleFiles);
  }
}

// Empties the work directory below the start directory, when there is a real one, and comes
// back to the start directory.
void EmptyWorkDirectory(const dos::StartDirectory& start, TitleFiles titles) {
  if (!dos::EnterRealSubdirectory(kWorkDirectoryName)) return;
  DeletePacketFiles(titles);
  start.Return();
}

// Why the work directory cannot be used, from what stands at its name now: the notice line.
std::string WhyNoWorkDirectory() {
  const std::string name(kWorkDirectoryName);
  switch (dos::KindOfEntry(kWorkDirectoryName)) {
    case dos::EntryKind::kFile: return name + " cannot be made: a file has its name";
    case dos::EntryKind::kLink: return name + " cannot be made: a link has its name";
    case dos::EntryKind::kOther: return name + " cannot be made: a special file is there";
    // A real directory that EnterRealSubdirectory refuses does not let this process in.
    case dos::EntryKind::kDirectory: return name + " cannot be entered: no permission";
    case dos::EntryKind::kNone: break;
  }
  return name + (dos::MayAddEntriesHere() ? " cannot be made: the file system refused"
                                          : " cannot be made: no write permission here");
}

}  // namespace

void LeaveWorkDirectory(const dos::StartDirectory& start) {
  start.Return();
  EmptyWorkDirectory(start, TitleFiles::kWithSectionsOnly);
}

Result<> EnterWorkDirectory() {
  constexpr std::string_view name = kWorkDirectoryName;
  if ((dos::FileExists(name) != 1 && dos::MakeDir(name) != 1) || !dos::EnterRealSubdirectory(name)) {
    return Failure{WhyNoWorkDirectory()};
  }
  DeletePacketFiles(TitleFiles::kAlways);
  return Success();
}

void RemoveStaleWorkDirectory(const dos::StartDirectory& start) {
  constexpr std::string_view name = kWorkDirectoryName;
  if (!dos::IsRealSubdirectory(name) || dos::RemoveDir(name) == 1) return;
  EmptyWorkDirectory(start, TitleFiles::kAlways);
  dos::RemoveDir(name);
}

}  // namespace newskit::packets
