#pragma once
// Terminal input -> DOS key strings. The decoding of one ncurses input value is a pure function;
// the key set-up (which escape sequences ncurses recognises) acts on the current ncurses screen
// and is shared by the console and its tests.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/console/keys.h"

namespace newskit::ui::terminal {

// Key codes of our own for the keys ncurses has no code for. They lie above the codes ncurses
// gives to the extended key capabilities of a terminal description and below 65536, the limit
// of ncurses' key tables.
inline constexpr int kKeyCodeCtrlLeft = 0x7E00;
inline constexpr int kKeyCodeCtrlRight = 0x7E01;

enum class InputKind {
  kKey,        // `key` holds the DOS key string
  kIgnore,     // nothing for the program (a resize, a mouse report)
  kInterrupt,  // Ctrl+C arriving as a byte: ends the program as SIGINT does
  kSuspend,    // Ctrl+Z arriving as a byte: suspends as SIGTSTP does
};

struct TerminalInput {
  InputKind kind = InputKind::kIgnore;
  Key key;
  bool operator==(const TerminalInput&) const = default;
};

// One value from wget_wch: a function key code (KEY_CODE_YES) or a typed character.
TerminalInput DecodeTerminalInput(bool functionKey, std::uint32_t code);

// Makes the current ncurses screen recognise the key sequences of its terminal description and
// the common alternatives of xterm, tmux/screen, rxvt and the Linux console. Call after keypad().
void SetUpTerminalKeys();

// Reads and decodes the next input of stdscr (nodelay or not, as stdscr is set); nothing when
// none is waiting.
std::optional<TerminalInput> ReadTerminalInput();

}  // namespace newskit::ui::terminal
