/*
 * Turns the text files of the unpacked packet into the lists the reading screens work from.
 * Section titles are first filtered out of the headline file into a title file and then loaded
 * from it, so extraction has to run before loading. A chosen title leads through the section table
 * to a file name, and SectionFile splits that file into articles. An input file that cannot be
 * opened reads here as one without lines; only writing the title file reports a failure.
 */
#include "news/packet_files.h"

#include "base/capitals.h"
#include "base/blank.h"
#include "dos/text_file.h"
#include "news/section_table.h"

namespace newskit::news {
namespace {

constexpr int kHeaderBlockLines = 4;

// Strips spaces only, not tabs; the view returned points into the caller's text.
std::string_view Trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

bool BeginsAboveCode32(std::string_view line) {
  // Without the cast, codes from 128 up would be negative where char is signed and would fail the
  // test.
  return !line.empty() && static_cast<unsigned char>(line.front()) > 32;
}

// Reads every line of a file; a file that cannot be opened has none. `onLine` answers false to
// stop reading.
template <typename OnLine>
void ForEachLine(std::string_view fileName, OnLine onLine) {
  auto reader = dos::TextFileReader::Open(fileName);
  if (!reader) return;
  std::string line;
  while (reader->ReadLine(line)) {
    if (!onLine(line)) return;
  }
}

}  // namespace

std::optional<Section> SectionNumbered(int number) {
  if (number < 1 || number > static_cast<int>(kSectionTable.size())) return std::nullopt;
  // Picks by position, so the table must stay in number order: section 5 is read from index 4.
  return kSectionTable[static_cast<std::size_t>(number - 1)];
}

bool IsListedSectionHeader(std::string_view line) {
  // A line that begins above code 32 is never blank.
  if (!BeginsAboveCode32(line)) return false;
  const std::string name = Capitals(Trimmed(line));
  if (name == "WEATHER" || name == "ISSUES & DEBATE" || name == "USA TODAY RADIO SPORTS REPORT") {
    return false;
  }
  // A prefix test, so "Snapshots" is left out as well.
  if (name.starts_with("SNAPSHOT")) return false;
  return !line.starts_with("BONUS");
}

Result<> ExtractSectionTitles() {
  Result<dos::TextFileWriter> titles =
      dos::TextFileWriter::Open(kSectionTitleFile, dos::WriteMode::kReplace);
  if (!titles.Ok()) return Failure{titles.Reason()};
  int lineNumber = 0;
  ForEachLine(kHeadlineFile, [&](const std::string& line) {
    if (++lineNumber > kHeaderBlockLines && IsListedSectionHeader(line)) {
      // A write that fails is told by Close, which keeps the first failure.
      (void)titles->WriteLine(line);
    }
    return true;
  });
  return titles->Close();
}

std::vector<std::string> LoadSectionTitles() {
  std::vector<std::string> titles;
  ForEachLine(kSectionTitleFile, [&](const std::string& line) {
    titles.push_back(line);
    return true;
  });
  return titles;
}

std::optional<std::string> SectionFileFor(std::string_view title) {
  const std::string wanted = Capitals(title);
  for (const Section& section : kSectionTable) {
    // Entries without a header are passed over, or an empty title would match them.
    if (!section.header.empty() && section.header == wanted) return std::string(section.fileName);
  }
  return std::nullopt;
}

std::vector<std::string> ScanArticleTitles(std::string_view fileName) {
  return SectionFile::Read(fileName).Titles();
}

std::vector<std::string> LoadArticleText(std::string_view fileName, std::string_view titleLine) {
  return SectionFile::Read(fileName).TextUnder(titleLine);
}

}  // namespace newskit::news
