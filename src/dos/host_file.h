#pragma once
// Opening a file by its DOS name: the name is resolved through host_path, and only a regular file
// is accepted (a directory, a pipe or a device never is), without ever blocking on the open.
// Internal to dos/.

#include <string_view>

#include "base/result.h"
#include "dos/posix.h"

namespace newskit::dos {

// The existing file, read-only; on failure the reason in words ("No such file or directory").
Result<FileDescriptor> OpenFileForReading(std::string_view dosName);

// The file for writing, created (as the name is spelled) when missing. `truncate` empties it,
// `append` makes every write go to its end. On failure the reason in words.
Result<FileDescriptor> OpenFileForWriting(std::string_view dosName, bool truncate, bool append);

}  // namespace newskit::dos
