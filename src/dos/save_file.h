#pragma once
// The save file: a DOS text file that only grows, one record appended at each save. The same
// record is what the printer is sent.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace newskit::dos {

// The record of the lines: each line as it is, followed by CR LF, then two empty lines (CR LF,
// CR LF). No lines give the two empty lines alone.
std::string RecordText(const std::vector<std::string>& lines);

// Appends the record of the lines (CP437 bytes, written as they are) to the file, creating it
// under the name as spelled when it is missing; an existing file of any letter case is the one
// appended to. What the file held before is never touched: when the record cannot be written
// whole, the file is cut back to its former length and the failure is returned. The reason is the
// system's in words ("Permission denied", "No such file or directory", "Is a directory", "File
// too large", "No space left on device"), short enough for a notice line.
Result<> AppendToSaveFile(std::string_view dosPath, const std::vector<std::string>& lines);

}  // namespace newskit::dos
