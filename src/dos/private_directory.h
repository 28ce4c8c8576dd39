#pragma once
// A directory the program keeps for itself directly below the current directory (the work
// directory): made mode 0700 whatever the umask, and used only when it is a real directory (not a
// link to one), owned by the user running the program and closed to everyone else, since files
// others can plant in it (links above all) would make the program read or write what it never
// meant to. Once entered it is the current directory by its descriptor, and everything below
// acts on it through that descriptor (AT_FDCWD), never through a path: a rename or a link put
// in its place meanwhile changes nothing of what is created or removed.

#include <string_view>

namespace newskit::dos {

enum class PrivateEntry {
  kEntered,           // it is the current directory now
  kNone,              // no entry of that name in any letter case
  kLink,              // a symbolic link has the name, wherever it leads
  kFile,              // a regular file has the name
  kOther,             // a named pipe, a socket or a device has the name
  kOwnedByAnother,    // a directory of another user
  kOpenToOthers,      // a directory of the user's own that its group or others may write to
  kRefused,           // a directory of the user's own that does not let this process in
};

// Makes the subdirectory `name` (a DOS name) of the current directory, mode 0700; false when it
// cannot be made.
bool MakePrivateDirectory(std::string_view name);

// Changes into the subdirectory `name` (found in any letter case) of the current directory when
// it is one the program may keep files in; otherwise the current directory stays and the answer
// says why not.
PrivateEntry EnterPrivateDirectory(std::string_view name);

// Whether `name` is a directory of the current directory itself: not a link to one, not a file.
bool IsRealSubdirectory(std::string_view name);

// Removes from the current directory every entry but a directory whose name, as a DOS search
// would see it, matches `pattern` (one component, DOS wildcards, any letter case): files, links
// (never followed) and special files alike. Returns how many entries matched.
int RemoveMatchingEntriesHere(std::string_view pattern);

// Removes from the current directory the unpacker's temporary files, which a kill during
// unpacking leaves behind under names no DOS search shows.
void RemoveUnpackLeftoversHere();

// Removes the empty subdirectory `name` (not a link) of the current directory; false when it is
// not there, not empty or cannot be removed.
bool RemoveSubdirectoryHere(std::string_view name);

}  // namespace newskit::dos
