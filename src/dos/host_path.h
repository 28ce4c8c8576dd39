#pragma once
// DOS path names on the host: drive C: is the root "/", "\" and "/" both separate components, each
// component is resolved against the host directory without regard to case (an exact match first),
// names are CP437 in the program and UTF-8 on the host. Nothing outside dos/ converts names.
//
// Resolution reaches every host entry whose name CP437 can spell, 8.3 or not, so that the
// directories on the way to the work area (/tmp/newskit-AbC123, /home/ann.smith) work in full
// paths; only the directory search hides names that are not valid 8.3. Letter case is folded for
// a to z only. "." and ".." are taken by name (".." of the root is an error, as in DOS).

#include <optional>
#include <string>
#include <string_view>

namespace newskit::dos {

// True for a valid DOS 8.3 name: 1 to 8 name characters, optionally "." and 1 to 3 extension
// characters, none of them a blank, a control code or one of . " / \ [ ] : | < > + = ; , * ?
bool IsValidDosName(std::string_view name);

// The host path of an existing DOS path (files and directories); nothing when a component is
// missing, the drive is not C: or the path cannot be represented.
std::optional<std::string> ResolveExisting(std::string_view dosPath);

// The host path at which a new entry of this DOS path is created: every component but the last
// resolved as above, the last spelled as the program spells it.
std::optional<std::string> ResolveForCreate(std::string_view dosPath);

// The DOS name of a host entry's name (UTF-8) when it is a valid 8.3 name, the only kind a
// listing shows.
std::optional<std::string> DosNameOf(std::string_view hostName);

// A host path (UTF-8) as CP437 text for the screen: "?" for each character code page 437 lacks,
// or for each byte of a name that is no UTF-8.
std::string HostPathInCp437(std::string_view hostPath);

// The host path the program looks for when it resolves this DOS path, for telling the user where
// it looked: each component as found on the host (in its letter case) as long as one is found,
// the rest as spelled, in UTF-8; a relative path from the current directory. Nothing when the
// drive is not C: (no host path stands for it).
std::optional<std::string> HostPathTried(std::string_view dosPath);

}  // namespace newskit::dos
