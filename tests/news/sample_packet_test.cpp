// The sample packet of demo/ as the reader reads it: an article's text ends at its first blank
// line, so a second paragraph written after a blank line is never shown with its article. Every
// article of the sample keeps its whole text; a paragraph meant to go on is written as indented
// lines without a blank line before them, or as an article of its own under a title.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/blank.h"
#include "news/packet_files.h"
#include "support/temp_dir.h"

namespace newskit::news {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

fs::path SamplePacket() { return fs::path(NEWSKIT_SOURCE_DIR) / "demo" / "packet"; }

// The lines of a file without their line ends (CR LF or LF).
Lines RawLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Lines lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A line that opens something new after a blank line: the shape of a title (a first character
// above code 32, ":" last once trailing spaces are gone). The 24-HOUR heading has it too: the
// format sets it aside on purpose, and it belongs to no article before it.
bool IsHeading(std::string_view line) {
  const std::size_t last = line.find_last_not_of(' ');
  return !line.empty() && static_cast<unsigned char>(line[0]) > 32 && last != std::string_view::npos &&
         line[last] == ':';
}

// The titles of a section file in the current directory whose text, as the reader loads it, is
// followed past the blank lines that end it by a line that opens no heading: a paragraph that
// belongs to the article and that the reader never shows with it.
Lines TitlesLosingAParagraph(const std::string& fileName) {
  const Lines lines = RawLines(fileName);
  Lines losing;
  for (const std::string& title : ScanArticleTitles(fileName)) {
    const Lines text = LoadArticleText(fileName, title);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != title) ++at;
    EXPECT_LT(at, lines.size()) << fileName << ": no line " << title;
    at += 1 + text.size();
    while (at < lines.size() && IsBlankText(lines[at])) ++at;
    if (at < lines.size() && !IsHeading(lines[at])) losing.push_back(title);
  }
  return losing;
}

struct ParagraphCase {
  const char* name;
  const char* secondParagraph;  // what stands between the recipe's first paragraph and the puzzle
  Lines recipeText;
  Lines losing;
};

void PrintTo(const ParagraphCase& c, std::ostream* out) { *out << c.name; }

class SecondParagraphTest : public ::testing::TestWithParam<ParagraphCase> {
 protected:
  void SetUp() override { dir.Enter(); }
  test::TempDir dir;
};

TEST_P(SecondParagraphTest, IsPartOfTheArticleOnlyWithoutABlankLineBeforeIt) {
  const ParagraphCase& c = GetParam();
  dir.Write("BONUS.USA", std::string("Bonus\r\n"
                                     "=====\r\n"
                                     "\r\n"
                                     "A RECIPE FOR THE SEASON:\r\n"
                                     " Spiced apple cake: 2 cups flour, 3 apples, 2 eggs.\r\n"
                                     " Bake at 350\xF8" "F for 45 minutes.\r\n") +
                             c.secondParagraph +
                             "\r\n"
                             "PUZZLE CORNER:\r\n"
                             " How many strikes does a clock make in a day?\r\n");
  EXPECT_EQ(LoadArticleText("BONUS.USA", "A RECIPE FOR THE SEASON:"), c.recipeText);
  EXPECT_EQ(TitlesLosingAParagraph("BONUS.USA"), c.losing);
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, SecondParagraphTest,
    ::testing::Values(
        ParagraphCase{"AfterABlankLineItIsLost",
                      "\r\n Serve warm. It keeps three days.\r\n",
                      {" Spiced apple cake: 2 cups flour, 3 apples, 2 eggs.", " Bake at 350\xF8" "F for 45 minutes."},
                      {"A RECIPE FOR THE SEASON:"}},
        ParagraphCase{"IndentedWithoutABlankLineItIsText",
                      "    Serve warm. It keeps three days.\r\n",
                      {" Spiced apple cake: 2 cups flour, 3 apples, 2 eggs.", " Bake at 350\xF8" "F for 45 minutes.",
                       "    Serve warm. It keeps three days."},
                      {}},
        ParagraphCase{"UnderATitleOfItsOwnItIsAnArticle",
                      "\r\nSERVING IT:\r\n Serve warm. It keeps three days.\r\n",
                      {" Spiced apple cake: 2 cups flour, 3 apples, 2 eggs.", " Bake at 350\xF8" "F for 45 minutes."},
                      {}},
        ParagraphCase{"AfterA24HourHeadingNothingIsLost",
                      "\r\n24-HOUR RECIPE LINE:\r\n",
                      {" Spiced apple cake: 2 cups flour, 3 apples, 2 eggs.", " Bake at 350\xF8" "F for 45 minutes."},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SamplePacket, NoArticleLosesAParagraph) {
  test::TempDir dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(SamplePacket())) {
    fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
    ++files;
  }
  ASSERT_EQ(files, 21);
  dir.Enter();
  int articles = 0;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    const Lines titles = ScanArticleTitles(name);
    // The headline file has sections, not articles; every section file has articles.
    if (name != "HEADLINE.USA") {
      EXPECT_GE(titles.size(), 3u) << name;
    }
    articles += static_cast<int>(titles.size());
    EXPECT_EQ(TitlesLosingAParagraph(name), Lines{}) << name;
  }
  EXPECT_GE(articles, 60);
}

}  // namespace
}  // namespace newskit::news
