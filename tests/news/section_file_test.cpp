// A reading of a section file: the articles it finds, whatever the bytes were read from, and
// readings over bytes owned or borrowed, copied and moved.

#include "news/section_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace newskit::news {
namespace {

using Lines = std::vector<std::string>;

std::string Crlf(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// An article as (title line, first text line, line after the text).
struct Found {
  std::size_t title;
  std::size_t textBegin;
  std::size_t textEnd;
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
  *os << "{" << f.title << ", " << f.textBegin << ", " << f.textEnd << "}";
}

std::vector<Found> ArticlesOf(const SectionFile& file) {
  std::vector<Found> found;
  for (const Article& a : file.Articles()) found.push_back({a.titleLine, a.textBegin, a.textEnd});
  return found;
}

Lines LinesOf(const SectionFile& file) {
  Lines lines;
  for (std::size_t i = 0; i < file.LineCount(); ++i) lines.emplace_back(file.Line(i));
  return lines;
}

struct ArticlesCase {
  std::string name;
  Lines file;
  std::vector<Found> articles;
};

void PrintTo(const ArticlesCase& c, std::ostream* os) { *os << c.name; }

class SectionArticles : public ::testing::TestWithParam<ArticlesCase> {};

// The same articles from lines, from owned bytes and from borrowed ones.
TEST_P(SectionArticles, AreFoundAlikeInEveryReading) {
  const ArticlesCase& c = GetParam();
  const std::string bytes = Crlf(c.file);
  EXPECT_EQ(ArticlesOf(SectionFile::FromLines(c.file)), c.articles) << "from lines";
  EXPECT_EQ(ArticlesOf(SectionFile::FromBytes(bytes)), c.articles) << "from bytes";
  EXPECT_EQ(ArticlesOf(SectionFile::OverBytes(bytes)), c.articles) << "over bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SectionArticles,
    ::testing::Values(
        ArticlesCase{"TwoArticles",
                     {"BANNER", "", "First:", "  one", "  two", "", "Second:", "  three"},
                     {{2, 3, 5}, {6, 7, 8}}},
        // The second of two articles of one title shows the text under the first.
        ArticlesCase{"ATitleTwice",
                     {"", "Twice:", "  first", "", "Twice:", "  second", "", "Other:", "  x"},
                     {{1, 2, 3}, {4, 2, 3}, {7, 8, 9}}},
        // A title-shaped line that is no article (no blank since the title before) is a line of
        // the text before, and still the first line of its own, where a later article of that
        // title reads.
        ArticlesCase{"TheFirstOfATextNeedNotBeAnArticle",
                     {"", "Lead:", "Quoted:", "  quoted text", "", "Quoted:", "  own text"},
                     {{1, 2, 4}, {5, 3, 4}}},
        ArticlesCase{"ATitleLastInTheFileHasNoText", {"", "Body:", "  x", "", "Last:"}, {{1, 2, 3}, {4, 5, 5}}},
        ArticlesCase{"TwentyFourHourLinesAndBlanksOfSpaces",
                     {"", "24-HOUR LINE:", "   ", "Spaced:   ", "  a", "    ", "  b"},
                     {{3, 4, 5}}},
        ArticlesCase{"TitlesWithoutABlankBetweenThem", {"", "A:", "B:", "", "C:"}, {{1, 2, 3}, {4, 5, 5}}},
        ArticlesCase{"NoBlankNoArticle", {"Only:", "  text", "More:"}, {}},
        ArticlesCase{"Empty", {}, {}}),
    [](const auto& info) { return info.param.name; });

// Hundreds of titles, each twice: the first lines of the texts are kept however many there are,
// the second article of each title reading the first's text.
TEST(SectionArticlesOfManyTitles, EachReadTheFirstTextOfItsTitle) {
  constexpr std::size_t kTitles = 300;
  Lines file;
  std::vector<Found> expected;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t t = 0; t < kTitles; ++t) {
      file.push_back("");
      file.push_back("Title " + std::to_string(t) + ":");
      file.push_back("  text " + std::to_string(t) + " of round " + std::to_string(round));
      const std::size_t title = file.size() - 2;
      const std::size_t first = round == 0 ? title : 3 * t + 1;
      expected.push_back({title, first + 1, first + 2});
    }
  }
  const std::string bytes = Crlf(file);
  EXPECT_EQ(ArticlesOf(SectionFile::FromLines(file)), expected);
  EXPECT_EQ(ArticlesOf(SectionFile::OverBytes(bytes)), expected);
}

TEST(SectionOverBytes, ReadsTheCallersBytesInPlace) {
  const std::string bytes = Crlf({"", "Storm:", "  snow", "", "Calm:", "  sun"}) + "\x1A" "after";
  const SectionFile over = SectionFile::OverBytes(bytes);
  const SectionFile owned = SectionFile::FromBytes(bytes);
  EXPECT_EQ(over.Bytes().data(), bytes.data());
  EXPECT_EQ(over.Bytes().size(), bytes.size());
  EXPECT_EQ(LinesOf(over), LinesOf(owned));
  EXPECT_EQ(LinesOf(over), (Lines{"", "Storm:", "  snow", "", "Calm:", "  sun"}));
  EXPECT_EQ(over.Titles(), (Lines{"Storm:", "Calm:"}));
  EXPECT_EQ(over.Text(over.Articles().at(0)), (Lines{"  snow"}));
  EXPECT_EQ(over.FileName(), "");
  EXPECT_FALSE(over.FileChanged());
  // A copy reads the same bytes, the caller's still.
  const SectionFile copy = over;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy.Bytes().data(), bytes.data());
  EXPECT_EQ(copy.Line(2).data(), bytes.data() + bytes.find("  snow"));
}

// A reading that owns its bytes, copied or moved, has its lines in its own bytes: a short file's
// bytes sit inside the string itself and move with it.
TEST(SectionOwnedBytes, StayTheReadingsOwnWhenCopiedOrMoved) {
  const std::vector<std::pair<std::string, Lines>> files = {
      {"short", {"", "A:", "b"}},  // 8 bytes: within the string
      {"long", {"", "A Longer Title:", "  and a text line of some length", "", "B:", "  more"}}};
  for (const auto& [name, lines] : files) {
    const std::vector<Found> articles = ArticlesOf(SectionFile::FromLines(lines));
    for (const bool fromBytes : {true, false}) {
      const auto read = [&] {
        return fromBytes ? SectionFile::FromBytes(Crlf(lines)) : SectionFile::FromLines(lines);
      };
      const auto expectOwnLines = [&](const SectionFile& file, const char* how) {
        const std::string_view bytes = file.Bytes();
        for (std::size_t i = 0; i < file.LineCount(); ++i) {
          EXPECT_GE(file.Line(i).data(), bytes.data()) << name << " " << how << " line " << i;
          EXPECT_LE(file.Line(i).data() + file.Line(i).size(), bytes.data() + bytes.size())
              << name << " " << how << " line " << i;
        }
        EXPECT_EQ(LinesOf(file), lines) << name << " " << how;
        EXPECT_EQ(ArticlesOf(file), articles) << name << " " << how;
      };
      std::optional<SectionFile> original = read();
      const SectionFile copied = *original;
      EXPECT_NE(copied.Bytes().data(), original->Bytes().data()) << name;
      SectionFile moved = std::move(*original);
      // Another reading of the same sizes in the original's place, over its memory: lines left
      // pointing into the original would read its bytes.
      original.reset();
      std::string other = Crlf(lines);
      for (char& c : other) c = c == '\r' || c == '\n' ? c : '#';
      original.emplace(SectionFile::FromBytes(other));
      expectOwnLines(copied, "copied");
      expectOwnLines(moved, "moved");
      SectionFile assigned = SectionFile::FromLines({"x"});
      assigned = copied;
      expectOwnLines(assigned, "copy-assigned");
      SectionFile moveAssigned = SectionFile::FromLines({"x"});
      moveAssigned = std::move(moved);
      expectOwnLines(moveAssigned, "move-assigned");
    }
  }
}

}  // namespace
}  // namespace newskit::news
