#pragma once
// A file of fixed-length records by DOS name: each record is read or written at its offset and no
// other byte of the file is touched. The file is opened and closed within each call.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace newskit::dos {

// The number of whole records; nothing when the file does not exist or cannot be read.
std::optional<long> RecordCount(std::string_view dosName, std::size_t recordSize);

// Record n (1-based); nothing when the file cannot be read or the record is not whole.
std::optional<std::string> ReadRecord(std::string_view dosName, std::size_t recordSize, long n);

// Writes record n (1-based), creating the file when it is missing. `record` must be recordSize
// bytes. On failure the reason in words fit for a notice.
Result<> WriteRecord(std::string_view dosName, std::size_t recordSize, long n,
                     std::string_view record);

}  // namespace newskit::dos
