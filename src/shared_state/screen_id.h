#pragma once
// The screens between which the shell's loop passes control: each screen names the one to run
// next.

namespace newskit::shared {

enum class ScreenId {
  kMainMenu,
  kPacketSelection,
  kScanHeadlines,
  kSectionMenu,
  kSectionBrowser,  // entered from the main menu or after unpacking: rebuilds the section headers
  kSectionList,     // the section list again, from the article window
  kArticleList,
  kArticleWindow,
  kFindInPacket,  // the question of find in the unpacked packet, from the section or article list
  kFindEverywhere,  // find in every packet of the start directory, from the main menu
  kFoundList,     // the list of places found
  kOpenFound,     // a place found in a packet not unpacked: unpacked first, then opened
  kConfigMenu,
  kShutDown,
};

}  // namespace newskit::shared
