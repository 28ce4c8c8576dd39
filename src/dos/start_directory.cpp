#include "dos/start_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "dos/entry_kind.h"
#include "dos/path_parts.h"
#include "dos/posix.h"

namespace newskit::dos {
StartDirectory::~StartDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

StartDirectory::StartDirectory(StartDirectory&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

StartDirectory& StartDirectory::operator=(StartDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Result<StartDirectory> StartDirectory::Claim() {
  FileDescriptor directory(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.Valid()) {
    return Failure{"cannot open the current directory: " + ErrorText(errno)};
  }
  if (::flock(directory.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Failure{"another newskit is already reading packets in this directory"};
    }
    // A file system without locks: the run goes on unguarded rather than not at all.
  }
  return StartDirectory(directory.Release());
}

bool StartDirectory::Return() const { return fd_ >= 0 && ::fchdir(fd_) == 0; }

bool IsRealSubdirectory(std::string_view name) { return KindOfEntry(name) == EntryKind::kDirectory; }

bool EnterRealSubdirectory(std::string_view name) {
  const auto host = ResolveHere(name);
  if (!host) return false;
  // O_NOFOLLOW: a link put in the directory's place between a check and the change is refused too.
  const FileDescriptor directory(
      ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return directory.Valid() && ::fchdir(directory.Get()) == 0;
}

}  // namespace newskit::dos
