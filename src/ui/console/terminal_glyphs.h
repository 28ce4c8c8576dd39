#pragma once
// What stands in for a code page 437 character on a terminal whose locale is not UTF-8: a
// character of the terminal's line-drawing set (named by its VT100 letter, as ncurses' ACS_ macros
// are) or an ASCII look-alike.

#include <cstdint>

namespace newskit::ui::terminal {

struct NarrowGlyph {
  bool lineDrawing = false;  // ch is the VT100 alternate-set letter ('q' = horizontal line, ...)
  char ch = ' ';
  bool operator==(const NarrowGlyph&) const = default;
};

NarrowGlyph NarrowGlyphFor(std::uint8_t code);

}  // namespace newskit::ui::terminal
