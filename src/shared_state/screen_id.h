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
  kConfigMenu,
  kShutDown,
};

}  // namespace newskit::shared
