#pragma once
// The save file: a DOS text file that only grows, one record appended at each save. The same
// record is what the printer is sent.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dos/start_directory.h"

namespace newskit::dos {

// How long a save waits for another reader's save to the same file.
inline constexpr std::chrono::milliseconds kSaveLockPatience{10000};

// The record of the lines: each line as it is, followed by CR LF, then two empty lines (CR LF,
// CR LF). No lines give the two empty lines alone.
std::string RecordText(const std::vector<std::string>& lines);

// Appends the record of the lines (CP437 bytes, written as they are) to the file, creating it
// under the name as spelled when it is missing; an existing file of any letter case is the one
// appended to. What the file held before is never touched: when the record cannot be written
// whole, the file is cut back to its former length and the failure is returned. The reason is the
// system's in words ("Permission denied", "No such file or directory", "Is a directory", "File
// too large", "No space left on device"), short enough for a notice line.
//
// Two readers may save to one file: the file is locked (an advisory lock, flock) from the moment
// its length is taken until the record is written or cut away again, so that a cut never takes
// another's record with it. A lock that another program holds longer than `lockPatience` fails
// the save with "the file is locked by another program".
Result<> AppendToSaveFile(std::string_view dosPath, const std::vector<std::string>& lines,
                          std::chrono::milliseconds lockPatience = kSaveLockPatience);

// The same for the file `dosName` (one name, any letter case) of the start directory itself,
// reached through the directory held open whatever its path or DOS name.
Result<> AppendToSaveFile(const StartDirectory& directory, std::string_view dosName,
                          const std::vector<std::string>& lines,
                          std::chrono::milliseconds lockPatience = kSaveLockPatience);

}  // namespace newskit::dos
