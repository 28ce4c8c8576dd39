#include "dos/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/host_path.h"

namespace newskit::dos {

namespace {

// Makes sure the descriptor is a regular file and drops the non-blocking flag used to open it.
int AcceptRegular(int fd, int& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1) return fd;
    error = errno;
  }
  ::close(fd);
  return -1;
}

}  // namespace

int OpenFileForReading(std::string_view dosName, int& error) {
  const auto host = ResolveExisting(dosName);
  if (!host) {
    error = ENOENT;
    return -1;
  }
  // Non-blocking so that a named pipe cannot hang the open; it is refused just after.
  const int fd = ::open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  return AcceptRegular(fd, error);
}

int OpenFileForWriting(std::string_view dosName, bool truncate, bool append, int& error) {
  const auto host = ResolveForCreate(dosName);
  if (!host) {
    // The directory is missing or the name cannot be a DOS file name.
    error = ENOENT;
    return -1;
  }
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (append) flags |= O_APPEND;
  const int fd = ::open(host->c_str(), flags, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (AcceptRegular(fd, error) < 0) return -1;
  // Emptied only once it is known to be a regular file.
  if (truncate && ::ftruncate(fd, 0) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace newskit::dos
