#pragma once
// The screens between which the shell's loop passes control, and the run state they share.

#include <cstdint>
#include <string>

#include "dos/start_directory.h"

namespace newskit::shell {

enum class ScreenId {
  kMainMenu,
  kPacketSelection,
  kScanHeadlines,
  kSectionMenu,
  kSectionBrowser,  // entered from the main menu or after unpacking: rebuilds the section titles
  kSectionList,     // the section list again, from the article reader
  kArticleList,
  kConfigMenu,
  kShutDown,
};

// The reading screen last asked for from the main menu: none yet, HLines, Sects or Articles.
enum class ReadingMode { kNone, kHeadlines, kSections, kArticles };

struct RunState {
  std::string startDirectory;  // DOS form, "C:\NEWS"
  dos::StartDirectory start;   // the same directory, held open and locked for the run
  std::string releaseBanner;   // "NEWSKIT - Release 1.15  mm-dd-yyyy"
  ReadingMode readingMode = ReadingMode::kNone;
  std::int16_t packetCount = 0;
  ScreenId screenId = ScreenId::kMainMenu;
};

}  // namespace newskit::shell
