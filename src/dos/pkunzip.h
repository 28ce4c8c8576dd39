#pragma once
// The in-process unzip program behind the `pkunzip` command: reads a ZIP archive with libarchive
// and writes its files, flat, into one directory. Nothing is ever written outside that directory or
// through a link, and a file appears under its name only once it has been read whole and checked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace newskit::dos {

// Bounds on what one archive may produce: held against the sizes the archive declares before
// anything is written, and counted on the bytes actually unpacked, since a declaration can lie.
inline constexpr int kMaxArchiveEntries = 256;
inline constexpr std::int64_t kMaxEntryBytes = std::int64_t{16} << 20;
inline constexpr std::int64_t kMaxArchiveBytes = std::int64_t{64} << 20;

// The longest reason a failure gives, so that a notice line holds it after the archive's name.
inline constexpr std::size_t kMaxReasonLength = 35;

// Whether a host name is one of the unpacker's temporary files (".pkunzip-" and 16 hex digits,
// ".tmp"), which a kill during unpacking may leave in the destination.
bool IsUnpackTempName(std::string_view hostName);

struct UnpackResult {
  // Success, or why unpacking stopped in at most kMaxReasonLength characters.
  Result<> outcome;
  // The host names of the files written, in archive order (a name written twice appears twice).
  // Files completed before a failure stay in the directory and are listed here.
  std::vector<std::string> files;
};

// Unpacks every regular file entry of the archive into the directory under its base name (the
// part after the last "/" or "\"), letter case kept. Entries that are no regular file or whose
// base name is no valid 8.3 DOS name are skipped. A file of the same name in any letter case is
// replaced. Fails on the first damaged, encrypted or unsupported entry, on a limit exceeded, and
// when the archive is no ZIP, is empty or yields no file. An archive whose central directory
// declares more than a limit allows is refused before anything is written.
UnpackResult UnpackArchive(const std::string& hostArchivePath,
                           const std::string& hostDestinationDir);

}  // namespace newskit::dos
