#pragma once
// What the news reading subsystem keeps for the whole run. The shell's loop owns the one instance
// and hands it by reference to the screens that use it; nothing of it lives in a global.

#include <string>

namespace newskit::news {

struct ReadingState {
  // The file most recently taken up for reading. The document screens, the headline screens and
  // the section browser set it; the file-error notice names it.
  std::string currentFileName;
};

}  // namespace newskit::news
