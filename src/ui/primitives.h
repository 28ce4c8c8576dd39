#pragma once
// The drawing primitives every window is built from, and the alert sound.

#include <string_view>

#include "ui/console/console.h"
#include "ui/geometry.h"
#include "ui/window_style.h"

namespace newskit::ui {

// The colour numbers of the console; 8 to 15 are the bright forms of 0 to 7.
enum Color : int {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kWhite = 7,
  kDarkGray = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
  kLightMagenta = 13, kYellow = 14, kBrightWhite = 15,
};

inline constexpr std::uint8_t kHighlightAttribute = 112;  // black on white
inline constexpr std::uint8_t kShadowAttribute = 0;       // black on black

// Box types 0 (blank) to 8; 5 to 8 are 1 to 4 with a shadow.
inline constexpr int kMaxBoxType = 8;
// Divider kinds 0 to 8: 1 to 4 horizontal, 5 to 8 vertical, 0 invisible.
inline constexpr int kMaxDividerKind = 8;

// The scroll-position marks of lists and the text viewer.
enum class PositionMark { kOnly = 0, kFirst = 1, kMiddle = 2, kLast = 3 };
char PositionMarkChar(PositionMark mark);

// Sets the colours, moves the cursor and writes the text. Column 0 centres the text on the
// screen, a negative column -c centres it on column c. Returns the column used.
int PrintAt(Console& console, int row, int col, int fg, int bg, std::string_view text);

// Waits the given whole seconds of clock time, across midnight too. Keys are not read.
void Pause(Console& console, int seconds);

// The three tones (1000, 1500, 600 Hz, one tick each) for a key or movement not accepted.
void Alert(Console& console);

// A window over the rectangle in the style's frame colours: frame, shadow and title by its box
// type. Box type 0 (and any value outside 0 to 8) fills the rectangle with blanks and draws
// nothing else.
void DrawBox(Console& console, const Rect& box, const WindowStyle& style, std::string_view title);

// The part of a title that fits on the top side of a box, from three columns right of its left
// corner up to the column before its right corner (DrawBox writes a title as it is given).
std::string_view TitleThatFits(std::string_view title, const Rect& box);

// A divider in the style's frame colours with a junction at each end. Kinds 1 to 4 run along
// from.row from from.col to to.col, kinds 5 to 8 down from.col from from.row to to.row; kind 0
// (and any value outside 0 to 8) writes code-0 cells.
void DrawDivider(Console& console, Point from, Point to, int kind, const WindowStyle& style);

// The vertical divider kind that meets the horizontal sides of a box of this type.
int VerticalDividerKindFor(int boxType);

// Scrolls the rectangle by `lines` rows, up for direction 1 and down for -1 (anything else does
// nothing), in the attribute of the cell above and left of it (the window's frame colours), and
// writes `text` on the freed row.
void ScrollRegion(Console& console, const Rect& region, int lines, int direction, std::string_view text);

// Writes cells with one attribute from (row, col) on, continuing on the next row past column 80,
// without moving the cursor or changing the colours.
void DirectWrite(Console& console, std::string_view text, int row, int col, std::uint8_t attribute);

}  // namespace newskit::ui
