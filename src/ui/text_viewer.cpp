#include "ui/text_viewer.h"

#include <algorithm>
#include <cstdlib>

#include "dos/biosutil.h"
#include "dos/text_file.h"
#include "ui/console/keys.h"
#include "ui/primitives.h"
#include "ui/scroll_view.h"

namespace newskit::ui {
namespace {

// The text rows of the window, drawn over the scroll model in its top mode.
class TextView : public ScrollView {
 public:
  TextView(Console& console, Point corner, const WindowStyle& style,
           std::span<const std::string> lines, int width)
      : console_(console), corner_(corner), style_(style), lines_(lines), width_(width) {}

  void DrawPage(const ScrollState& state) override {
    for (int i = 1; i <= state.visibleRows; ++i) DrawLine(i, state.top + i - 1);
    DrawPositionMark(state);
  }

  // The text rectangle moves by one row and only the line coming into view is written.
  void DrawStep(const ScrollState& /*before*/, const ScrollStep& step) override {
    const ScrollState& state = step.state;
    ScrollRegion(console_, Rect::At({corner_.row + 1, corner_.col + 1}, state.visibleRows, width_),
                 1, step.scrolled, "");
    if (step.scrolled > 0) {
      DrawLine(state.visibleRows, state.top + state.visibleRows - 1);
    } else {
      DrawLine(1, state.top);
    }
    DrawPositionMark(state);
  }

 private:
  void DrawLine(int textRow, int line) {
    PrintAt(console_, corner_.row + textRow, corner_.col + 1, style_.textColor,
            style_.windowBackground, FitLine(lines_[static_cast<std::size_t>(line - 1)], width_));
  }

  void DrawPositionMark(const ScrollState& state) {
    // A text no longer than the window never leaves top 1; its ratio of 0 is never divided by.
    const float ratio =
        static_cast<float>(state.count - state.visibleRows) / static_cast<float>(state.visibleRows);
    MovePositionMark(console_, markRow_, corner_.row, corner_.col + width_ + 2, style_.textColor,
                     style_.windowBackground,
                     PositionMarkFor(state.top, state.count, state.MaxTop()),
                     PositionMarkRow(state.top, state.count, ratio, state.visibleRows));
  }

  Console& console_;
  const Point corner_;
  const WindowStyle style_;
  const std::span<const std::string> lines_;
  const int width_;
  int markRow_ = 0;  // 0 while no mark has been drawn
};

}  // namespace

int LoadTextLines(std::string_view fileName, std::vector<std::string>& lines) {
  if (lines.empty() || dos::FileExists(fileName) != 1) return 0;
  auto reader = dos::TextFileReader::Open(fileName);
  if (!reader) return 0;
  return LoadTextLines(*reader, lines);
}

int LoadTextLines(dos::TextFileReader& reader, std::vector<std::string>& lines) {
  if (lines.empty()) return 0;
  std::size_t count = 0;
  while (count < lines.size() && !reader.AtEnd()) {
    if (!reader.ReadLine(lines[count])) break;
    ++count;
  }
  const bool atEnd = reader.AtEnd();
  // Lines read before an error are not the file: the caller reports it as unreadable.
  if (reader.Failed()) return 0;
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

void ViewLines(Console& console, Point corner, const WindowStyle& style,
               std::span<const std::string> lines, int& visibleRows, int width,
               std::string_view title, int /*mode*/) {
  const int count = static_cast<int>(lines.size());
  if (count < 1) return;
  // No more rows or columns than fit on the screen: text written past its edges would wrap onto
  // other rows.
  width = std::clamp(width, 0, std::max(kScreenCols - corner.col - 3, 0));
  const ScrollState start =
      StartScroll(ScrollMode::kTop, count, std::min(visibleRows, kScreenRows - corner.row - 1));
  visibleRows = start.visibleRows;

  const Rect frame = Rect::At(corner, visibleRows + 2, width + 4);
  DrawBox(console, frame, style, title);
  DrawDivider(console, {frame.top, corner.col + width + 1}, {frame.bottom, corner.col + width + 1},
              VerticalDividerKindFor(style.boxType), style);
  TextView view(console, corner, style, lines, width);
  RunScrollLoop(console, view, start, [](std::string_view key, const ScrollState&) {
    if (keys::LastCode(key) == keys::kEscCode) return KeyAction::kDone;
    return keys::IsExtended(key) ? KeyAction::kScroll : KeyAction::kRefuse;
  });
}

int TextViewer(Console& console, std::string_view fileName, int maxLines, Point corner,
               const WindowStyle& style, int& visibleRows, int width, std::string_view title,
               int mode) {
  std::vector<std::string> lines(static_cast<std::size_t>(std::max(maxLines, 0)));
  const int count = LoadTextLines(fileName, lines);
  if (count == 0 || count == -1) return count;
  const int n = std::abs(count);
  // The last row of a cut text says so with a row of stars.
  if (count < 0)
    lines[static_cast<std::size_t>(n - 1)] = std::string(FitLine("", width).size(), '*');
  ViewLines(console, corner, style,
            std::span<const std::string>(lines).first(static_cast<std::size_t>(n)), visibleRows,
            width, title, mode);
  return count;
}

}  // namespace newskit::ui
