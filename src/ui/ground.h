#pragma once
// What every full screen shares: the cyan ground it is drawn on and its key-help line on row 23.

#include "ui/console/console.h"

namespace newskit::ui {

// Sets the colours to bright white on cyan and clears the whole screen.
void ClearToGround(Console& console);

enum class KeyHelp {
  kScrollWithEsc,    // document screens
  kSelect,           // main menu, configuration menu
  kScrollWithEnter,  // packet picker and the list screens
};

// The help line's text in CP437.
const char* KeyHelpText(KeyHelp help);

// Prints the help line on row 23 at its column, blue on cyan.
void PrintKeyHelp(Console& console, KeyHelp help);

}  // namespace newskit::ui
