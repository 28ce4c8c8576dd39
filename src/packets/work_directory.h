#pragma once
// The life of the work directory "USAT$$$" below the start directory, where a packet is unpacked
// and read. Its packet files are those matching "*.USA" and "*.OLR".

#include <string_view>

namespace newskit::packets {

inline constexpr std::string_view kWorkDirectoryName = "USAT$$$";

// True when the DOS path names the work directory (its last seven characters).
bool IsWorkDirectory(std::string_view dosPath);

// Afterwards the parent of the work directory is current and the work directory holds no packet
// files. "*.OLR" files go only together with "*.USA" files.
void LeaveWorkDirectory();

// Afterwards the work directory exists, is current and holds no packet files. Returns false when
// it could not be made or entered (the current directory is then unchanged).
bool EnterWorkDirectory();

// Removes a work directory left by an earlier run as far as it can: one that still holds other
// files than packet files stays, with those files.
void RemoveStaleWorkDirectory(std::string_view startDirectory);

}  // namespace newskit::packets
