#pragma once
// The program's spine: start-up, the credits screen, the loop over the screens and shut-down.

#include <string>
#include <string_view>

#include "base/result.h"
#include "dos/start_directory.h"
#include "news/reading_state.h"
#include "shared_state/run_state.h"
#include "shared_state/settings.h"
#include "ui/console/console.h"

namespace newskit::shell {

struct Date {
  int year;
  int month;
  int day;
};

inline constexpr std::string_view kReleaseName = "NEWSKIT - Release 1.15  ";

// "NEWSKIT - Release 1.15  " and the date as mm-dd-yyyy: 34 characters.
std::string ReleaseBannerFor(const Date& date);

void ShowCredits(ui::Console& console, std::string_view releaseBanner);

// Draws the main menu and acts on the choice: names the next screen, recording the reading
// screen asked for.
shared::ScreenId MainMenu(ui::Console& console, const shared::Settings& settings, shared::RunState& state);

// Runs the screen that state.screenId names (the packet selection in place of a reading screen
// while no packet is unpacked) and returns the screen to run next. The start directory is the
// one the run holds: the packets' and the settings' directory, and the way back from the work
// directory.
shared::ScreenId RunScreen(ui::Console& console, shared::Settings& settings,
                           shared::RunState& state, news::ReadingState& reading,
                           const dos::StartDirectory& startDirectory);

// Makes the directory named on the command line (a host path) the current one, so that it is the
// one ClaimStartDirectory then claims: fails, with a reason that names it, when it is missing, is
// not a directory, or may not be read or entered; the current directory then stays. Called before
// the screen opens and before the claim, so that a refused start touches nothing.
Result<> EnterStartDirectory(const char* directory);

// Claims the current directory as the start directory of a run: fails, with the reason, while
// another reader runs in it. Called before the screen opens, so that a second start touches
// nothing.
Result<dos::StartDirectory> ClaimStartDirectory();

// Runs the whole program on the console in the claimed start directory (the current one), started
// on `today`. Returns after a normal shut-down;
// the file-error notice and signals end it through newskit::ProgramEnd, a signal after the work
// directory has been emptied of packet files as at Exit.
void RunNewskit(ui::Console& console, const Date& today, dos::StartDirectory startDirectory);

}  // namespace newskit::shell
