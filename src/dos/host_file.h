#pragma once
// Opening a file by its DOS name: the name is resolved through host_path, and only a regular file
// is accepted (a directory, a pipe or a device never is), without ever blocking on the open.
// The `...In` forms open an entry of a directory held open (the start directory, the work
// directory as the current one) through its descriptor, never through its path. Internal to dos/.

#include <string_view>

#include "base/result.h"
#include "dos/posix.h"

namespace newskit::dos {

// The existing file, read-only; on failure the reason in words ("No such file or directory").
Result<FileDescriptor> OpenFileForReading(std::string_view dosName);

// The file for writing, created (as the name is spelled) when missing. `truncate` empties it,
// `append` makes every write go to its end. On failure the reason in words.
Result<FileDescriptor> OpenFileForWriting(std::string_view dosName, bool truncate, bool append);

// The entry `dosName` (one component, any letter case) of the directory `dirFd`, read-only.
Result<FileDescriptor> OpenFileForReadingIn(int dirFd, std::string_view dosName);

// The entry `dosName` of the directory `dirFd` for appending, created as spelled when missing.
Result<FileDescriptor> OpenFileForAppendingIn(int dirFd, std::string_view dosName);

// A new, empty file `dosName` in the directory `dirFd`: whatever stood at that name in any letter
// case (a file, a link, a pipe; never a directory, which fails the call with "Is a directory") is
// removed first without being followed, and the file is created with O_EXCL and O_NOFOLLOW, so
// nothing outside the directory is ever created, cut or written through it.
Result<FileDescriptor> CreateFreshFileIn(int dirFd, std::string_view dosName);

// Opens `path` (relative to `dirFd`) without blocking, and keeps it only when it is a regular
// file; the non-blocking flag is dropped again. Fails with the reason in words.
Result<FileDescriptor> OpenRegularAt(int dirFd, const char* path, int flags);

}  // namespace newskit::dos
