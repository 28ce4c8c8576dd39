/*
 * Checks how section titles, article titles and article texts are read from a packet's files, and
 * how a section title leads to its file name. Tests that touch the disk write small files into a
 * temporary directory that has been made the current one, then call the functions with bare file
 * names. Extraction from the headline file writes STITLES.OLR and the titles are loaded after it,
 * so that order matters. A title found by scanning a section file is handed back whole to pick out
 * its text. Tables of named cases feed the parameterized test bodies.
 */
#include "news/packet_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "news/section_table.h"
#include "support/temp_dir.h"

namespace newskit::news {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// The last line gets its CR LF too, and an empty list gives an empty text. Cases about a file that
// stops without a line end must spell out their bytes instead.
std::string Crlf(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

class PacketFilesTest : public ::testing::Test {
 protected:
  // Entering the directory comes before every test body because the functions under test take bare
  // names, or none, and these are resolved against the current directory.
  void SetUp() override { dir.Enter(); }
  TempDir dir;
};

TEST_F(PacketFilesTest, SectionHeadersFromLineFiveOnLeaveOutTheSectionsWithoutAFile) {
  // Four lines are skipped, so the NEWS taken is the fifth line and not the first. Letter case and
  // trailing spaces do not keep a header from being taken, as "Bonus" and "SPORTS  " show, but
  // "BONUS EDITION" is not taken for its first word. The last string is split after \x01 because a
  // hex escape swallows every hex digit that follows: joined, it would begin with the single byte
  // 0x1C.
  dir.Write("HEADLINE.USA", Crlf({
                                "NEWS",  // the four header lines are never taken, whatever they hold
                                "USA TODAY NEWS PACKET",
                                "SPORTS",
                                "",
                                "NEWS",
                                " A headline indented with a space",
                                "\tA line led by a tab",
                                "Bonus",
                                "BONUS EDITION",
                                "snapshots of the day",
                                "weather   ",
                                "Issues & Debate",
                                "USA Today Radio Sports Report",
                                "SPORTS  ",
                                "",
                                "   ",
                                "BANKING & ECONOMY",
                                "\x01" "control-led",
                            }));
  dir.Write("USAT$$$.TMP", "");  // a file of the packet's own, untouched
  ASSERT_TRUE(ExtractSectionTitles().Ok());
  // The bytes on disk are checked apart from the loaded list, so that a mistake shared by writing
  // and loading cannot cancel itself out. Titles keep their order, letter case and trailing
  // spaces.
  EXPECT_EQ(dir.Read("STITLES.OLR"), "NEWS\r\nBonus\r\nSPORTS  \r\nBANKING & ECONOMY\r\n");
  EXPECT_EQ(LoadSectionTitles(), (Lines{"NEWS", "Bonus", "SPORTS  ", "BANKING & ECONOMY"}));
}

struct HeadlineCase {
  std::string name;
  std::optional<std::string> headline;  // the file's bytes; none for no file
  Lines titles;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; without it a failure would show the struct as raw bytes.
void PrintTo(const HeadlineCase& c, std::ostream* os) { *os << c.name; }

class HeadlineFiles : public PacketFilesTest, public ::testing::WithParamInterface<HeadlineCase> {};

TEST_P(HeadlineFiles, GiveTheirTitlesAndReplaceAnOldTitleFile) {
  const HeadlineCase& c = GetParam();
  dir.Write("STITLES.OLR", "OLD\r\nTITLES\r\n");  // as a packet may bring it
  // The name is in small letters here and in capitals in the test above; both spellings must be
  // found, even where the host tells them apart. With no headline file, extraction still succeeds
  // and the old titles must be gone.
  if (c.headline) dir.Write("headline.usa", *c.headline);
  ASSERT_TRUE(ExtractSectionTitles().Ok());
  EXPECT_EQ(LoadSectionTitles(), c.titles);
}

// In the mixed line ends, a lone CR has to end a line: otherwise "2" and "3" would be one line,
// "NEWS" and "SPORTS" another, and only TRAVEL would come out. Byte 0x1A ends the reading, so the
// SPORTS behind it is not taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlineFiles,
    ::testing::Values(
        HeadlineCase{"NoHeadlineFile", std::nullopt, {}},
        HeadlineCase{"FourLinesOnly", Crlf({"NEWS", "SPORTS", "TRAVEL", "HEALTH"}), {}},
        HeadlineCase{"FiveLines", Crlf({"1", "2", "3", "4", "TRAVEL"}), {"TRAVEL"}},
        HeadlineCase{"LineEndsOfEveryKind", "1\n2\r3\r\n4\nNEWS\rSPORTS\nTRAVEL", {"NEWS", "SPORTS", "TRAVEL"}},
        HeadlineCase{"CtrlZEndsTheFile", Crlf({"1", "2", "3", "4", "NEWS"}) + "\x1aSPORTS\r\n", {"NEWS"}}),
    [](const auto& info) { return info.param.name; });

struct FileForCase {
  std::string title;
  std::optional<std::string> file;
};

// No directory is set up, since the answer comes from the title alone and not from which files
// exist.
class SectionFiles : public ::testing::TestWithParam<FileForCase> {};

TEST_P(SectionFiles, AreFoundByTheTitleInCapitalsWithoutTrimming) {
  EXPECT_EQ(SectionFileFor(GetParam().title), GetParam().file) << "'" << GetParam().title << "'";
}

// This lookup is stricter than the extraction: "SPORTS  " is taken from a headline file with its
// spaces, yet finds no file here. The whole title must match, so "BANKING" alone finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Titles, SectionFiles,
    ::testing::Values(FileForCase{"sports", "SPORTS.USA"}, FileForCase{"SPORTS  ", std::nullopt},
                      FileForCase{" SPORTS", std::nullopt},
                      FileForCase{"Banking & Economy", "BANKING.USA"},
                      FileForCase{"bAnKiNg & eCoNoMy", "BANKING.USA"},
                      FileForCase{"HEADLINES", "headline.usa"},
                      FileForCase{"International News", "INTERNTL.USA"},
                      FileForCase{"WEATHER", std::nullopt}, FileForCase{"ISSUES & DEBATE", std::nullopt},
                      FileForCase{"", std::nullopt}, FileForCase{"BANKING", std::nullopt}));

TEST(SectionTable, NumbersTheTwentyOneSectionsInOrder) {
  for (int number = 1; number <= 21; ++number) {
    const auto section = SectionNumbered(number);
    // An ASSERT, not an EXPECT, because the next line dereferences the optional. The lookups by
    // number after the loop rely on it as well.
    ASSERT_TRUE(section.has_value()) << number;
    EXPECT_EQ(section->number, number);
  }
  EXPECT_FALSE(SectionNumbered(0).has_value());
  EXPECT_FALSE(SectionNumbered(22).has_value());
  EXPECT_EQ(SectionNumbered(11)->fileName, "PERSONAL.USA");
  // The view title and the menu label of one section can differ, here by "&" and "and", so one
  // cannot stand in for the other.
  EXPECT_EQ(SectionNumbered(17)->viewTitle, "Trends & Marketing");
  EXPECT_EQ(SectionNumbered(17)->menuLabel, "Trends and Marketing");
  EXPECT_EQ(SectionNumbered(8)->header, "");
  EXPECT_EQ(SectionNumbered(19)->header, "");
}

// The article file of the two-title example: a blank line, a title, two indented text lines, a
// blank line, a 24-HOUR line ending in ":", a blank line and a second title.
const Lines kTwoTitles = {
    "NEWS SECTION BANNER",
    "Not a title: no blank line came before:",
    "",
    "Storm Closes Schools:",
    "  Schools in three counties closed",
    "  as the storm moved east.",
    "",
    "24-HOUR HOTLINE:",
    "",
    "Markets Rally:",
    "  Stocks rose for a third day.",
};

struct ScanCase {
  std::string name;
  std::string contents;
  Lines titles;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ArticleTitleScans : public PacketFilesTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ArticleTitleScans, TakeTitleShapedLinesAfterABlankLine) {
  dir.Write("NEWS.USA", GetParam().contents);
  // The file is written as NEWS.USA and asked for in small letters, so the scan must find it
  // whatever the case.
  EXPECT_EQ(ScanArticleTitles("news.usa"), GetParam().titles);
}

// A file read whole into memory (an archive's) has the same titles as the file read by its name.
TEST_P(ArticleTitleScans, AreTheSameInAFileHeldInMemory) {
  EXPECT_EQ(SectionFile::FromBytes(GetParam().contents).Titles(), GetParam().titles);
}

Lines ManyArticles(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) {
    lines.push_back("");
    lines.push_back("Article " + std::to_string(i) + ":");
    lines.push_back("  text");
  }
  return lines;
}

// The wording must stay the same as in ManyArticles, whose titles this list predicts.
Lines ManyTitles(int count) {
  Lines titles;
  for (int i = 1; i <= count; ++i) titles.push_back("Article " + std::to_string(i) + ":");
  return titles;
}

std::string WithLineEnd(const Lines& lines, const std::string& end) {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// A blank line allows a title, and other lines do not use that up: "Later Title:" still counts two
// lines further on. A tab is not a blank, so "After A Tab:" is passed over. "\x02" stands apart
// from "Control:" because joined they would give \x02C, a comma, which is no control character.
// Forty articles go past thirty-two, so a fixed limit of that size would show.
INSTANTIATE_TEST_SUITE_P(
    Files, ArticleTitleScans,
    ::testing::Values(
        ScanCase{"TwoTitlesAndA24HourLine", Crlf(kTwoTitles), {"Storm Closes Schools:", "Markets Rally:"}},
        ScanCase{"LfLineEnds", WithLineEnd(kTwoTitles, "\n"), {"Storm Closes Schools:", "Markets Rally:"}},
        ScanCase{"CrLineEnds", WithLineEnd(kTwoTitles, "\r"), {"Storm Closes Schools:", "Markets Rally:"}},
        ScanCase{"CtrlZEndsTheFile", Crlf({"", "First:", "  a"}) + "\x1a" + Crlf({"", "Second:"}), {"First:"}},
        ScanCase{"BlanksAfterTheColonStay", Crlf({"", "Spaced Title:   ", "  text"}), {"Spaced Title:   "}},
        ScanCase{"ANonTitleKeepsTheStateSet",
                 Crlf({"", "A line that ends otherwise.", "  more text", "Later Title:"}),
                 {"Later Title:"}},
        ScanCase{"OnlySpacesCountAsBlank", Crlf({"\t", "After A Tab:", "   ", "After Spaces:"}),
                 {"After Spaces:"}},
        ScanCase{"IndentedOrControlLedLinesAreNoTitles", Crlf({"", " Indented:", "\x02" "Control:", "Real:"}),
                 {"Real:"}},
        ScanCase{"TheFirstLineIsNoTitleWithoutABlankBefore", Crlf({"First Line:", "", "Second:"}),
                 {"Second:"}},
        ScanCase{"MoreThanThirtyTwoTitles", Crlf(ManyArticles(40)), ManyTitles(40)},
        ScanCase{"EmptyFile", "", {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PacketFilesTest, EachScanStartsAfreshWhateverWasScannedBefore) {
  // The first file ends after a blank line; the second begins with a title-shaped line, which
  // no blank line of its own precedes.
  dir.Write("NEWS.USA", Crlf({"", "News Title:", ""}));
  dir.Write("SPORTS.USA", Crlf({"Sports Title:", "", "Second Sports Title:"}));
  // If the blank line that ends this file were remembered, "Sports Title:" would wrongly be taken
  // in the next scan. The third scan shows that reading the same file twice changes nothing.
  EXPECT_EQ(ScanArticleTitles("NEWS.USA"), (Lines{"News Title:"}));
  EXPECT_EQ(ScanArticleTitles("SPORTS.USA"), (Lines{"Second Sports Title:"}));
  EXPECT_EQ(ScanArticleTitles("SPORTS.USA"), (Lines{"Second Sports Title:"}));
}

// A missing file is no error to the caller: both functions give an empty list.
TEST_F(PacketFilesTest, AMissingSectionFileHasNoTitlesAndNoText) {
  EXPECT_TRUE(ScanArticleTitles("TRAVEL.USA").empty());
  EXPECT_TRUE(LoadArticleText("TRAVEL.USA", "Anything:").empty());
}

struct TextCase {
  std::string name;
  Lines file;
  std::string title;
  Lines text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ArticleTexts : public PacketFilesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ArticleTexts, AreTheLinesUnderTheTitleUpToABlankLine) {
  dir.Write("NEWS.USA", Crlf(GetParam().file));
  EXPECT_EQ(LoadArticleText("NEWS.USA", GetParam().title), GetParam().text);
}

// Matching is exact: trimming would make "Exact:" stop at "Exact:  " and give "  spaced" instead
// of "  plain". Of two equal titles the first wins, so the second text cannot be reached by title.
// A line of spaces ends a text just as an empty one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArticleTexts,
    ::testing::Values(
        TextCase{"FirstOfTwo", kTwoTitles, "Storm Closes Schools:",
                 {"  Schools in three counties closed", "  as the storm moved east."}},
        TextCase{"TheEndOfTheFileEndsTheText", kTwoTitles, "Markets Rally:", {"  Stocks rose for a third day."}},
        TextCase{"TheTwentyFourHourLineIsNoText", kTwoTitles, "24-HOUR HOTLINE:", {}},
        TextCase{"ATitleFollowedByABlankLine", {"", "Empty:", "", "  later"}, "Empty:", {}},
        TextCase{"ADuplicatedTitleGivesItsFirstText",
                 {"", "Twice:", "  first text", "", "Twice:", "  second text"}, "Twice:", {"  first text"}},
        TextCase{"TheTitleMatchesWholeWithCaseAndSpaces", {"", "Exact:  ", "  spaced", "", "Exact:", "  plain"},
                 "Exact:", {"  plain"}},
        TextCase{"NoSuchTitle", kTwoTitles, "Nowhere:", {}},
        TextCase{"ABlankOfSpacesEndsTheText", {"", "T:", "  one", "    ", "  two"}, "T:", {"  one"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace newskit::news
