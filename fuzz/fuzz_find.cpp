// Any bytes as a text to find and a section file read from its bytes: the hits find lists are held
// to the rules, stated here again in the plainest way (every line tried, every place of it):
// - one entry per article whose title or text holds the text, for its first hit (the title
//   before the text), at the article's title line; asked for every line, one for its title line
//   if it holds the text and one for each line of its text that does;
// - one entry per line of no article that holds it; the lines of an article are its title line,
//   its text and the line its text is read under;
// - in line order; each with its line, its span and its line's text, cut around the hit when the
//   line is long.
//
// Input: byte 0 is the length of the text to find (0 to 15, of the bytes after it; byte 0's bit 4
// doubles each byte of the file's part, so that long runs and long lines come easily); the rest
// is the file.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/find_text.h"
#include "news/packet_search.h"
#include "news/section_file.h"

#include "oracle.h"

namespace news = newskit::news;
using newskit::FindText;
using newskit::TextSpan;
using newskit::fuzz::Require;

namespace {

// The first hit at or after 0 by trying every place: the leftmost start whose last hit before
// start + 1 starts there.
NEWSKIT_FUZZ_ORACLE std::optional<TextSpan> FirstHit(const FindText& find, std::string_view line) {
  for (std::size_t before = 1; before <= line.size(); ++before) {
    const auto last = find.LastIn(line, before);
    if (last) return last;
  }
  return std::nullopt;
}

struct Entry {
  bool article;
  std::size_t titleLine;
  std::size_t line;
  TextSpan span;
};

NEWSKIT_FUZZ_ORACLE std::vector<Entry> ExpectedEntries(const news::SectionFile& file, const FindText& find,
                                                       news::ArticleHits which) {
  const bool every = which == news::ArticleHits::kEvery;
  std::vector<bool> ofAnArticle(file.LineCount(), false);
  for (const news::Article& article : file.Articles()) {
    ofAnArticle[article.titleLine] = true;
    ofAnArticle[article.textBegin - 1] = true;
    for (std::size_t i = article.textBegin; i < article.textEnd; ++i) ofAnArticle[i] = true;
  }
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < file.LineCount(); ++i) {
    const auto article = std::find_if(file.Articles().begin(), file.Articles().end(),
                                      [&](const news::Article& a) { return a.titleLine == i; });
    if (article != file.Articles().end()) {
      if (const auto span = FirstHit(find, file.Line(i))) {
        entries.push_back({true, i, i, *span});
        if (!every) continue;
      }
      for (std::size_t t = article->textBegin; t < article->textEnd; ++t) {
        if (const auto span = FirstHit(find, file.Line(t))) {
          entries.push_back({true, i, t, *span});
          if (!every) break;
        }
      }
    } else if (!ofAnArticle[i]) {
      if (const auto span = FirstHit(find, file.Line(i))) entries.push_back({false, 0, i, *span});
    }
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t textLength = std::min<std::size_t>(data[0] & 0x0F, size - 1);
  const bool doubled = (data[0] & 0x10) != 0;
  const std::string typed(reinterpret_cast<const char*>(data) + 1, textLength);
  std::string bytes;
  for (std::size_t i = 1 + textLength; i < size; ++i) {
    bytes.append(doubled ? 2 : 1, static_cast<char>(data[i]));
  }
  const FindText find(typed);
  const news::SectionFile file = news::SectionFile::FromBytes(bytes);
  std::vector<news::FindHit> hits;
  for (const news::ArticleHits which : {news::ArticleHits::kEvery, news::ArticleHits::kFirst}) {
    const std::vector<Entry> expected = ExpectedEntries(file, find, which);
    hits.clear();
    Require(news::FindInSection(
        13, file, find,
        [&](news::FindHit&& hit) {
          hits.push_back(std::move(hit));
          return true;
        },
        which));
    Require(hits.size() == expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
      const news::FindHit& hit = hits[i];
      const Entry& want = expected[i];
      Require(hit.kind == (want.article ? news::HitKind::kArticle : news::HitKind::kLine));
      Require(hit.section == 13 && hit.fileName == "SPORTS.USA");
      Require(hit.line == want.line);
      if (want.article) {
        Require(hit.titleLine == want.titleLine && hit.title == file.Line(want.titleLine));
      }
      // The text kept holds the hit where the line has it, and is the line's own bytes.
      const std::string_view line = file.Line(want.line);
      Require(hit.textStart + hit.text.size() <= line.size());
      Require(line.substr(hit.textStart, hit.text.size()) == hit.text);
      Require(hit.textStart + hit.span.start == want.span.start && hit.span.length == want.span.length);
      Require(hit.span.start + hit.span.length <= hit.text.size());
      Require(line.size() > news::kMaxHitText || (hit.textStart == 0 && hit.text == line));
    }
  }
  // `hits` are the first ones now.
  // The packet's hits are the section's, capped where asked.
  std::vector<news::PacketSection> sections;
  sections.push_back({13, file});
  const news::PacketHits capped = news::FindInPacket(sections, find, 3);
  Require(capped.hits.size() == std::min<std::size_t>(3, hits.size()));
  Require(capped.capReached == (hits.size() > 3));
  Require(std::equal(capped.hits.begin(), capped.hits.end(), hits.begin()));
  return 0;
}
