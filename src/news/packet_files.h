#pragma once
// The packet's files as the reader reads them, in the current directory (the work directory):
// the section headers of HEADLINE.USA, the section title file STITLES.OLR the reader writes
// from them, and the article titles and texts of a section file (read once, as section_file.h
// tells). A file that cannot be opened reads as an empty one; names are found in any letter case.
//
// Trimming takes spaces only (a tab is no space).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "news/section_file.h"

namespace newskit::news {

inline constexpr std::string_view kHeadlineFile = "HEADLINE.USA";
inline constexpr std::string_view kSectionTitleFile = "STITLES.OLR";

// Whether a line of HEADLINE.USA past its four header lines is a section header worth listing:
// it begins with a character above code 32 and is none of the sections without a file of
// their own (weather, issues & debate, the radio sports report, the snapshots, the bonus in
// capitals).
bool IsListedSectionHeader(std::string_view line);

// STITLES.OLR anew from HEADLINE.USA: every listed section header from line 5 on, unchanged.
Result<> ExtractSectionTitles();

// The lines of STITLES.OLR.
std::vector<std::string> LoadSectionTitles();

// The section file whose header equals the title put in capitals (not trimmed); none when no
// row has that header.
std::optional<std::string> SectionFileFor(std::string_view title);

// The article titles of a section file, and the text of the article under the first line equal
// to `titleLine` (nothing when no line equals it): each of one reading of the file.
std::vector<std::string> ScanArticleTitles(std::string_view fileName);
std::vector<std::string> LoadArticleText(std::string_view fileName, std::string_view titleLine);

}  // namespace newskit::news
