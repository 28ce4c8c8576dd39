#include "dos/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "dos/host_path.h"

namespace newskit::dos {

namespace {

Failure Because(int error) { return Failure{ErrorText(error)}; }

// Opens the host file without blocking (a named pipe would hang the open otherwise), makes sure it
// is a regular file and drops the non-blocking flag again.
Result<FileDescriptor> OpenRegular(const std::optional<std::string>& hostPath, int flags) {
  // The directory is missing or the name cannot be a DOS file name.
  if (!hostPath) return Because(ENOENT);
  FileDescriptor fd(::open(hostPath->c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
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

}  // namespace

Result<FileDescriptor> OpenFileForReading(std::string_view dosName) {
  return OpenRegular(ResolveExisting(dosName), O_RDONLY);
}

Result<FileDescriptor> OpenFileForWriting(std::string_view dosName, bool truncate, bool append) {
  Result<FileDescriptor> file =
      OpenRegular(ResolveForCreate(dosName), O_WRONLY | O_CREAT | (append ? O_APPEND : 0));
  // Emptied only once it is known to be a regular file.
  if (file.Ok() && truncate && ::ftruncate(file->Get(), 0) != 0) return Because(errno);
  return file;
}

}  // namespace newskit::dos
