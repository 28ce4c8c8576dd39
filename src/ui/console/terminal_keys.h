#pragma once
// Terminal input -> DOS key strings and mouse reports. The decoding of one ncurses input value is
// a pure function; the key set-up (which escape sequences ncurses recognises) acts on the current
// ncurses screen and is shared by the console and its tests.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/console/keys.h"
#include "ui/console/terminal_mouse.h"

namespace newskit::ui::terminal {

// Key codes of our own for the keys ncurses has no code for. They lie above the codes ncurses
// gives to the extended key capabilities of a terminal description and below 65536, the limit
// of ncurses' key tables.
inline constexpr int kKeyCodeCtrlLeft = 0x7E00;
inline constexpr int kKeyCodeCtrlRight = 0x7E01;
inline constexpr int kKeyCodeShiftF3 = 0x7E02;
// The openings of a mouse report (terminal_mouse.h), ESC [ < and ESC [ M: the rest of the report
// follows them.
inline constexpr int kKeyCodeMouseSgr = 0x7E03;
inline constexpr int kKeyCodeMouseX10 = 0x7E04;

enum class InputKind {
  kKey,        // `key` holds the DOS key string
  kMouse,      // `mouse` holds the report, in terminal cells
  kIgnore,     // nothing for the program (a resize, a mouse report it has no use for)
  kInterrupt,  // Ctrl+C arriving as a byte: ends the program as SIGINT does
  kSuspend,    // Ctrl+Z arriving as a byte: suspends as SIGTSTP does
};

struct TerminalInput {
  TerminalInput() = default;
  TerminalInput(InputKind kind, const Key& key) : kind(kind), key(key) {}
  explicit TerminalInput(const TerminalMouse& mouse) : kind(InputKind::kMouse), mouse(mouse) {}

  InputKind kind = InputKind::kIgnore;
  Key key;
  TerminalMouse mouse;
  bool operator==(const TerminalInput&) const = default;
};

// One value from wget_wch: a function key code (KEY_CODE_YES) or a typed character. The opening of
// a mouse report decodes as kIgnore: ReadTerminalInput reads the rest.
TerminalInput DecodeTerminalInput(bool functionKey, std::uint32_t code);

// Makes the current ncurses screen recognise the key sequences of its terminal description and
// the common alternatives of xterm, tmux/screen, rxvt and the Linux console. Call after keypad().
void SetUpTerminalKeys();

// Reads and decodes the next input of stdscr (nodelay or not, as stdscr is set); nothing when
// none is waiting. After the opening of a mouse report the rest is read too, waiting a moment for
// it where it comes late; a report cut short or not well formed is dropped (kIgnore).
std::optional<TerminalInput> ReadTerminalInput();

}  // namespace newskit::ui::terminal
