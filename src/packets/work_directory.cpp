#include "packets/work_directory.h"

#include <string>

#include "dos/entry_kind.h"
#include "dos/private_directory.h"

namespace newskit::packets {
namespace {

constexpr const char* kSections = "*.USA";
constexpr const char* kTitleFiles = "*.OLR";

enum class TitleFiles {
  kWithSectionsOnly,  // "*.OLR" only when "*.USA" files were there
  kAlways,
};

// Deletes the packet files of the current directory, the work directory, and what an unpacking
// cut short left behind. Links and special files of those names go too, never followed.
void DeletePacketFiles(TitleFiles titles) {
  const bool sections = dos::RemoveMatchingEntriesHere(kSections) > 0;
  if (sections || titles == TitleFiles::kAlways) dos::RemoveMatchingEntriesHere(kTitleFiles);
  dos::RemoveUnpackLeftoversHere();
}

// Empties the work directory below the start directory, when there is one the program may use,
// and comes back to the start directory.
void EmptyWorkDirectory(const dos::StartDirectory& start, TitleFiles titles) {
  if (dos::EnterPrivateDirectory(kWorkDirectoryName) != dos::PrivateEntry::kEntered) return;
  DeletePacketFiles(titles);
  start.Return();
}

// Why the work directory cannot be used, from what stands at its name: the notice line.
std::string WhyNoWorkDirectory(dos::PrivateEntry entry) {
  const std::string name(kWorkDirectoryName);
  switch (entry) {
    case dos::PrivateEntry::kFile: return name + " cannot be made: a file has its name";
    case dos::PrivateEntry::kLink: return name + " cannot be made: a link has its name";
    case dos::PrivateEntry::kOther: return name + " cannot be made: a special file is there";
    case dos::PrivateEntry::kOwnedByAnother: return name + " is not used: another user owns it";
    case dos::PrivateEntry::kOpenToOthers: return name + " is not used: others may write in it";
    case dos::PrivateEntry::kRefused: return name + " cannot be entered: no permission";
    case dos::PrivateEntry::kNone:
    case dos::PrivateEntry::kEntered: break;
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
  dos::PrivateEntry entry = dos::EnterPrivateDirectory(name);
  if (entry == dos::PrivateEntry::kNone && dos::MakePrivateDirectory(name)) {
    entry = dos::EnterPrivateDirectory(name);
  }
  if (entry != dos::PrivateEntry::kEntered) return Failure{WhyNoWorkDirectory(entry)};
  DeletePacketFiles(TitleFiles::kAlways);
  return Success();
}

bool ReenterWorkDirectory() {
  return dos::EnterPrivateDirectory(kWorkDirectoryName) == dos::PrivateEntry::kEntered;
}

void RemoveStaleWorkDirectory(const dos::StartDirectory& start) {
  constexpr std::string_view name = kWorkDirectoryName;
  if (!dos::IsRealSubdirectory(name) || dos::RemoveSubdirectoryHere(name)) return;
  // One of another user's, or open to others, is left as it is.
  EmptyWorkDirectory(start, TitleFiles::kAlways);
  dos::RemoveSubdirectoryHere(name);
}

}  // namespace newskit::packets
