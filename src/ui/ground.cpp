#include "ui/ground.h"

#include "ui/primitives.h"

namespace newskit::ui {

void ClearToGround(Console& console) {
  console.SetColors(kBrightWhite, kCyan);
  console.ClearScreen();
}

const char* KeyHelpText(KeyHelp help) {
  switch (help) {
    case KeyHelp::kScrollWithEsc:
      return "Use the \x18\x19 Pg-\x18 Pg-\x19 Home/End to scroll. ESC to continue.";
    case KeyHelp::kSelect:
      return "Use the \x1A and \x1B to select, ENTER to continue.";
    case KeyHelp::kScrollWithEnter:
      return "Use the \x18\x19 Pg-\x18 Pg-\x19 Home/End to scroll. ENTER to continue.";
  }
  return "";
}

void PrintKeyHelp(Console& console, KeyHelp help) {
  constexpr int kHelpRow = 23;
  PrintAt(console, kHelpRow, help == KeyHelp::kSelect ? 0 : 12, kBlue, kCyan, KeyHelpText(help));
}

}  // namespace newskit::ui
