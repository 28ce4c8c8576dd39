#pragma once
// Entering a directory the user names by its host path (the command line's DIRECTORY), before
// the program claims the current directory as its start directory.

#include "base/result.h"

namespace newskit::dos {

// Makes the host directory `path` (as given: relative to the current directory or absolute, links
// followed, no DOS name matching) the current directory. Fails, with the reason in words ("No such
// file or directory", "Not a directory", "Permission denied"), when it is missing, is not a
// directory, or may not be read or entered; the current directory then stays.
Result<> EnterHostDirectory(const char* path);

}  // namespace newskit::dos
