#include "ui/text_viewer.h"

#include <algorithm>
#include <cstdlib>

#include "dos/biosutil.h"
#include "dos/text_file.h"
#include "ui/console/keys.h"
#include "ui/pick_list.h"
#include "ui/primitives.h"

namespace newskit::ui {
namespace {

class TextWindow {
 public:
  TextWindow(Console& console, int row, int col, int textFg, int winBg,
             std::span<const std::string> lines, int visibleRows, int maxTop, int width)
      : console_(console), row_(row), col_(col), textFg_(textFg), winBg_(winBg), lines_(lines),
        count_(static_cast<int>(lines.size())), visibleRows_(visibleRows), maxTop_(maxTop),
        width_(width) {}

  void Run() {
    DrawPage();
    for (;;) {
      const std::string key = console_.WaitKey();
      const int code = keys::LastCode(key);
      if (code == keys::kEscCode) return;
      if (!keys::IsExtended(key)) {
        Alert(console_);
        continue;
      }
      OnExtendedKey(code);
    }
  }

 private:
  void OnExtendedKey(int scan) {
    switch (scan) {
      case keys::kScanDown:
        if (top_ == maxTop_) {
          Alert(console_);
          return;
        }
        ++top_;
        Scroll(1, visibleRows_, top_ + visibleRows_ - 1);
        return;
      case keys::kScanUp:
        if (top_ < 2) {
          Alert(console_);
          return;
        }
        --top_;
        Scroll(-1, 1, top_);
        return;
      case keys::kScanHome:
        MoveTo(1);
        return;
      case keys::kScanEnd:
        MoveTo(maxTop_);
        return;
      case keys::kScanPgUp:
        top_ -= visibleRows_;
        if (top_ < 1) {
          top_ = 1;
          Alert(console_);
        }
        DrawPage();
        return;
      case keys::kScanPgDn:
        top_ += visibleRows_;
        if (top_ > maxTop_) {
          top_ = maxTop_;
          Alert(console_);
        }
        DrawPage();
        return;
      default:
        Alert(console_);
        return;
    }
  }

  // Home and End: refused where the text already stands, else a whole new page.
  void MoveTo(int top) {
    if (top_ == top) {
      Alert(console_);
      return;
    }
    top_ = top;
    DrawPage();
  }

  // Moves the text rectangle by one row and writes only the line that comes into view.
  void Scroll(int direction, int freedRow, int line) {
    ScrollRegion(console_, row_ + 1, col_ + 1, row_ + visibleRows_, col_ + width_, 1, direction, "");
    DrawLine(freedRow, line);
    DrawPositionMark();
  }

  void DrawLine(int textRow, int line) {
    PrintAt(console_, row_ + textRow, col_ + 1, textFg_, winBg_,
            FitLine(lines_[static_cast<std::size_t>(line - 1)], width_));
  }

  void DrawPage() {
    top_ = std::clamp(top_, 1, maxTop_);
    for (int i = 1; i <= visibleRows_; ++i) DrawLine(i, top_ + i - 1);
    DrawPositionMark();
  }

  void DrawPositionMark() {
    // A text no longer than the window never leaves top 1; its ratio of 0 is never divided by.
    const float ratio =
        static_cast<float>(count_ - visibleRows_) / static_cast<float>(visibleRows_);
    MovePositionMark(console_, markRow_, row_, col_ + width_ + 2, textFg_, winBg_,
                     PositionMarkFor(top_, count_, maxTop_),
                     PositionMarkRow(top_, count_, ratio, visibleRows_));
  }

  Console& console_;
  const int row_, col_, textFg_, winBg_;
  const std::span<const std::string> lines_;
  const int count_, visibleRows_, maxTop_, width_;
  int top_ = 1;
  int markRow_ = 0;  // 0 while no mark has been drawn
};

}  // namespace

int LoadTextLines(std::string_view fileName, std::vector<std::string>& lines) {
  if (lines.empty() || dos::FileExists(fileName) != 1) return 0;
  auto reader = dos::TextFileReader::Open(fileName);
  if (!reader) return 0;
  std::size_t count = 0;
  while (count < lines.size() && !reader->AtEnd()) {
    if (!reader->ReadLine(lines[count])) break;
    ++count;
  }
  const bool atEnd = reader->AtEnd();
  // Lines read before an error are not the file: the caller reports it as unreadable.
  if (reader->Failed()) return 0;
  if (count == 0) {
    lines[0].clear();
    return 1;
  }
  const int n = static_cast<int>(count);
  return atEnd ? n : -n;
}

std::string FitLine(std::string_view line, int width) {
  std::string fitted(line.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  fitted.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return fitted;
}

void ViewLines(Console& console, int row, int col, int textFg, int winFg, int winBg, int boxType,
               std::span<const std::string> lines, int& visibleRows, int width,
               std::string_view title, int /*mode*/) {
  const int count = static_cast<int>(lines.size());
  if (count < 1) return;
  // At least one text row, and no more rows or columns than fit on the screen: text written past
  // its edges would wrap onto other rows.
  width = std::clamp(width, 0, std::max(kScreenCols - col - 3, 0));
  visibleRows = std::max(std::min(visibleRows, kScreenRows - row - 1), 1);
  const int maxTop = std::max(count - visibleRows + 1, 1);
  visibleRows = std::min(visibleRows, count);

  DrawBox(console, row, col, row + visibleRows + 1, col + width + 3, boxType, winFg, winBg, title);
  DrawDivider(console, row, col + width + 1, row + visibleRows + 1, col + width + 1,
              VerticalDividerKindFor(boxType), winFg, winBg);
  TextWindow(console, row, col, textFg, winBg, lines, visibleRows, maxTop, width).Run();
}

int TextViewer(Console& console, std::string_view fileName, int maxLines, int row, int col,
               int textFg, int winFg, int winBg, int boxType, int& visibleRows, int width,
               std::string_view title, int mode) {
  std::vector<std::string> lines(static_cast<std::size_t>(std::max(maxLines, 0)));
  const int count = LoadTextLines(fileName, lines);
  if (count == 0 || count == -1) return count;
  const int n = std::abs(count);
  // The last row of a cut text says so with a row of stars.
  if (count < 0) lines[static_cast<std::size_t>(n - 1)] = std::string(FitLine("", width).size(), '*');
  ViewLines(console, row, col, textFg, winFg, winBg, boxType,
            std::span<const std::string>(lines).first(static_cast<std::size_t>(n)), visibleRows,
            width, title, mode);
  return count;
}

}  // namespace newskit::ui
