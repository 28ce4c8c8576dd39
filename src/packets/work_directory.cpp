#include "packets/work_directory.h"

#include "dos/biosutil.h"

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

}  // namespace

void LeaveWorkDirectory(const dos::StartDirectory& start) {
  start.Return();
  EmptyWorkDirectory(start, TitleFiles::kWithSectionsOnly);
}

bool EnterWorkDirectory() {
  constexpr std::string_view name = kWorkDirectoryName;
  if (dos::FileExists(name) != 1 && dos::MakeDir(name) != 1) return false;
  if (!dos::EnterRealSubdirectory(name)) return false;
  DeletePacketFiles(TitleFiles::kAlways);
  return true;
}

void RemoveStaleWorkDirectory(const dos::StartDirectory& start) {
  constexpr std::string_view name = kWorkDirectoryName;
  if (!dos::IsRealSubdirectory(name) || dos::RemoveDir(name) == 1) return;
  EmptyWorkDirectory(start, TitleFiles::kAlways);
  dos::RemoveDir(name);
}

}  // namespace newskit::packets
