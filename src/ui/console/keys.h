#pragma once
// Keys are DOS key strings: one character for an ordinary key, NUL and the scan code for an
// extended key.

#include <string>
#include <string_view>

namespace newskit::ui::keys {

inline constexpr char kEnterCode = 13;
inline constexpr char kEscCode = 27;
inline constexpr char kSpaceCode = 32;
inline constexpr char kBackspaceCode = 8;
inline constexpr char kCtrlDCode = 4;
inline constexpr char kCtrlTCode = 20;

inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPgUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPgDn = 81;
inline constexpr int kScanIns = 82;
inline constexpr int kScanDel = 83;
inline constexpr int kScanCtrlLeft = 115;
inline constexpr int kScanCtrlRight = 116;
// A key the program has no code for (a character outside CP437, an unknown function key): an
// extended key that no widget accepts.
inline constexpr int kScanUnknown = 0;

inline std::string Ordinary(char code) { return std::string(1, code); }
inline std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

inline const std::string kEnter = Ordinary(kEnterCode);
inline const std::string kEsc = Ordinary(kEscCode);
inline const std::string kSpace = Ordinary(kSpaceCode);
inline const std::string kBackspace = Ordinary(kBackspaceCode);
inline const std::string kHome = Extended(kScanHome);
inline const std::string kUp = Extended(kScanUp);
inline const std::string kPgUp = Extended(kScanPgUp);
inline const std::string kLeft = Extended(kScanLeft);
inline const std::string kRight = Extended(kScanRight);
inline const std::string kEnd = Extended(kScanEnd);
inline const std::string kDown = Extended(kScanDown);
inline const std::string kPgDn = Extended(kScanPgDn);
inline const std::string kIns = Extended(kScanIns);
inline const std::string kDel = Extended(kScanDel);
inline const std::string kCtrlLeft = Extended(kScanCtrlLeft);
inline const std::string kCtrlRight = Extended(kScanCtrlRight);
inline const std::string kUnknown = Extended(kScanUnknown);

// The code the menu bar and the choice box act on: the last character of the key string.
inline int LastCode(std::string_view key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key.back());
}
inline bool IsExtended(std::string_view key) { return key.size() == 2; }

}  // namespace newskit::ui::keys
