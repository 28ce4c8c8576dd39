#pragma once
// Steps many end-to-end tests take with the real program: waiting for the main menu and leaving
// by Exit.

#include <chrono>

#include "harness/pty_session.h"

namespace newskit::e2e {

inline constexpr auto kMainMenuTimeout = std::chrono::seconds(10);  // the credits alone stay 3 s
inline const char* const kMainMenuTitle = "[ NEWSKIT: Main Menu ]";

// Waits for the main menu's title on row 3, then for the rest of its frame.
inline bool WaitForMainMenu(PtySession& session) {
  if (!session.WaitForTextOnRow(3, kMainMenuTitle, kMainMenuTimeout)) return false;
  session.WaitForQuiet();
  return true;
}

// At the main menu: Left from the first entry wraps to Exit, Enter takes it.
inline void ChooseExit(PtySession& session) {
  session.Press(Key::kLeft);
  session.Press(Key::kEnter);
}

}  // namespace newskit::e2e
