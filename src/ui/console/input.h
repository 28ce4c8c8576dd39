#pragma once
// What the console hands a widget: a key, or a mouse event. A click travels the same way as a key
// without pretending to be one: a widget that wants keys only never sees it.

#include <cstdint>
#include <variant>

#include "ui/console/keys.h"

namespace newskit::ui {

enum class MouseButton : std::uint8_t { kLeft, kMiddle, kRight };

// A button pressed, or one notch of the wheel, over a cell of the 80 x 25 screen (1-based) or
// outside it (a terminal larger than the screen has cells around it).
struct MouseEvent {
  enum class Kind : std::uint8_t { kPress, kWheelUp, kWheelDown };
  Kind kind = Kind::kPress;
  MouseButton button = MouseButton::kLeft;  // for kPress
  int row = 0;  // 0 (with col 0): outside the screen
  int col = 0;

  static constexpr MouseEvent Press(MouseButton button, int row, int col) {
    return {Kind::kPress, button, row, col};
  }
  static constexpr MouseEvent Click(int row, int col) { return Press(MouseButton::kLeft, row, col); }
  static constexpr MouseEvent WheelUp(int row, int col) {
    return {Kind::kWheelUp, MouseButton::kLeft, row, col};
  }
  static constexpr MouseEvent WheelDown(int row, int col) {
    return {Kind::kWheelDown, MouseButton::kLeft, row, col};
  }

  bool OnScreen() const { return row >= 1 && col >= 1; }
  // The left button: what the widgets take for a click. The others are left to the terminal's
  // own use (paste, its menu) and do nothing here.
  bool IsClick() const { return kind == Kind::kPress && button == MouseButton::kLeft; }
  bool IsPress() const { return kind == Kind::kPress; }
  // 1 for a notch down, -1 for one up, 0 for a press.
  int WheelDirection() const {
    return kind == Kind::kWheelDown ? 1 : kind == Kind::kWheelUp ? -1 : 0;
  }
  bool operator==(const MouseEvent&) const = default;
};

class Input {
 public:
  Input(const Key& key) : value_(key) {}           // NOLINT(google-explicit-constructor)
  Input(const MouseEvent& mouse) : value_(mouse) {}  // NOLINT(google-explicit-constructor)

  bool IsKey() const { return std::holds_alternative<Key>(value_); }
  bool IsMouse() const { return std::holds_alternative<MouseEvent>(value_); }
  // The key (no key for a mouse event) and the mouse event (only for one).
  Key AsKey() const { return IsKey() ? std::get<Key>(value_) : Key(); }
  const MouseEvent& Mouse() const { return std::get<MouseEvent>(value_); }

  bool operator==(const Input&) const = default;

 private:
  std::variant<Key, MouseEvent> value_;
};

}  // namespace newskit::ui
