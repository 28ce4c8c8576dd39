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

}  // namespace newskit::dos
