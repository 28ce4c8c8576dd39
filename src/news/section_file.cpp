#include "news/section_file.h"

#include <functional>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/blank.h"
#include "dos/text_file.h"

namespace newskit::news {

namespace {

// The first line of each text among the lines given, by the text: an open-addressed table of a
// power of two slots, at most half of them used, each with the text's hash. (A map of a node
// per text, its bucket found by a division, cost more than the reading around it.)
class FirstLineOfText {
 public:
  // The place of the first line given whose text is `text`; `place` itself when none was.
  std::size_t FirstOf(std::string_view text, std::size_t place) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.place == kNone) {
        slot = {text, hash, place};
        ++used_;
        return place;
      }
      if (slot.hash == hash && slot.text == text) return slot.place;
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Slot {
    std::string_view text;
    std::size_t hash = 0;
    std::size_t place = kNone;
  };

  void Grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 64 : 2 * slots_.size()));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.place == kNone) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].place != kNone) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace

bool IsArticleTitleLine(std::string_view line) {
  if (line.empty() || static_cast<unsigned char>(line.front()) <= 32) return false;
  // The first character is no space, so something is left once the trailing spaces are gone;
  // the ':' tells most lines apart, so it is looked at first.
  return line[line.find_last_not_of(' ')] == ':' && !line.starts_with("24-HOUR");
}

// The title scan, over the lines one at a time in file order: as a file's bytes are cut, each
// line is looked at while its bytes are at hand, not in a second walk over them all.
class SectionFile::TitleScan {
 public:
  explicit TitleScan(SectionFile& file) : file_(file) {}
  TitleScan(const TitleScan&) = delete;
  TitleScan& operator=(const TitleScan&) = delete;

  // Line `i` of the file, the lines before it taken already.
  void Take(std::size_t i, std::string_view line) {
    if (IsArticleTitleLine(line)) {
      // One look-up: the line's place when it is the first of its text, else the first's.
      const std::size_t first = firstOfItsText_.FirstOf(line, i);
      if (blankSinceTitle_) {
        if (first == i) {
          textOpen_ = file_.articles_.size();
          file_.articles_.push_back({i, i + 1, i + 1});
        } else {
          // The first line of that text came before the blank line since the last title, so
          // its text ended before this line: the lines it needs are taken already.
          file_.articles_.push_back({i, first + 1, file_.TextEndFrom(first + 1)});
        }
        blankSinceTitle_ = false;
      }
    } else if (IsBlankText(line)) {
      // (A title-shaped line is never blank: it ends in ':'.)
      blankSinceTitle_ = true;
      if (textOpen_ != kNone) file_.articles_[textOpen_].textEnd = i;
      textOpen_ = kNone;
    }
  }

  // Once every line is taken: a text still open ends with the file.
  void Finish() {
    if (textOpen_ != kNone) file_.articles_[textOpen_].textEnd = file_.lines_.size();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  SectionFile& file_;
  // The first line of each title-shaped text, which is where an article of that title reads.
  FirstLineOfText firstOfItsText_;
  bool blankSinceTitle_ = false;  // the title scan state
  // The article whose text starts after its own title and whose end (the next blank line) is
  // not reached yet; there is at most one, as the next article needs a blank line first.
  std::size_t textOpen_ = kNone;
};

SectionFile SectionFile::Read(std::string_view fileName) {
  SectionFile file;
  file.fileName_ = fileName;
  if (auto reader = dos::TextFileReader::Open(fileName)) {
    file.stamp_ = reader->Stamp();
    std::string line;
    while (reader->ReadLine(line)) file.AddLine(line);
  }
  file.FindArticles();
  return file;
}

SectionFile SectionFile::FromLines(std::vector<std::string> lines) {
  SectionFile file;
  for (const std::string& line : lines) file.AddLine(line);
  file.FindArticles();
  return file;
}

SectionFile SectionFile::FromBytes(std::string bytes) {
  SectionFile file;
  file.bytes_ = std::move(bytes);
  file.CutBytes();
  return file;
}

SectionFile SectionFile::OverBytes(std::string_view bytes) {
  SectionFile file;
  file.borrowed_ = bytes;
  file.CutBytes();
  return file;
}

void SectionFile::CutBytes() {
  const std::string_view bytes = Bytes();
  // A line of news text and its line end take some 55 bytes on the whole (the text lines run to
  // 70, the blank lines between articles are two): a guess of one line in 48 bytes spares the
  // list regrowing (a copy of it) for every file, and holds no more than a third of the file.
  lines_.reserve(bytes.size() / 48);
  dos::TextLines text(bytes);
  TitleScan scan(*this);
  std::string_view line;
  while (text.Next(line)) {
    lines_.push_back({static_cast<std::size_t>(line.data() - bytes.data()), line.size()});
    scan.Take(lines_.size() - 1, line);
  }
  scan.Finish();
}

bool SectionFile::FileChanged() const {
  if (fileName_.empty()) return false;
  return dos::StampOf(fileName_) != stamp_;
}

void SectionFile::AddLine(std::string_view line) {
  // The offset is the size before the append: "AB" then "CDE" gives {0, 2} and {2, 3}.
  lines_.push_back({bytes_.size(), line.size()});
  bytes_.append(line);
}

// A title on the last line makes `begin` the line count, hence an empty text.
std::size_t SectionFile::TextEndFrom(std::size_t begin) const {
  std::size_t end = begin;
  while (end < lines_.size() && !IsBlankText(Line(end))) ++end;
  return end;
}

void SectionFile::FindArticles() {
  TitleScan scan(*this);
  for (std::size_t i = 0; i < lines_.size(); ++i) scan.Take(i, Line(i));
  scan.Finish();
}

std::vector<std::string> SectionFile::Lines(std::size_t begin, std::size_t end) const {
  std::vector<std::string> lines;
  lines.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) lines.emplace_back(Line(i));
  return lines;
}

std::vector<std::string> SectionFile::Titles() const {
  std::vector<std::string> titles;
  titles.reserve(articles_.size());
  for (const Article& article : articles_) titles.emplace_back(Title(article));
  return titles;
}

std::vector<std::string> SectionFile::Text(const Article& article) const {
  return Lines(article.textBegin, article.textEnd);
}

std::vector<std::string> SectionFile::TextUnder(std::string_view titleLine) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Compares whole lines, trailing spaces included, whether title-shaped or not.
    if (Line(i) == titleLine) return Lines(i + 1, TextEndFrom(i + 1));
  }
  return {};
}

}  // namespace newskit::news
