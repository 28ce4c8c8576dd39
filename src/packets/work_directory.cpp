#include "packets/work_directory.h"

#include <string>

#include "dos/biosutil.h"

namespace newskit::packets {
namespace {

constexpr const char* kSections = "*.USA";
constexpr const char* kTitleFiles = "*.OLR";

// Deletes the packet files of the current directory; title files only when sections were there.
void DeletePacketFiles() {
  if (dos::FileExists(kSections) == 1) {
    dos::DeleteFiles(kSections);
    dos::DeleteFiles(kTitleFiles);
  }
}

}  // namespace

bool IsWorkDirectory(std::string_view dosPath) {
  return dosPath.size() >= kWorkDirectoryName.size() &&
         dosPath.substr(dosPath.size() - kWorkDirectoryName.size()) == kWorkDirectoryName;
}

void LeaveWorkDirectory() {
  if (IsWorkDirectory(dos::QueryCurrentDirectory())) {
    DeletePacketFiles();
    dos::ChangeDir("..");
    return;
  }
  const std::string name(kWorkDirectoryName);
  if (dos::DirectoryExists(name) == 1 && dos::ChangeDir(name) == 1) {
    DeletePacketFiles();
    dos::ChangeDir("..");
  }
}

bool EnterWorkDirectory() {
  const std::string name(kWorkDirectoryName);
  if (dos::DirectoryExists(name) != 1 && dos::MakeDir(name) != 1) return false;
  if (dos::ChangeDir(name) != 1) return false;
  if (dos::FileExists(kSections) == 1) dos::DeleteFiles(kSections);
  if (dos::FileExists(kTitleFiles) == 1) dos::DeleteFiles(kTitleFiles);
  return true;
}

void RemoveStaleWorkDirectory(std::string_view startDirectory) {
  const std::string name(kWorkDirectoryName);
  if (IsWorkDirectory(startDirectory)) {
    if (dos::FileExists("*.*") == 1) {
      if (dos::FileExists(kSections) == 1) dos::DeleteFiles(kSections);
      if (dos::FileExists(kTitleFiles) == 1) dos::DeleteFiles(kTitleFiles);
    }
    dos::ChangeDir("..");
    dos::RemoveDir(name);
    return;
  }
  // At start-up the start directory is the current one; the work directory is found by its own
  // name, which works even where the start directory's DOS form cannot name it.
  if (dos::DirectoryExists(name) != 1) return;
  if (dos::RemoveDir(name) == 1) return;
  if (dos::ChangeDir(name) != 1) return;
  dos::DeleteFiles(kSections);
  dos::DeleteFiles(kTitleFiles);
  dos::ChangeDir("..");
  dos::RemoveDir(name);
}

}  // namespace newskit::packets
