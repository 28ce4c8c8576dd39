#include "dos/host_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dos/posix.h"

namespace newskit::dos {

Result<> EnterHostDirectory(const char* path) {
  // Opened for reading first: a directory that may be entered but not read could not have its
  // packets listed, so it is refused here rather than later on the screen.
  const FileDescriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.Valid() || ::fchdir(directory.Get()) != 0) return Failure{ErrorText(errno)};
  return Success();
}

}  // namespace newskit::dos
