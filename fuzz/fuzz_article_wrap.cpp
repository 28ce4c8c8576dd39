// Any bytes as article lines, wrapped for every width from 1 to 100 (each call must end): every
// row is at most the width; a line that fits is one row, as it is; no row is empty unless the
// line is; the rows are the line again, cut in order, with one blank dropped at each break that
// is not hard. A break is at the last blank that leaves a row that fits (never at the first
// character), and hard at the width only where no such blank is. A width below 1 wraps as 1
// does, and an article wraps line by line.
//
// Input: the lines of an article, separated by LF (its first 512 bytes).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "news/article_window.h"

#include "oracle.h"

using newskit::news::WrapArticle;
using newskit::news::WrapLine;
using Rows = std::vector<std::string>;
using newskit::fuzz::Require;

namespace {

NEWSKIT_FUZZ_ORACLE void CheckRows(std::string_view line, std::size_t width, const Rows& rows) {
  Require(!rows.empty());
  if (line.size() <= width) Require(rows == Rows{std::string(line)});
  std::size_t at = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    Require(row.size() <= width);
    Require(!row.empty() || line.empty());
    Require(at <= line.size() && line.substr(at, row.size()) == row);
    const std::string_view rest = line.substr(at);
    at += row.size();
    if (rest.size() <= width) {  // what is left fits: the last row, all of it
      Require(i + 1 == rows.size() && at == line.size());
      break;
    }
    const std::string_view fitting = rest.substr(0, width + 1);  // a blank here may end a row
    if (line[at] == ' ') {
      Require(fitting.find(' ', row.size() + 1) == std::string_view::npos);
      ++at;  // the blank the break drops
    } else {
      Require(row.size() == width && fitting.find(' ', 1) == std::string_view::npos);
    }
  }
  Require(at == line.size());
}

}  // namespace

// Past a few hundred characters a line wraps at every width as its first rows do again; longer
// inputs would only be slower.
constexpr std::size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The article as a whole at the window's width, the narrowest and one the input chooses.
  const int articleWidth = 1 + static_cast<int>(size % 100);
  for (int width = 1; width <= 100; ++width) {
    const bool whole = width == 1 || width == newskit::news::kArticleWidth || width == articleWidth;
    Rows all;
    for (const std::string& line : lines) {
      Rows rows = WrapLine(line, width);
      CheckRows(line, static_cast<std::size_t>(width), rows);
      if (whole) std::move(rows.begin(), rows.end(), std::back_inserter(all));
    }
    if (whole) Require(WrapArticle(lines, width) == all);
  }
  Require(WrapLine(lines.front(), 0) == WrapLine(lines.front(), 1));
  Require(WrapLine(lines.front(), -7) == WrapLine(lines.front(), 1));
  return 0;
}
