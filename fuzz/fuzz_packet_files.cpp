// Any bytes as a packet's HEADLINE.USA and a section file, read by the packet-file operations in
// a scratch directory and held to the rules, stated here again in other words:
// - the section titles are the lines of HEADLINE.USA past its fourth that pass the header rule,
//   in order, as the reader splits lines; STITLES.OLR holds each with CR LF and reads back the
//   same;
// - the article titles are the title-shaped lines of the section file with a blank line between
//   each and the title before it (or the start); a second scan gives the same;
// - an article's text is the run of lines after the first line equal to its title, up to the
//   first blank line or the end; a title that is no line of the file has none.
//
// Input: byte 0 holds options (bit 0: the files are named in lower case; bit 1: HEADLINE.USA ends
// in 40,000 blanks after its part, so that its last line is longer than a line may be; bit 2: the
// section file likewise; bit 3: there is no HEADLINE.USA). The rest is the headline part, the
// separator, the section part; without a separator both files hold the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "news/packet_files.h"

#include "line_rules.h"
#include "oracle.h"
#include "scratch.h"

namespace fs = std::filesystem;
namespace news = newskit::news;
using Lines = std::vector<std::string>;
using newskit::fuzz::Require;

namespace {

constexpr std::string_view kSeparator = "@@SECTION@@";
// Blanks keep the line's shape, a title's or a header's, past the cut at 32,767 bytes. (A file
// made long by repeating its part would cross the reader's 64 KiB block, but libFuzzer would then
// keep mostly such slow inputs, each counting its loops higher; the text reader's target crosses
// the block's end in pieces instead.)
constexpr std::size_t kStretch = 40000;

fs::path ScratchFile(std::string_view name) { return newskit::fuzz::ScratchDirectory() / name; }

NEWSKIT_FUZZ_ORACLE std::string Capitals(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

NEWSKIT_FUZZ_ORACLE bool OnlySpaces(std::string_view line) {
  for (char c : line) {
    if (c != ' ') return false;
  }
  return true;
}

NEWSKIT_FUZZ_ORACLE std::string_view WithoutTrailingSpaces(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

NEWSKIT_FUZZ_ORACLE bool FirstAbove32(std::string_view line) {
  return !line.empty() && static_cast<unsigned char>(line[0]) > 32;
}

// The header rule: a first character above code 32, and not a section without a file of its
// own, by its name in capitals without its trailing spaces (it has no leading ones); a bonus only
// when the line itself is in capitals.
NEWSKIT_FUZZ_ORACLE bool ListedHeader(std::string_view line) {
  if (!FirstAbove32(line)) return false;
  const std::string name = Capitals(WithoutTrailingSpaces(line));
  return name != "WEATHER" && name != "ISSUES & DEBATE" &&
         name != "USA TODAY RADIO SPORTS REPORT" && name.substr(0, 8) != "SNAPSHOT" &&
         line.substr(0, 5) != "BONUS";
}

// The title shape: a first character above code 32, ":" as the last character that is no space,
// and no "24-HOUR" at the start.
NEWSKIT_FUZZ_ORACLE bool TitleShaped(std::string_view line) {
  if (!FirstAbove32(line) || line.substr(0, 7) == "24-HOUR") return false;
  return WithoutTrailingSpaces(line).back() == ':';  // not empty: it begins above code 32
}

NEWSKIT_FUZZ_ORACLE std::string Stretched(std::string_view part, bool stretch) {
  return std::string(part) + std::string(stretch ? kStretch : 0, ' ');
}

NEWSKIT_FUZZ_ORACLE void CheckSectionTitles(const Lines& headline) {
  Lines expected;
  for (std::size_t i = 4; i < headline.size(); ++i) {
    if (ListedHeader(headline[i])) expected.push_back(headline[i]);
  }
  Require(news::ExtractSectionTitles().Ok());
  std::string written;
  for (const std::string& title : expected) {
    Require(news::IsListedSectionHeader(title));
    written += title + "\r\n";
  }
  Require(newskit::fuzz::ReadFile(ScratchFile("STITLES.OLR")) == written);
  Require(news::LoadSectionTitles() == expected);
}

NEWSKIT_FUZZ_ORACLE void CheckArticles(const Lines& section) {
  // A line is a title when it has the shape and a blank line stands after the last title taken.
  Lines expected;
  long lastBlank = -1;
  long lastTitle = -1;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const long at = static_cast<long>(i);
    if (TitleShaped(section[i]) && lastBlank > lastTitle) {
      expected.push_back(section[i]);
      lastTitle = at;
    }
    if (OnlySpaces(section[i])) lastBlank = at;
  }
  const Lines titles = news::ScanArticleTitles("SPORTS.USA");
  Require(titles == expected);
  for (const std::string& title : titles) Require(news::IsArticleTitleLine(title));
  Require(news::ScanArticleTitles("SPORTS.USA") == titles);

  // The texts of the first two and the last two titles (all would take a square of the time).
  for (std::size_t k = 0; k < titles.size(); ++k) {
    if (k == 2 && titles.size() > 4) k = titles.size() - 2;
    const auto first = std::find(section.begin(), section.end(), titles[k]);
    Require(first != section.end());
    const auto end = std::find_if(first + 1, section.end(), OnlySpaces);
    const Lines text = news::LoadArticleText("SPORTS.USA", titles[k]);
    Require(text == Lines(first + 1, end));
    Require(std::none_of(text.begin(), text.end(), OnlySpaces));
  }
  Require(news::LoadArticleText("SPORTS.USA", "no line\nof any file").empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The operations read the current directory. It is the scratch directory only while an input
  // runs, so that libFuzzer finds relative corpus paths, unless the input fails: then the
  // failing input lands there too unless -artifact_prefix is a full path, as run-fuzzers gives it.
  static const fs::path start = fs::current_path();
  struct InScratch {
    InScratch() { fs::current_path(newskit::fuzz::ScratchDirectory()); }
    ~InScratch() { fs::current_path(start); }
  } inScratch;
  const std::uint8_t options = data[0];
  const bool lowerCase = (options & 1) != 0;
  // Nothing of the input before: either spelling of a name would be found.
  for (const char* name :
       {"HEADLINE.USA", "headline.usa", "SPORTS.USA", "sports.usa", "STITLES.OLR"}) {
    std::error_code ignored;
    fs::remove(ScratchFile(name), ignored);
  }
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t separator = rest.find(kSeparator);
  const std::string_view headlinePart = rest.substr(0, separator);
  const std::string_view sectionPart =
      separator == std::string_view::npos ? rest : rest.substr(separator + kSeparator.size());
  const std::string headline = Stretched(headlinePart, (options & 2) != 0);
  const std::string section = Stretched(sectionPart, (options & 4) != 0);
  const bool noHeadline = (options & 8) != 0;

  if (!noHeadline) {
    newskit::fuzz::WriteFile(ScratchFile(lowerCase ? "headline.usa" : "HEADLINE.USA"), headline);
  }
  newskit::fuzz::WriteFile(ScratchFile(lowerCase ? "sports.usa" : "SPORTS.USA"), section);

  CheckSectionTitles(noHeadline ? Lines{} : newskit::fuzz::ReadByTheRules(headline).lines);
  CheckArticles(newskit::fuzz::ReadByTheRules(section).lines);
  return 0;
}
