#pragma once
// What the shell keeps for the whole run and hands the screens: the start directory's DOS path,
// the release banner, the reading screen asked for, the packet count and the screen to run.

#include <cstdint>
#include <string>

#include "shared_state/reading_mode.h"
#include "shared_state/screen_id.h"

namespace newskit::shared {

struct RunState {
  std::string startDosPath;   // the start directory in DOS form, "C:\NEWS"
  std::string releaseBanner;  // "NEWSKIT - Release 1.15  mm-dd-yyyy"
  ReadingMode readingMode = ReadingMode::kNone;
  std::int16_t packetCount = 0;
  ScreenId screenId = ScreenId::kMainMenu;
};

}  // namespace newskit::shared
