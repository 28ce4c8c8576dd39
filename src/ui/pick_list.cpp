#include "ui/pick_list.h"

#include <algorithm>
#include <cmath>

#include "ui/console/keys.h"

namespace newskit::ui {
namespace {

class PickListWindow {
 public:
  PickListWindow(Console& console, int row, int col, int textFg, int winFg, int winBg,
                 const std::vector<std::string>& items, int visibleRows, int width,
                 std::string& marks)
      : console_(console), row_(row), col_(col), textFg_(textFg), winFg_(winFg), winBg_(winBg),
        items_(items), count_(static_cast<int>(items.size())), visibleRows_(visibleRows),
        width_(width), marks_(marks) {}

  int Run(bool marking) {
    DrawPage();
    for (;;) {
      const std::string key = console_.WaitKey();
      const int code = keys::LastCode(key);
      if (code == keys::kSpaceCode && marking) {
        char& mark = marks_[static_cast<std::size_t>(cur_ - 1)];
        mark = mark == '1' ? '0' : '1';
        DrawPage();
      } else if (code == keys::kEnterCode) {
        return cur_;
      } else if (!keys::IsExtended(key)) {
        Alert(console_);
      } else {
        OnExtendedKey(code);
      }
    }
  }

 private:
  void OnExtendedKey(int scan) {
    switch (scan) {
      case keys::kScanDown:
        Step(1);
        return;
      case keys::kScanUp:
        Step(-1);
        return;
      case keys::kScanHome:
        if (cur_ == 1) {
          Alert(console_);
          return;
        }
        cur_ = pos_ = top_ = 1;
        DrawPage();
        return;
      case keys::kScanEnd:
        if (cur_ == count_) {
          Alert(console_);
          return;
        }
        cur_ = count_;
        if (count_ > visibleRows_) {
          pos_ = visibleRows_;
          top_ = count_ - visibleRows_ + 1;
        } else {
          pos_ = count_;
          top_ = 1;
        }
        DrawPage();
        return;
      case keys::kScanPgUp:
        top_ -= visibleRows_;
        if (top_ < 1) {
          top_ = 1;
          Alert(console_);
        }
        cur_ = top_ + pos_ - 1;
        DrawPage();
        return;
      case keys::kScanPgDn:
        top_ += visibleRows_;
        if (top_ > count_ - visibleRows_ + 1) {
          top_ = count_ - visibleRows_ + 1;
          Alert(console_);
        }
        cur_ = top_ + pos_ - 1;
        DrawPage();
        return;
      default:
        Alert(console_);
        return;
    }
  }

  // One entry down (1) or up (-1); past the window's edge the entry lines scroll by one row and
  // the entry moving in is written on the freed row.
  void Step(int direction) {
    if (cur_ == (direction > 0 ? count_ : 1)) {
      Alert(console_);
      return;
    }
    Highlight(false);
    cur_ += direction;
    pos_ += direction;
    if (pos_ < 1 || pos_ > visibleRows_) {
      pos_ = std::clamp(pos_, 1, visibleRows_);
      top_ += direction;
      ScrollRegion(console_, row_ + 1, col_ + 1, row_ + visibleRows_, col_ + width_ + 2, 1, direction,
                   Entry(cur_));
    }
    Highlight(true);
    DrawPositionMark();
  }

  // The entry text as the window holds it: never wider than the text columns.
  std::string_view Entry(int k) const {
    return std::string_view(items_[static_cast<std::size_t>(k - 1)])
        .substr(0, static_cast<std::size_t>(width_));
  }

  std::string Line(int k) const {
    return PickListLine(items_[static_cast<std::size_t>(k - 1)], width_,
                        marks_[static_cast<std::size_t>(k - 1)] == '1');
  }

  void DrawPage() {
    for (int i = 1; i <= visibleRows_; ++i) {
      PrintAt(console_, row_ + i, col_ + 1, textFg_, winBg_, Line(top_ + i - 1));
    }
    Highlight(true);
    DrawPositionMark();
  }

  void Highlight(bool on) {
    DirectWrite(console_, Line(cur_), row_ + pos_, col_ + 1,
                on ? kHighlightAttribute : MakeAttribute(textFg_, winBg_));
  }

  void DrawPositionMark() {
    const float ratio = static_cast<float>(count_) / static_cast<float>(visibleRows_);
    MovePositionMark(console_, markRow_, row_, col_ + width_ + 4, winFg_, winBg_,
                     PositionMarkFor(cur_, count_, count_),
                     PositionMarkRow(cur_, count_, ratio, visibleRows_));
  }

  Console& console_;
  const int row_, col_, textFg_, winFg_, winBg_;
  const std::vector<std::string>& items_;
  const int count_, visibleRows_, width_;
  std::string& marks_;
  int cur_ = 1;
  int pos_ = 1;
  int top_ = 1;
  int markRow_ = 0;  // 0 while no mark has been drawn
};

}  // namespace

PositionMark PositionMarkFor(int position, int count, int last) {
  if (position <= 1) return count == 1 ? PositionMark::kOnly : PositionMark::kFirst;
  return position == last ? PositionMark::kLast : PositionMark::kMiddle;
}

int PositionMarkRow(int position, int count, float ratio, int visibleRows) {
  if (count <= 1 || position <= 1 || !(ratio > 0.0F)) return 1;
  const auto row = static_cast<int>(std::floor(static_cast<float>(position) / ratio + 0.5F));
  return std::clamp(row, 1, std::max(visibleRows, 1));
}

void MovePositionMark(Console& console, int& shownRow, int windowRow, int col, int fg, int bg,
                      PositionMark kind, int markRow) {
  if (shownRow != 0) PrintAt(console, windowRow + shownRow, col, fg, bg, " ");
  PrintAt(console, windowRow + markRow, col, fg, bg, std::string(1, PositionMarkChar(kind)));
  shownRow = markRow;
}

std::string PickListLine(std::string_view entry, int width, bool marked) {
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  std::string line(1, marked ? '>' : ' ');
  line += entry.substr(0, w);
  if (entry.size() < w) line.append(w - entry.size(), ' ');
  line += marked ? '<' : ' ';
  return line;
}

int PickList(Console& console, int row, int col, int textFg, int winFg, int winBg, int boxType,
             const std::vector<std::string>& items, int& visibleRows, int width,
             std::string_view title, std::string& marks) {
  const bool marking = marks == "Y" || marks == "y";
  const int count = static_cast<int>(items.size());
  marks.assign(items.size(), '0');
  if (count == 0) return 0;
  // At least one row to highlight, and no more rows or columns than fit on the screen: text
  // written past its edges would wrap onto other rows.
  visibleRows = std::clamp(std::min(visibleRows, kScreenRows - row - 1), 1, count);
  width = std::clamp(width, 0, std::max(kScreenCols - col - 5, 0));

  DrawBox(console, row, col, row + visibleRows + 1, col + width + 5, boxType, winFg, winBg, title);
  DrawDivider(console, row, col + width + 3, row + visibleRows + 1, col + width + 3,
              VerticalDividerKindFor(boxType), winFg, winBg);
  PickListWindow window(console, row, col, textFg, winFg, winBg, items, visibleRows, width, marks);
  return window.Run(marking);
}

}  // namespace newskit::ui
