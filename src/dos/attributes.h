#pragma once
// Attribute bits of a DOS directory entry and of a search mask, shared by the search that sets
// them and the services and listings that read them.

#include <cstdint>

namespace newskit::dos {

inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolume = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

// Search masks: ordinary files are always eligible; a mask bit adds the entries carrying it.
inline constexpr int kMaskFilesOnly = 0x00;
inline constexpr int kMaskFilesAndDirectories = kAttrDirectory;
inline constexpr int kMaskEverything = 0x3F;

}  // namespace newskit::dos
