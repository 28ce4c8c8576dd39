#pragma once
// What the news reading subsystem keeps for the whole run. The shell's loop owns the one instance
// and hands it by reference to the screens that use it; nothing of it lives in a global.

#include <string>
#include <vector>

namespace newskit::news {

struct ReadingState {
  // The file most recently taken up for reading. The document screens, the headline screens and
  // the section browser set it; the file-error notice names it, and the article list reads it.
  std::string currentFileName;
  // The section headers of the packet, as STITLES.OLR holds them; refilled only when the
  // section browser is entered from the main menu or after unpacking.
  std::vector<std::string> sectionTitles;
  // The slot (from 1) of sectionTitles chosen last in the section list; 0 before any.
  int currentSection = 0;
  // The title lines of the section file in use, and the text of the article shown last.
  std::vector<std::string> articleTitles;
  std::vector<std::string> articleText;
  // The view title of the section chosen last in the section menu.
  std::string sectionTitle;
};

}  // namespace newskit::news
