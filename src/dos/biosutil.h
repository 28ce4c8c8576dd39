#pragma once
// The DOS services the program asks about files, directories and the printer, carried out on the
// host file system (drive C: is "/", names are matched without regard to case, only valid 8.3
// names are visible). Status values are DOS's: 1 = done and 0 = failed for the services; 0 =
// found for the search primitives.

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/attributes.h"

namespace newskit::dos {

inline constexpr std::size_t kFindBufferSize = 43;

// Where the fields of a find buffer begin (bytes 0-20 belong to the search).
inline constexpr std::size_t kFindAttributeAt = 21;
inline constexpr std::size_t kFindTimeAt = 22;  // 2 bytes, little-endian
inline constexpr std::size_t kFindDateAt = 24;  // 2 bytes, little-endian
inline constexpr std::size_t kFindSizeAt = 26;  // 4 bytes, little-endian
inline constexpr std::size_t kFindNameAt = 30;  // 13 bytes, NUL-terminated
inline constexpr std::size_t kFindNameWidth = 13;

// Search status.
inline constexpr int kFound = 0;
inline constexpr int kNoMoreEntries = 1;
inline constexpr int kBadBuffer = 2;

// A directory search: `buffer` becomes the 43-byte find buffer (bytes 0-20 identify the search,
// 21 attribute, 22-23 time word, 24-25 date word, 26-29 size, 30-42 name NUL-terminated).
int FindFirstEntry(std::string_view pattern, std::string& buffer, int mask);
int FindNextEntry(std::string& buffer);

int FileExists(std::string_view name);       // any entry matches (mask 3Fh)
int DirectoryExists(std::string_view name);  // a directory or ordinary file matches (mask 10h)

std::string QueryCurrentDrive();  // "C:"
// "C:\" at the root, else "C:\home\ann" (host letter case kept); "" for a drive other than C:.
std::string QueryCurrentDirectory(std::string_view drive = "");

int ChangeDir(std::string_view path);
int MakeDir(std::string_view path);
int RemoveDir(std::string_view path);
int DeleteFiles(std::string_view pattern);

// Printer readiness by the DOS rule over the status byte: 0 only when the I/O-error, selected and
// out-of-paper bits are all clear.
int PrinterReadyFromStatus(std::uint8_t status);
// The status byte of the host's printer: 90h when an `lp` program is on the search path, else 00h.
std::uint8_t PrinterStatus(int printer);
int PrinterReady(int printer);

}  // namespace newskit::dos
