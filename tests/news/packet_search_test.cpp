// Find in a packet and in every packet: what a hit is in one section file, the order of one
// packet's hits, and the search of every packet of a directory on worker threads (its order, a
// refused packet named in its place, Cancel, the cap, the wake descriptor), held against the
// packets unpacked to disk and read file by file.

#include "news/packet_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dos/pkunzip.h"
#include "news/section_table.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace newskit::news {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string Crlf(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// "article 3: line 4 [2+5]" (the title's line, the hit's line, its start and length) or
// "line 6 [1+5]"; the text a hit keeps is checked apart.
std::string Describe(const FindHit& hit) {
  const std::string where = "line " + std::to_string(hit.line) + " [" + std::to_string(hit.span.start) +
                            "+" + std::to_string(hit.span.length) + "]";
  switch (hit.kind) {
    case HitKind::kArticle: return "article " + std::to_string(hit.titleLine) + ": " + where;
    case HitKind::kLine: return where;
    case HitKind::kRefused: return hit.archive + " refused: " + hit.reason;
    case HitKind::kText: return "text: " + hit.text;
  }
  return "?";
}

std::vector<FindHit> HitsOf(const SectionFile& file, std::string_view typed, int section = 10) {
  std::vector<FindHit> hits;
  EXPECT_TRUE(FindInSection(section, file, FindText(typed), [&](FindHit&& hit) {
    hits.push_back(std::move(hit));
    return true;
  }));
  return hits;
}

struct SectionCase {
  std::string name;
  Lines file;
  std::string typed;
  Lines hits;  // as Describe gives them
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class SectionHits : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionHits, AreOnePerArticleAndOnePerLineOutsideInLineOrder) {
  const SectionCase& c = GetParam();
  const SectionFile file = SectionFile::FromLines(c.file);
  const std::vector<FindHit> hits = HitsOf(file, c.typed);
  Lines described;
  for (const FindHit& hit : hits) {
    described.push_back(Describe(hit));
    // Every hit keeps its line whole (these are short) and its article's title.
    EXPECT_EQ(hit.text, c.file[hit.line]) << Describe(hit);
    EXPECT_EQ(hit.textStart, 0u);
    EXPECT_EQ(hit.section, 10);
    EXPECT_EQ(hit.fileName, "NEWS.USA");
    if (hit.kind == HitKind::kArticle) {
      EXPECT_EQ(hit.title, c.file[hit.titleLine]);
    }
  }
  EXPECT_EQ(described, c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SectionHits,
    ::testing::Values(
        SectionCase{"TheTitleBeforeTheText",
                    {"", "WINTER STORM:", "  The storm moved east."},
                    "storm",
                    {"article 1: line 1 [7+5]"}},
        SectionCase{"TheFirstHitOfTheText",
                    {"", "CITY HALL:", "  Nothing here.", "  A storm came,", "  and a second storm."},
                    "storm",
                    {"article 1: line 3 [4+5]"}},
        SectionCase{"ABannerAndAParagraphPastTheTextAreLinesOfTheirOwn",
                    {"NEWS BANNER: storm desk", "", "City Hall:", "  Storm doors.", "",
                     "  Storm windows, a paragraph the article does not show."},
                    "storm",
                    {"line 0 [13+5]", "article 2: line 3 [2+5]", "line 5 [2+5]"}},
        SectionCase{"TheHeadlineFilesHeadlines",
                    {"USA TODAY", "", "", "", "NEWS", " Storm hits the Midwest", " Calm elsewhere"},
                    "STORM",
                    {"line 5 [1+5]"}},
        // The title's first line, where its text is read, is the article's, even before a blank.
        SectionCase{"TheLineATextIsReadUnderIsTheArticles",
                    {"Storm:", "  Text under the first.", "", "Storm:", "  Text under the second."},
                    "storm:",
                    {"article 3: line 3 [0+6]"}},
        SectionCase{"AnArticleWhoseTextIsReadEarlier",
                    {"Storm:", "  Text under the first.", "", "Storm:", "  Text under the second."},
                    "text",
                    {"article 3: line 1 [2+4]", "line 4 [2+4]"}},
        SectionCase{"ArticlesOfOneTitleShareItsText",
                    {"", "Twice:", "  storm one", "", "Twice:", "  storm two"},
                    "storm",
                    {"article 1: line 2 [2+5]", "article 4: line 2 [2+5]", "line 5 [2+5]"}},
        SectionCase{"ABlankFindsARunOfBlanks",
                    {"", "T:", "  winter    storm", "  winterstorm"},
                    "winter storm",
                    {"article 1: line 2 [2+15]"}},
        SectionCase{"LetterCaseAsTheCodePageHasIt",
                    {"", "CAF\x90 SOCIETY:", "  caf\x82 au lait"},
                    "caf\x82 au",
                    {"article 1: line 2 [2+7]"}},
        SectionCase{"TheTwentyFourHourLineIsOutside",
                    {"", "24-HOUR STORM LINE:", "", "Real:", "  text"},
                    "storm",
                    {"line 1 [8+5]"}},
        SectionCase{"ATextThatBeginsWithABlank",
                    {"", "T:", "  storm one", "stormy", "", " storm  outside"},
                    " storm",
                    {"article 1: line 2 [0+7]", "line 5 [0+6]"}},
        SectionCase{"NothingFound", {"", "T:", "  text", "banner"}, "storm", {}},
        SectionCase{"BlanksAloneFindNothing", {"", "T:", "  text with  blanks"}, "  ", {}},
        SectionCase{"AnEmptyFile", {}, "storm", {}}),
    [](const auto& info) { return info.param.name; });

// Asked for every line: each line of an article that holds the text is an entry of its own, the
// title's first, all at the article's place; the lines outside are as before.
class EveryArticleLine : public ::testing::TestWithParam<SectionCase> {};

TEST_P(EveryArticleLine, GivesEachLineOfAnArticleThatHoldsTheText) {
  const SectionCase& c = GetParam();
  const SectionFile file = SectionFile::FromLines(c.file);
  Lines described;
  EXPECT_TRUE(FindInSection(10, file, FindText(c.typed), [&](FindHit&& hit) {
    described.push_back(Describe(hit));
    EXPECT_EQ(hit.text, c.file[hit.line]) << Describe(hit);
    if (hit.kind == HitKind::kArticle) {
      EXPECT_EQ(hit.title, c.file[hit.titleLine]);
    }
    return true;
  }, ArticleHits::kEvery));
  EXPECT_EQ(described, c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EveryArticleLine,
    ::testing::Values(
        SectionCase{"TheTitleAndEachLineOfTheText",
                    {"", "OVERTIME WIN:", "  Rivertown scored twice in overtime.", "  Nothing here.",
                     "  Overtime again, and OVERTIME."},
                    "overtime",
                    {"article 1: line 1 [0+8]", "article 1: line 2 [28+8]", "article 1: line 4 [2+8]"}},
        SectionCase{"TheTextAloneWhenTheTitleHasNone",
                    {"", "CITY HALL:", "  A storm came,", "  and a second storm.", "", "Calm:", "  calm"},
                    "storm",
                    {"article 1: line 2 [4+5]", "article 1: line 3 [15+5]"}},
        SectionCase{"ArticlesOfOneTitleEachGiveTheSharedLines",
                    {"", "Twice:", "  storm one", "  storm two", "", "Twice:", "  storm three"},
                    "storm",
                    {"article 1: line 2 [2+5]", "article 1: line 3 [2+5]", "article 5: line 2 [2+5]",
                     "article 5: line 3 [2+5]", "line 6 [2+5]"}},
        // The line a text is read under equals the title: its hit is the title's, told once.
        SectionCase{"TheLineATextIsReadUnderIsNotToldAgain",
                    {"Storm:", "  Storm under the first.", "", "Storm:", "  Text under the second."},
                    "storm",
                    {"article 3: line 3 [0+5]", "article 3: line 1 [2+5]"}},
        SectionCase{"LinesOutsideEveryArticleOneEach",
                    {"NEWS BANNER: storm desk", "", "City Hall:", "  Storm doors.", "",
                     "  Storm windows, past the text."},
                    "storm",
                    {"line 0 [13+5]", "article 2: line 3 [2+5]", "line 5 [2+5]"}}),
    [](const auto& info) { return info.param.name; });

TEST(SectionHitsKept, ALongLineKeepsThePartAroundItsHit) {
  std::string longLine(1000, 'x');
  longLine.replace(700, 5, "storm");
  const SectionFile file = SectionFile::FromLines({"", "Title:", longLine});
  const std::vector<FindHit> hits = HitsOf(file, "storm");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].textStart, 700u - 64u);
  EXPECT_EQ(hits[0].text, longLine.substr(700 - 64, kMaxHitText));
  EXPECT_EQ(hits[0].span, (TextSpan{64, 5}));
  EXPECT_EQ(hits[0].text.substr(hits[0].span.start, 5), "storm");
  // A hit near the end keeps the line's last bytes; one near the start, its first.
  const SectionFile nearEnd = SectionFile::FromLines({std::string(990, 'y') + "storm"});
  const FindHit end = HitsOf(nearEnd, "storm").at(0);
  EXPECT_EQ(end.textStart, 990u - 64u);
  EXPECT_EQ(end.text, std::string(64, 'y') + "storm");
  const SectionFile nearStart = SectionFile::FromLines({"storm" + std::string(990, 'z')});
  const FindHit start = HitsOf(nearStart, "storm").at(0);
  EXPECT_EQ(start.textStart, 0u);
  EXPECT_EQ(start.text.size(), kMaxHitText);
  EXPECT_EQ(start.span, (TextSpan{0, 5}));
}

// A file read from its bytes keeps its line ends and the part of a line past 32,767 bytes between
// its lines: a hit there is in no line, and the lines around it keep their own hits.
TEST(SectionHitsKept, AreFoundInTheLinesOfAFileReadFromItsBytes) {
  std::string longLine(40'000, 'x');
  longLine.replace(35'000, 5, "STORM");  // past what a line keeps
  const SectionFile file = SectionFile::FromBytes(
      "storm first\r\n" + longLine + "\r\nno\rstorm after a lone CR\n\r\nlast storm");
  ASSERT_EQ(file.LineCount(), 6u);
  Lines described;
  for (const FindHit& hit : HitsOf(file, "storm")) described.push_back(Describe(hit));
  EXPECT_EQ(described, (Lines{"line 0 [0+5]", "line 3 [0+5]", "line 5 [5+5]"}));
}

TEST(SectionHitsKept, StopWhenTheTakerSaysSo) {
  const SectionFile file = SectionFile::FromLines({"storm", "storm", "storm"});
  int taken = 0;
  EXPECT_FALSE(FindInSection(10, file, FindText("storm"), [&](FindHit&&) { return ++taken < 2; }));
  EXPECT_EQ(taken, 2);
}

std::vector<PacketSection> TwoSections() {
  std::vector<PacketSection> sections;
  sections.push_back({1, SectionFile::FromLines({"storm 1", "storm 2", "calm"})});
  sections.push_back({13, SectionFile::FromLines({"", "Game:", "  storm 3", "", "storm 4"})});
  return sections;
}

TEST(PacketHitsFound, ComeInTheSectionsOrderUpToTheCap) {
  const std::vector<PacketSection> sections = TwoSections();
  const PacketHits all = FindInPacket(sections, FindText("storm"), 0);
  ASSERT_EQ(all.hits.size(), 4u);
  EXPECT_FALSE(all.capReached);
  EXPECT_EQ(all.hits[0].fileName, "HEADLINE.USA");  // the section table's name, in capitals
  EXPECT_EQ(all.hits[1].fileName, "HEADLINE.USA");
  EXPECT_EQ(all.hits[2].fileName, "SPORTS.USA");
  EXPECT_EQ(all.hits[2].kind, HitKind::kArticle);
  EXPECT_EQ(all.hits[3].text, "storm 4");
  for (const std::size_t cap : {1, 3}) {
    const PacketHits capped = FindInPacket(sections, FindText("storm"), cap);
    EXPECT_TRUE(capped.capReached) << cap;
    EXPECT_EQ(capped.hits, std::vector<FindHit>(all.hits.begin(), all.hits.begin() + cap)) << cap;
  }
  const PacketHits exactly = FindInPacket(sections, FindText("storm"), 4);
  EXPECT_FALSE(exactly.capReached);
  EXPECT_EQ(exactly.hits, all.hits);
}

// ---------------------------------------------------------------------------------------------
// Every packet of a directory

// Packet n: a headline file and two sections whose hits depend on n, some with thousands of
// articles so that the packets take unlike times to read; every fifth holds more hits than a
// packet may hold waiting.
std::vector<test::ZipMember> PacketFiles(int n) {
  Lines headline = {"USA TODAY", "", "", "", "NEWS"};
  for (int i = 0; i < n % 4; ++i) headline.push_back(" Storm number " + std::to_string(i));
  Lines news = {"NEWS BANNER"};
  const int articles = n % 3 == 0 ? 3000 : 5 + n;
  for (int i = 0; i < articles; ++i) {
    news.push_back("");
    news.push_back("ARTICLE " + std::to_string(i) + (i % 7 == 0 ? " IN THE STORM:" : ":"));
    news.push_back("  Text of packet " + std::to_string(n) + (i % 5 == 0 ? ", a storm." : "."));
  }
  Lines sports = {"", "SCORES:", n % 5 == 0 ? "  storm" : "  calm"};
  if (n % 5 == 0) {
    sports.push_back("");
    for (int i = 0; i < 2500; ++i) sports.push_back("storm line " + std::to_string(i));
  }
  return {{"SPORTS.USA", Crlf(sports)}, {"HEADLINE.USA", Crlf(headline)}, {"NEWS.USA", Crlf(news)},
          {"README.TXT", "storm, not a section"}};
}

void SetTime(const fs::path& path, std::int64_t seconds) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class EveryPacketTest : public ::testing::Test {
 protected:
  fs::path Packets() const { return dir.Path() / "packets"; }

  void SetUp() override { fs::create_directory(Packets()); }

  // Packets 1 to `count`, packet n dated n days on; every `refusedEvery`th one damaged.
  void WritePackets(int count, int refusedEvery = 0) {
    for (int n = 1; n <= count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "USAT%04d.ZIP", n);
      if (refusedEvery != 0 && n % refusedEvery == 0) {
        dir.Write(std::string("packets/") + name, "no archive, a text");
      } else {
        test::WriteZip(Packets() / name, PacketFiles(n));
      }
      SetTime(Packets() / name, 1'700'000'000 + n * 86'400);
    }
  }

  // What the search must hand out: each packet unpacked to disk as the reader unpacks it, its
  // files read by name and searched as find in the unpacked packet searches them; a packet the
  // unpacking refuses, one entry with its reason.
  std::vector<FindHit> ExpectedHits(const FindText& text) {
    std::vector<FindHit> expected;
    Result<dos::PacketDirectory> held = dos::PacketDirectory::Open(Packets().string());
    EXPECT_TRUE(held.Ok());
    for (const dos::PacketArchive& packet : held->Archives()) {
      const fs::path work = dir.Path() / ("work-" + packet.hostName);
      fs::create_directory(work);
      const dos::UnpackResult unpacked =
          dos::UnpackArchive((Packets() / packet.hostName).string(), work.string());
      std::vector<FindHit> hits;
      if (!unpacked.outcome.Ok()) {
        FindHit refused;
        refused.kind = HitKind::kRefused;
        refused.reason = unpacked.outcome.Reason();
        hits.push_back(refused);
      } else {
        const fs::path before = fs::current_path();
        fs::current_path(work);
        hits = FindInPacket(ReadUnpackedPacket(), text, 0).hits;
        fs::current_path(before);
      }
      for (FindHit& hit : hits) {
        hit.archive = packet.hostName;
        hit.packetTime = packet.modified;
        hit.packetName = packet.dosName;
        hit.packetStamp = packet.stamp;
        expected.push_back(std::move(hit));
      }
      fs::remove_all(work);
    }
    return expected;
  }

  std::unique_ptr<PacketSearch> Start(const FindText& text, PacketSearch::Options options) {
    Result<dos::PacketDirectory> held = dos::PacketDirectory::Open(Packets().string());
    EXPECT_TRUE(held.Ok()) << held.Reason();
    Result<std::unique_ptr<PacketSearch>> started =
        PacketSearch::Start(std::move(held).Value(), text, options);
    EXPECT_TRUE(started.Ok()) << started.Reason();
    return started.Ok() ? std::move(started).Value() : nullptr;
  }

  test::TempDir dir;
};

// Waits on the wake descriptor as a caller does, and polls until the search is done; fails on a
// wait that no wake ends.
SearchProgress RunToEnd(PacketSearch& search, std::vector<FindHit>& hits) {
  for (;;) {
    const SearchProgress progress = search.Poll(hits);
    if (progress.done) return progress;
    pollfd wake{search.WakeDescriptor(), POLLIN, 0};
    if (::poll(&wake, 1, 60'000) != 1) {
      ADD_FAILURE() << "no wake came; " << progress.packetsSearched << " of "
                    << progress.packetsInAll << " packets searched";
      return progress;
    }
  }
}

TEST_F(EveryPacketTest, HandsOutTheHitsNewestPacketFirstAsThePacketsUnpackedWouldGiveThem) {
  WritePackets(16, 6);
  const FindText text("storm");
  const std::vector<FindHit> expected = ExpectedHits(text);
  ASSERT_GT(expected.size(), 5000u);
  EXPECT_EQ(expected.front().archive, "USAT0016.ZIP");
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const auto search = Start(text, {.maxHits = 0, .threads = threads});
    ASSERT_TRUE(search);
    std::vector<FindHit> hits;
    const SearchProgress progress = RunToEnd(*search, hits);
    EXPECT_TRUE(progress.done);
    EXPECT_FALSE(progress.capReached);
    EXPECT_EQ(progress.packetsInAll, 16u);
    EXPECT_EQ(progress.packetsSearched, 16u);
    EXPECT_EQ(progress.hitsHanded, hits.size());
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
      ASSERT_EQ(hits[i], expected[i]) << "entry " << i << ": " << Describe(hits[i]) << " of "
                                      << hits[i].archive << ", not " << Describe(expected[i])
                                      << " of " << expected[i].archive;
    }
  }
}

TEST_F(EveryPacketTest, ARefusedPacketIsOneEntryInItsPlaceThatSaysWhy) {
  WritePackets(3);
  dir.Write("packets/USAT0002.ZIP", "no archive, a text");
  SetTime(Packets() / "USAT0002.ZIP", 1'700'000'000 + 2 * 86'400);
  const auto search = Start(FindText("storm"), {});
  ASSERT_TRUE(search);
  std::vector<FindHit> hits;
  RunToEnd(*search, hits);
  std::vector<std::string> refused;
  std::size_t refusedAt = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (hits[i].kind == HitKind::kRefused) {
      refused.push_back(Describe(hits[i]));
      refusedAt = i;
    }
  }
  EXPECT_EQ(refused, Lines{"USAT0002.ZIP refused: the archive is not a ZIP archive"});
  ASSERT_GT(refusedAt, 0u);
  EXPECT_EQ(hits[refusedAt - 1].archive, "USAT0003.ZIP");
  ASSERT_LT(refusedAt + 1, hits.size());
  EXPECT_EQ(hits[refusedAt + 1].archive, "USAT0001.ZIP");
}

// A formatter of a test's own: every field a hit gives, so that a field lost or wrong shows.
void FormatForTest(std::string& out, const dos::PacketArchive& packet, const HitView& hit) {
  out += packet.hostName + " " + std::to_string(hit.section) + " " + std::string(hit.fileName) + " " +
         std::to_string(static_cast<int>(hit.kind)) + " [" + std::string(hit.title) + "] " +
         std::to_string(hit.titleLine) + " " + std::to_string(hit.line) + " " +
         std::to_string(hit.textStart) + " " + std::to_string(hit.span.start) + "+" +
         std::to_string(hit.span.length) + " " + std::string(hit.text) + "\n";
}

TEST_F(EveryPacketTest, AFormatterWritesEveryHitInOrderWithRefusedPacketsInTheirPlaces) {
  WritePackets(12, 5);
  const FindText text("storm");
  std::vector<std::string> expected;  // the text of the hits between refused packets, and those
  {
    const auto search = Start(text, {.maxHits = 0, .threads = 2, .articleHits = ArticleHits::kEvery});
    ASSERT_TRUE(search);
    std::vector<FindHit> hits;
    RunToEnd(*search, hits);
    Result<dos::PacketDirectory> held = dos::PacketDirectory::Open(Packets().string());
    ASSERT_TRUE(held.Ok());
    std::map<std::string, dos::PacketArchive> packets;
    for (const dos::PacketArchive& packet : held->Archives()) packets[packet.path] = packet;
    std::string run;
    for (const FindHit& hit : hits) {
      if (hit.kind == HitKind::kRefused) {
        if (!run.empty()) expected.push_back(std::exchange(run, {}));
        expected.push_back(Describe(hit));
        continue;
      }
      FormatForTest(run, packets.at(hit.archive), ViewOf(hit));
    }
    if (!run.empty()) expected.push_back(run);
  }
  ASSERT_GE(expected.size(), 5u);  // runs of text around the two refused packets
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const auto search = Start(text, {.maxHits = 0,
                                     .threads = threads,
                                     .articleHits = ArticleHits::kEvery,
                                     .format = FormatForTest});
    ASSERT_TRUE(search);
    std::vector<FindHit> entries;
    const SearchProgress progress = RunToEnd(*search, entries);
    std::vector<std::string> got;
    std::string run;
    std::size_t lines = 0;
    for (const FindHit& entry : entries) {
      if (entry.kind == HitKind::kRefused) {
        if (!run.empty()) got.push_back(std::exchange(run, {}));
        got.push_back(Describe(entry));
        continue;
      }
      ASSERT_EQ(entry.kind, HitKind::kText);
      EXPECT_EQ(entry.text.substr(0, entry.archive.size()), entry.archive);
      run += entry.text;
      lines += static_cast<std::size_t>(std::count(entry.text.begin(), entry.text.end(), '\n'));
    }
    if (!run.empty()) got.push_back(run);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(progress.hitsHanded, lines + 2);
  }
}

TEST_F(EveryPacketTest, TheCapStopsTheSearchAndSaysSoOnlyWhenMoreWasThere) {
  WritePackets(4);
  const FindText text("storm");
  const std::vector<FindHit> expected = ExpectedHits(text);
  ASSERT_GT(expected.size(), 100u);
  for (const std::size_t cap : {std::size_t{1}, std::size_t{100}, expected.size() - 1}) {
    const auto search = Start(text, {.maxHits = cap, .threads = 2});
    std::vector<FindHit> hits;
    const SearchProgress progress = RunToEnd(*search, hits);
    EXPECT_TRUE(progress.capReached) << cap;
    EXPECT_TRUE(search->Done());
    EXPECT_EQ(hits, std::vector<FindHit>(expected.begin(), expected.begin() + static_cast<long>(cap)));
  }
  const auto search = Start(text, {.maxHits = expected.size(), .threads = 2});
  std::vector<FindHit> hits;
  const SearchProgress progress = RunToEnd(*search, hits);
  EXPECT_FALSE(progress.capReached);
  EXPECT_EQ(progress.packetsSearched, 4u);
  EXPECT_EQ(hits, expected);
}

TEST_F(EveryPacketTest, CancelHandsOutNothingMoreAndEndsTheWorkers) {
  WritePackets(40);
  const auto search = Start(FindText("storm"), {.maxHits = 0, .threads = 2});
  ASSERT_TRUE(search);
  std::vector<FindHit> hits;
  // Waits for the first entries, then stops.
  while (hits.empty()) {
    ASSERT_FALSE(search->Poll(hits).done);
    pollfd wake{search->WakeDescriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&wake, 1, 60'000), 1);
  }
  search->Cancel();
  EXPECT_TRUE(search->Done());
  const std::size_t kept = hits.size();
  const SearchProgress progress = search->Poll(hits);
  EXPECT_TRUE(progress.done);
  EXPECT_EQ(hits.size(), kept);
  EXPECT_LT(progress.packetsSearched, 40u);
  // The workers end with the search; a worker left waiting would hang the test here.
}

// The files of the packets being read stay within the budget on 2 workers as on 16: past it only
// the first packet being read goes on, so that one larger than the whole budget is read too. Each
// packet's file is about 256 KiB and the budget 768 KiB; one packet is 1 MiB.
TEST_F(EveryPacketTest, TheFilesHeldStayWithinTheBudgetWhateverTheNumberOfWorkers) {
  constexpr std::size_t kBudget = std::size_t{768} << 10;
  const auto news = [](std::size_t bytes) {
    std::string text = "NEWS\r\n\r\nSTORM WATCH:\r\n";
    for (int n = 0; text.size() < bytes; ++n) {
      text += "  The harbour board met again, meeting " + std::to_string(n) + " of the year.\r\n";
    }
    return text + "  And then the storm came.\r\n";
  };
  std::size_t largest = 0;
  for (int n = 1; n <= 24; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "USAT%04d.ZIP", n);
    const std::string file = news(n == 12 ? std::size_t{1} << 20 : std::size_t{256} << 10);
    largest = std::max(largest, file.size());
    test::WriteZip(Packets() / name, {{"NEWS.USA", file}});
    SetTime(Packets() / name, 1'700'000'000 + n * 86'400);
  }
  const FindText text("storm");
  const std::vector<FindHit> expected = ExpectedHits(text);
  ASSERT_EQ(expected.size(), 24u);
  for (const int threads : {2, 16}) {
    std::mutex mutex;
    std::size_t peak = 0;
    std::size_t last = 1;
    PacketSearch::Options options{.maxHits = 0, .threads = threads};
    options.memoryBudget = kBudget;
    options.onBytesHeld = [&](std::size_t held) {
      std::lock_guard lock(mutex);
      peak = std::max(peak, held);
      last = held;
    };
    std::vector<FindHit> hits;
    {
      const auto search = Start(text, options);
      ASSERT_TRUE(search);
      EXPECT_TRUE(RunToEnd(*search, hits).done);
    }
    EXPECT_EQ(hits, expected) << threads << " workers";
    std::lock_guard lock(mutex);
    EXPECT_LE(peak, kBudget + largest) << threads << " workers";
    EXPECT_GE(peak, largest) << "the bytes of a file are counted as it is read";
    EXPECT_EQ(last, 0u) << "every byte given back";
  }
}

// A search reads the section files of a packet and nothing else of it: a packet whose other file
// is damaged is searched all the same (its files stored, so that a byte of that file's data can
// be flipped where it stands), while one whose section file is damaged is refused.
TEST_F(EveryPacketTest, ReadsOnlyTheSectionFilesOfAPacket) {
  const std::string news = Crlf({"", "WINTER STORM:", "  Snow and a storm."});
  const auto flipped = [](std::string zip, std::string_view data) {
    const std::size_t at = zip.find(data);
    EXPECT_NE(at, std::string::npos);
    zip[at] = static_cast<char>(zip[at] ^ 0x20);
    return zip;
  };
  const auto stored = [](std::vector<test::ZipEntrySpec> entries) {
    return test::ZipArchive(entries, {.deflate = false});
  };
  dir.Write("packets/USAT0001.ZIP",
            flipped(stored({{.name = "NEWS.USA", .data = news}, {.name = "README.TXT", .data = "a storm of words"}}),
                    "a storm of words"));
  SetTime(Packets() / "USAT0001.ZIP", 1'700'000'000);
  dir.Write("packets/USAT0002.ZIP",
            flipped(stored({{.name = "NEWS.USA", .data = news}, {.name = "README.TXT", .data = "words"}}),
                    "Snow and"));
  SetTime(Packets() / "USAT0002.ZIP", 1'700'086'400);
  const auto search = Start(FindText("storm"), {.maxHits = 0, .articleHits = ArticleHits::kEvery});
  ASSERT_TRUE(search);
  std::vector<FindHit> hits;
  RunToEnd(*search, hits);
  Lines described;
  for (const FindHit& hit : hits) described.push_back(hit.archive + " " + hit.fileName + " " + Describe(hit));
  EXPECT_EQ(described, (Lines{"USAT0002.ZIP  USAT0002.ZIP refused: the archive is damaged (bad CRC)",
                              "USAT0001.ZIP NEWS.USA article 1: line 1 [7+5]",
                              "USAT0001.ZIP NEWS.USA article 1: line 2 [13+5]"}));
}

// The files of a packet stay in its worker's buffer while they are searched, so the budget counts
// them all until the packet is done with: the bytes held, told by one worker for one packet,
// rise to all its files' bytes and only then go back to none, never part way.
TEST_F(EveryPacketTest, ThePacketsFilesAreCountedUntilThePacketIsDone) {
  const std::string news = Crlf({"", "WINTER STORM:", "  Snow and a storm."});
  const std::string sports = Crlf({"", "STORM BOWL:", "  Snow on the field, a storm."});
  const std::string headline = Crlf({"USA TODAY", "", "", "", "NEWS", " Storm hits"});
  test::WriteZip(Packets() / "USAT0001.ZIP",
                 {{"NEWS.USA", news}, {"SPORTS.USA", sports}, {"HEADLINE.USA", headline}});
  std::mutex mutex;
  std::vector<std::size_t> told;
  PacketSearch::Options options{.maxHits = 0, .threads = 1};
  options.onBytesHeld = [&](std::size_t held) {
    std::lock_guard lock(mutex);
    if (told.empty() || told.back() != held) told.push_back(held);
  };
  std::vector<FindHit> hits;
  {
    const auto search = Start(FindText("storm"), options);
    ASSERT_TRUE(search);
    RunToEnd(*search, hits);
  }
  EXPECT_EQ(hits.size(), 3u);
  std::lock_guard lock(mutex);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.back(), 0u);
  const std::vector<std::size_t> rising(told.begin(), told.end() - 1);
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end())) << "given back part way";
  EXPECT_EQ(rising.back(), news.size() + sports.size() + headline.size());
}

TEST_F(EveryPacketTest, ADirectoryWithoutPacketsIsDoneAtOnce) {
  dir.Write("packets/NEWS.USA", "storm");
  const auto search = Start(FindText("storm"), {});
  ASSERT_TRUE(search);
  std::vector<FindHit> hits;
  const SearchProgress progress = search->Poll(hits);
  EXPECT_TRUE(progress.done);
  EXPECT_EQ(progress.packetsInAll, 0u);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace newskit::news
