#include "dos/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "dos/host_path.h"
#include "dos/path_parts.h"

namespace newskit::dos {

namespace {

Failure Because(int error) { return Failure{ErrorText(error)}; }

Result<FileDescriptor> OpenResolved(const std::optional<std::string>& hostPath, int flags) {
  // The directory is missing or the name cannot be a DOS file name.
  if (!hostPath) return Because(ENOENT);
  return OpenRegularAt(AT_FDCWD, hostPath->c_str(), flags);
}

}  // namespace

Result<FileDescriptor> OpenRegularAt(int dirFd, const char* path, int flags) {
  // Without blocking: a named pipe would hang the open otherwise.
  FileDescriptor fd(::openat(dirFd, path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.Valid()) return Because(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Because(errno);
  if (S_ISDIR(st.st_mode)) return Because(EISDIR);
  if (!S_ISREG(st.st_mode)) return Because(EINVAL);
  const int flagsNow = ::fcntl(fd.Get(), F_GETFL);
  if (flagsNow == -1 || ::fcntl(fd.Get(), F_SETFL, flagsNow & ~O_NONBLOCK) == -1) {
    return Because(errno);
  }
  return fd;
}

Result<FileDescriptor> OpenFileForReading(std::string_view dosName) {
  return OpenResolved(ResolveExisting(dosName), O_RDONLY);
}

Result<FileDescriptor> OpenFileForWriting(std::string_view dosName, bool truncate, bool append) {
  Result<FileDescriptor> file =
      OpenResolved(ResolveForCreate(dosName), O_WRONLY | O_CREAT | (append ? O_APPEND : 0));
  // Emptied only once it is known to be a regular file.
  if (file.Ok() && truncate && ::ftruncate(file->Get(), 0) != 0) return Because(errno);
  return file;
}

Result<FileDescriptor> OpenFileForReadingIn(int dirFd, std::string_view dosName) {
  const auto hostName = FindEntryIn(dirFd, dosName);
  if (!hostName) return Because(ENOENT);
  return OpenRegularAt(dirFd, hostName->c_str(), O_RDONLY);
}

Result<FileDescriptor> OpenFileForAppendingIn(int dirFd, std::string_view dosName) {
  std::optional<std::string> hostName = FindEntryIn(dirFd, dosName);
  if (!hostName) {
    if (!IsValidDosName(dosName)) return Because(EINVAL);
    hostName = cp437::ToUtf8(dosName);
  }
  return OpenRegularAt(dirFd, hostName->c_str(), O_WRONLY | O_CREAT | O_APPEND);
}

Result<FileDescriptor> CreateFreshFileIn(int dirFd, std::string_view dosName) {
  if (!IsValidDosName(dosName)) return Because(EINVAL);
  // Every spelling of the name goes, so that the new file is the one a case-blind lookup finds.
  for (const std::string& hostName : EntryNamesIn(dirFd)) {
    const auto name = cp437::FromUtf8(hostName);
    if (!name || !SameDosName(*name, dosName)) continue;
    struct stat st {};
    if (::fstatat(dirFd, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) return Because(EISDIR);
    if (::unlinkat(dirFd, hostName.c_str(), 0) != 0 && errno != ENOENT) return Because(errno);
  }
  const std::string spelled = cp437::ToUtf8(dosName);
  FileDescriptor fd(::openat(dirFd, spelled.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
  // EEXIST: something was put there between the removal and the creation; it is not ours.
  if (!fd.Valid()) return Because(errno);
  return fd;
}

}  // namespace newskit::dos
