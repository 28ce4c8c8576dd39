#pragma once
// Opening a file by its DOS name: the name is resolved through host_path, and only a regular file
// is accepted (a directory, a pipe or a device never is), without ever blocking on the open.
// Internal to dos/.

#include <string_view>

namespace newskit::dos {

// A descriptor of the existing file, read-only; -1 with `error` set to an errno value.
int OpenFileForReading(std::string_view dosName, int& error);

// A descriptor for writing, the file created (as the name is spelled) when missing. `truncate`
// empties it, `append` makes every write go to its end. -1 with `error` set.
int OpenFileForWriting(std::string_view dosName, bool truncate, bool append, int& error);

}  // namespace newskit::dos
