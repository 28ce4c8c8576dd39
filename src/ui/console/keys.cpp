/*
 * Turns key strings into Key values and back. One character becomes a typed key, NUL plus a scan
 * code an extended one. Both factories go through the string constructor, and the kind is kept
 * beside the code because the two kinds share the same numbers.
 */
#include "ui/console/keys.h"

namespace newskit::ui {

// A string of another length, or of two characters not starting with NUL, matches neither branch
// and leaves the defaults: no key, code 0.
Key::Key(std::string_view keyString) {
  if (keyString.size() == 1) {
    kind_ = Kind::kTyped;
    code_ = static_cast<std::uint8_t>(keyString[0]);
  } else if (keyString.size() == 2 && keyString[0] == '\0') {
    kind_ = Kind::kExtended;
    code_ = static_cast<std::uint8_t>(keyString[1]);
  }
}

Key Key::Typed(char code) { return Key(std::string_view(&code, 1)); }

Key Key::Extended(int scanCode) { return Key(keys::Extended(scanCode)); }

NamedKey Key::Name() const {
  // A typed H has code 72, the same as kScanUp, so without this check it would be named kUp.
  if (!IsNamed()) return NamedKey::kUnknown;
  switch (code_) {
    case keys::kScanUp: return NamedKey::kUp;
    case keys::kScanDown: return NamedKey::kDown;
    case keys::kScanLeft: return NamedKey::kLeft;
    case keys::kScanRight: return NamedKey::kRight;
    case keys::kScanHome: return NamedKey::kHome;
    case keys::kScanEnd: return NamedKey::kEnd;
    case keys::kScanPgUp: return NamedKey::kPgUp;
    case keys::kScanPgDn: return NamedKey::kPgDn;
    case keys::kScanIns: return NamedKey::kIns;
    case keys::kScanDel: return NamedKey::kDel;
    case keys::kScanCtrlLeft: return NamedKey::kCtrlLeft;
    case keys::kScanCtrlRight: return NamedKey::kCtrlRight;
    case keys::kScanF1: return NamedKey::kF1;
    case keys::kScanF3: return NamedKey::kF3;
    case keys::kScanShiftF3: return NamedKey::kShiftF3;
    default: return NamedKey::kUnknown;
  }
}

std::string Key::KeyString() const {
  switch (kind_) {
    case Kind::kTyped: return keys::Ordinary(static_cast<char>(code_));
    case Kind::kExtended: return keys::Extended(code_);
    case Kind::kNone: break;
  }
  return "";
}

}  // namespace newskit::ui
