#pragma once
// The life of the work directory "USAT$$$" below the start directory, where a packet is unpacked
// and read. Its packet files are those matching "*.USA" and "*.OLR". The work directory is only
// ever a real directory directly below the start directory: a link or anything else of that name
// is never entered, emptied or removed, and the way back is always the start directory itself.
// One of another user's, or one that others may write to, is not used: links planted in it could
// lead the program's writes anywhere.

#include <string_view>

#include "base/result.h"

#include "dos/start_directory.h"

namespace newskit::packets {

inline constexpr std::string_view kWorkDirectoryName = "USAT$$$";

// Afterwards the start directory is current and the work directory holds no packet files.
// "*.OLR" files go only together with "*.USA" files.
void LeaveWorkDirectory(const dos::StartDirectory& start);

// Run from the start directory. Afterwards the work directory exists (made mode 0700), is
// current and holds no packet files. Fails when it could not be made or entered, or may not be
// used, the current directory then unchanged, with the reason in at most 49 characters, the
// notice line: "USAT$$$ cannot be made: a file has its name", "... a link has its name", "... a
// special file is there" (a pipe, a socket, a device), "... no write permission here", "USAT$$$
// cannot be entered: no permission" for a real directory that refuses this process, "USAT$$$ is
// not used: another user owns it", "USAT$$$ is not used: others may write in it".
Result<> EnterWorkDirectory();

// Run from the start directory. Changes into the work directory as it stands, packet files and
// all, for reading on in it; false, the current directory unchanged, when it may not be used.
bool ReenterWorkDirectory();

// Run from the start directory at start-up. Removes a work directory left by an earlier run as
// far as it can: one that still holds other files than packet files stays, with those files.
void RemoveStaleWorkDirectory(const dos::StartDirectory& start);

}  // namespace newskit::packets
