#pragma once
// The pieces of DOS path resolution that the search, the file modules and the directory services
// share. Internal to dos/.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace newskit::dos {

// A DOS path split into its components (CP437, empty components dropped). The drive, when given,
// has been checked to be C:.
struct DosPathParts {
  bool absolute = false;           // began with "\" or "/" after the drive
  bool trailingSeparator = false;  // ended with "\" or "/"
  std::vector<std::string> components;
};

// Nothing when the drive is not C:. The text counts up to its first NUL byte.
std::optional<DosPathParts> SplitDosPath(std::string_view dosPath);

// The host directory named by the first `count` components (the process's working directory for
// a relative path); nothing unless it exists and is a directory.
std::optional<std::string> ResolveDirectoryPart(const DosPathParts& parts, std::size_t count);

// The host path of `component` (CP437, no wildcards) inside a host directory: the entry spelled
// exactly so, else the first in name order whose name equals it without regard to case.
std::optional<std::string> ResolveComponent(const std::string& hostDirectory,
                                            std::string_view component);

// The host name of the entry `component` (CP437, no wildcards) of the open directory `dirFd`,
// chosen as ResolveComponent chooses; nothing when there is none. Nothing but the descriptor is
// used, so no link on the way to the directory and no rename of it can lead elsewhere.
std::optional<std::string> FindEntryIn(int dirFd, std::string_view component);

// The host names of the entries of the open directory `dirFd` ("." and ".." left out), in the
// order the host gives them; none when it cannot be read.
std::vector<std::string> EntryNamesIn(int dirFd);

// The CP437 name of a host entry when it is a valid 8.3 name, the only kind a search shows.
std::optional<std::string> VisibleDosName(std::string_view hostName);

std::string JoinHostPath(const std::string& directory, std::string_view name);
std::string ParentHostPath(const std::string& hostPath);
std::optional<std::string> CurrentHostDirectory();
// The host path of an entry `name` (one component, up to its first NUL) of the current
// directory, resolved as above; nothing when there is none.
std::optional<std::string> ResolveHere(std::string_view name);

}  // namespace newskit::dos
