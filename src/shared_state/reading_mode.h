#pragma once
// The reading screen last asked for from the main menu, which the packet selection runs after
// unpacking.

namespace newskit::shared {

enum class ReadingMode { kNone, kHeadlines, kSections, kArticles };

}  // namespace newskit::shared
