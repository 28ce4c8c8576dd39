#include "news/article_window.h"

#include <algorithm>

#include "ui/console/keys.h"
#include "ui/menu_bar.h"
#include "ui/primitives.h"
#include "ui/lines_view.h"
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

  // Every article stands on the scroll model; one that fits above the bar cannot move, and only
  // one that scrolls has a position mark, in the right side of the frame.
  ui::LinesLook look;
  look.firstRow = kFirstText;
  look.width = kArticleWidth;
  look.textFg = ui::kWhite;  // the article text keeps its own colours whatever the settings say
  look.textBg = ui::kBlue;
  look.rowGround = style.FrameAttribute();
  if (scrolls) look.mark = ui::PositionMarkPlace{kWindowRight, style.FrameAttribute(), true};
  ui::LinesView view(console, look, rows);
  ui::ScrollState state = ui::StartScroll(ui::ScrollMode::kTop, count, kRowsAboveTheMenuBar);
  view.DrawPage(state);

  const ui::WindowStyle barStyle{kMenuBarBoxType, style.textColor, style.windowForeground,
                                 style.windowBackground};
  const int choice = ui::MenuBar(
      console, kMenuBarCorner, barStyle, kMenuItems, "",
      [&](const ui::Key& key) {
        const ui::ScrollKey movement = ui::ScrollKeyFor(key);
        if (movement == ui::ScrollKey::kOther) return false;
        state = ui::ApplyScrollKey(console, view, state, movement);
        return true;
      },
      // The wheel scrolls the article; a click on its text does nothing.
      [&](const ui::MouseEvent& mouse) {
        if (mouse.WheelDirection() != 0) state = ui::ApplyWheel(console, view, state, mouse.WheelDirection());
      });
  return static_cast<ArticleChoice>(choice);
}

}  // namespace newskit::news
