#include "news/article_window.h"

#include <algorithm>

#include "ui/console/keys.h"
#include "ui/menu_bar.h"
#include "ui/primitives.h"
#include "ui/scroll_view.h"

namespace newskit::news {
namespace {

constexpr int kWindowTop = 2;
constexpr int kWindowLeft = 3;
constexpr int kWindowRight = 77;
constexpr int kLastScreenRow = 25;
constexpr ui::Point kFirstText{4, 5};
constexpr ui::Point kMenuBarCorner{22, 14};
constexpr int kMenuBarBoxType = 3;
constexpr const char* kMenuItems = "Article Section Menu File Print";

// The article text keeps its own colours whatever the settings say.
void PrintRow(ui::Console& console, int screenRow, std::string_view row) {
  ui::PrintAt(console, screenRow, kFirstText.col, ui::kWhite, ui::kBlue, row);
}

// An article of more rows than fit above the menu bar: 18 rows at a time, drawn over the scroll
// model, with the text viewer's position mark in the right side of the frame.
class LongArticleView : public ui::ScrollView {
 public:
  LongArticleView(ui::Console& console, const ui::WindowStyle& style,
                  const std::vector<std::string>& rows)
      : console_(console), style_(style), rows_(rows) {}

  void DrawPage(const ui::ScrollState& state) override {
    const std::string blank(static_cast<std::size_t>(kArticleWidth), ' ');
    for (int i = 1; i <= state.visibleRows; ++i) {
      ui::DirectWrite(console_, blank, kFirstText.row + i - 1, kFirstText.col, style_.FrameAttribute());
      PrintRow(console_, kFirstText.row + i - 1, Row(state.top + i - 1));
    }
    DrawPositionMark(state);
  }

  // The text moves by one row and only the row coming into view is written.
  void DrawStep(const ui::ScrollState& /*before*/, const ui::ScrollStep& step) override {
    const ui::ScrollState& state = step.state;
    ui::ScrollRegion(console_, ui::Rect::At(kFirstText, state.visibleRows, kArticleWidth), 1,
                     step.scrolled, "");
    if (step.scrolled > 0) {
      PrintRow(console_, kFirstText.row + state.visibleRows - 1, Row(state.top + state.visibleRows - 1));
    } else {
      PrintRow(console_, kFirstText.row, Row(state.top));
    }
    DrawPositionMark(state);
  }

 private:
  const std::string& Row(int k) const { return rows_[static_cast<std::size_t>(k - 1)]; }

  // The mark stands in the frame's right side, whose cell comes back when the mark moves on.
  void DrawPositionMark(const ui::ScrollState& state) {
    const float ratio = static_cast<float>(state.count - state.visibleRows) /
                        static_cast<float>(state.visibleRows);
    const int markRow = kFirstText.row - 1 +
                        ui::PositionMarkRow(state.top, state.count, ratio, state.visibleRows);
    if (shownRow_ != 0) {
      console_.WriteCells(std::string(1, static_cast<char>(underMark_.character)), shownRow_,
                          kWindowRight, underMark_.attribute);
    }
    underMark_ = console_.Screen().At(markRow, kWindowRight);
    const char mark = ui::PositionMarkChar(ui::PositionMarkFor(state.top, state.count, state.MaxTop()));
    console_.WriteCells(std::string(1, mark), markRow, kWindowRight, style_.FrameAttribute());
    shownRow_ = markRow;
  }

  ui::Console& console_;
  const ui::WindowStyle style_;
  const std::vector<std::string>& rows_;
  int shownRow_ = 0;  // the screen row of the mark; 0 while none has been drawn
  ui::Cell underMark_;
};

}  // namespace

std::vector<std::string> WrapLine(std::string_view line, int width) {
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> rows;
  while (line.size() > w) {
    // The last blank that leaves a row of at most `w` characters before it.
    const std::size_t blank = line.substr(0, w + 1).find_last_of(' ');
    if (blank == std::string_view::npos || blank == 0) {
      rows.emplace_back(line.substr(0, w));
      line.remove_prefix(w);
    } else {
      rows.emplace_back(line.substr(0, blank));
      line.remove_prefix(blank + 1);
    }
  }
  // A break at a last blank just past the width leaves nothing for another row.
  if (!line.empty() || rows.empty()) rows.emplace_back(line);
  return rows;
}

std::vector<std::string> WrapArticle(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    for (std::string& row : WrapLine(line, width)) rows.push_back(std::move(row));
  }
  return rows;
}

std::string ArticleWindowTitle(std::string_view titleLine) {
  return "[NEWSKIT: " + std::string(titleLine.substr(0, titleLine.empty() ? 0 : titleLine.size() - 1)) +
         " ]";
}

ArticleChoice ShowArticle(ui::Console& console, const ui::WindowStyle& style, std::string_view titleLine,
                          const std::vector<std::string>& rows) {
  const int count = static_cast<int>(rows.size());
  const bool scrolls = count > kRowsAboveTheMenuBar;
  const ui::Rect window{kWindowTop, kWindowLeft, scrolls ? kLastScreenRow : count + 5, kWindowRight};
  const std::string title = ArticleWindowTitle(titleLine);
  ui::DrawBox(console, window, style, ui::TitleThatFits(title, window));

  const ui::WindowStyle barStyle{kMenuBarBoxType, style.textColor, style.windowForeground,
                                 style.windowBackground};
  if (!scrolls) {
    for (int k = 1; k <= count; ++k) PrintRow(console, k + 3, rows[static_cast<std::size_t>(k - 1)]);
    return static_cast<ArticleChoice>(ui::MenuBar(console, kMenuBarCorner, barStyle, kMenuItems, ""));
  }
  LongArticleView view(console, style, rows);
  ui::ScrollState state = ui::StartScroll(ui::ScrollMode::kTop, count, kRowsAboveTheMenuBar);
  view.DrawPage(state);
  const int choice = ui::MenuBar(console, kMenuBarCorner, barStyle, kMenuItems, "", [&](std::string_view key) {
    const ui::ScrollKey movement = ui::ScrollKeyFor(ui::keys::LastCode(key));
    if (movement == ui::ScrollKey::kOther) return false;
    state = ui::ApplyScrollKey(console, view, state, movement);
    return true;
  });
  return static_cast<ArticleChoice>(choice);
}

}  // namespace newskit::news
