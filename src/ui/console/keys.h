#pragma once
// Keys. The design's key strings stay the vocabulary of the tables and tests: one character for
// an ordinary key, NUL and the scan code for an extended key. What travels from the console to a
// widget is a Key value: a typed character or a named key, never a string to pick apart, so that
// a typed letter whose code is some key's scan code stays a letter except where a widget says
// otherwise.

#include <cstdint>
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
inline constexpr int kScanF1 = 59;
inline constexpr int kScanF3 = 61;
inline constexpr int kScanShiftF3 = 86;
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
inline const std::string kF1 = Extended(kScanF1);
inline const std::string kF3 = Extended(kScanF3);
inline const std::string kShiftF3 = Extended(kScanShiftF3);
inline const std::string kUnknown = Extended(kScanUnknown);

// The code the menu bar and the choice box act on: the last character of the key string.
inline int LastCode(std::string_view key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key.back());
}
inline bool IsExtended(std::string_view key) { return key.size() == 2; }

}  // namespace newskit::ui::keys

namespace newskit::ui {

// The extended keys the program acts on, by name.
enum class NamedKey : std::uint8_t {
  kUnknown,  // an extended key the program has no use for (or no code for)
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCtrlLeft, kCtrlRight,
  kF1, kF3, kShiftF3,
};

class Key {
 public:
  // No key.
  Key() = default;
  // The key of a key string: one character is that character typed (Enter 13, Esc 27, Backspace 8
  // and the other control codes included), NUL and a scan code an extended key, "" none. Not
  // explicit: the key strings of the tables and tests read as keys.
  Key(std::string_view keyString);  // NOLINT(google-explicit-constructor)
  Key(const std::string& keyString) : Key(std::string_view(keyString)) {}  // NOLINT
  Key(const char* keyString) : Key(std::string_view(keyString)) {}        // NOLINT

  static Key Typed(char code);
  static Key Extended(int scanCode);

  bool IsNone() const { return kind_ == Kind::kNone; }
  // A character typed, its CP437 code: a control code (below 32, or 127) or a printable one.
  bool IsTyped() const { return kind_ == Kind::kTyped; }
  bool IsTyped(char code) const { return IsTyped() && code_ == static_cast<std::uint8_t>(code); }
  char Character() const { return static_cast<char>(code_); }
  // An extended key, and which.
  bool IsNamed() const { return kind_ == Kind::kExtended; }
  NamedKey Name() const;
  bool Is(NamedKey name) const { return IsNamed() && Name() == name; }

  // The key as the design wrote it, and the code its menu bar and choice box read: the last
  // character of that string, the same for a typed letter and the extended key of that scan
  // code (K and Left, M and Right, H and Up, P and Down).
  std::string KeyString() const;
  int DosCode() const { return IsNone() ? -1 : code_; }

  bool operator==(const Key&) const = default;

 private:
  enum class Kind : std::uint8_t { kNone, kTyped, kExtended };
  Kind kind_ = Kind::kNone;
  std::uint8_t code_ = 0;  // the character's code, or the scan code
};

}  // namespace newskit::ui
