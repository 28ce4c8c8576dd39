// The console's output step on real terminal descriptions: what it sends is played on a small
// terminal of the test's own (cursor addressing, scroll regions, line feeds and reverse index at
// their edges, erasing with or without the background colour, attribute codes, the line-drawing
// set, the wrap at the last column) and every cell the terminal then shows is checked against the
// cells wanted, over screens that change as the program's windows change them: rectangles
// scrolled by one row or a few, rows written, whole new pages, the screen centred in a larger
// terminal.

#include "ui/console/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace newskit::ui::terminal {
namespace {

// The sixteen colours of the VGA palette by ANSI index, as 0xRRGGBB.
constexpr int kVga[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
                          0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
constexpr int kOtherRgb = -2;  // an RGB colour the VGA palette does not have

// A terminal that does what the VT100 and its followers do with the codes the output step sends,
// written from their documented behaviour, not from the output step's own model of it.
class TestTerminal {
 public:
  struct Cell {
    std::string text = " ";
    bool lineDrawing = false;
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
  };

  TestTerminal(int rows, int cols, bool bce, bool am, bool xenl)
      : rows_(rows), cols_(cols), bce_(bce), am_(am), xenl_(xenl), bottom_(rows - 1),
        cells_(static_cast<std::size_t>(rows * cols)) {
    // Whatever was on the terminal before: nothing the program drew.
    for (Cell& cell : cells_) cell.text = "~";
  }

  // As kitty does under an xterm description that promises bce: the rows a scroll brings in are
  // blank in the default colours, though erasing takes the background.
  void FillScrolledRowsWithDefault() { scrollFillsDefault_ = true; }

  const Cell& At(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
  int Scrolls() const { return scrolls_; }
  int RegionTop() const { return top_; }
  int RegionBottom() const { return bottom_; }
  bool Confused() const { return !unknown_.empty(); }
  const std::string& Unknown() const { return unknown_; }

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        i = Escape(bytes, i);
      } else if (c < 0x20 || c == 0x7f) {
        Control(c);
        ++i;
      } else {
        std::size_t length = 1;
        if (c >= 0xf0) length = 4;
        else if (c >= 0xe0) length = 3;
        else if (c >= 0xc0) length = 2;
        Print(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

 private:
  // An erase that takes the background takes reverse video along on some terminals.
  Cell Erased() const {
    Cell cell;
    if (bce_) {
      cell.fg = fg_;
      cell.bg = bg_;
      cell.reverse = reverse_;
    }
    return cell;
  }
  Cell ScrolledIn() const { return scrollFillsDefault_ ? Cell{} : Erased(); }
  Cell& CellAt(int row, int col) { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }

  void ScrollUp(int top, int bottom) {
    ++scrolls_;
    for (int r = top; r < bottom; ++r) {
      for (int c = 0; c < cols_; ++c) CellAt(r, c) = CellAt(r + 1, c);
    }
    for (int c = 0; c < cols_; ++c) CellAt(bottom, c) = ScrolledIn();
  }
  void ScrollDown(int top, int bottom) {
    ++scrolls_;
    for (int r = bottom; r > top; --r) {
      for (int c = 0; c < cols_; ++c) CellAt(r, c) = CellAt(r - 1, c);
    }
    for (int c = 0; c < cols_; ++c) CellAt(top, c) = ScrolledIn();
  }
  void LineFeed() {
    wrapPending_ = false;
    if (row_ == bottom_) {
      ScrollUp(top_, bottom_);
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }
  void ReverseIndex() {
    wrapPending_ = false;
    if (row_ == top_) {
      ScrollDown(top_, bottom_);
    } else if (row_ > 0) {
      --row_;
    }
  }

  void Print(const std::string& text) {
    if (wrapPending_) {
      col_ = 0;
      LineFeed();
    }
    Cell& cell = CellAt(row_, col_);
    const bool graphics = shifted_ ? g1Graphics_ : g0Graphics_;
    cell.text = text;
    cell.lineDrawing = graphics && text.size() == 1 && text[0] >= 0x5f && text[0] <= 0x7e;
    cell.fg = fg_;
    cell.bg = bg_;
    cell.bold = bold_;
    cell.reverse = reverse_;
    if (col_ < cols_ - 1) {
      ++col_;
    } else if (am_) {
      if (xenl_) {
        wrapPending_ = true;
      } else {
        col_ = 0;
        LineFeed();
      }
    }
  }

  void Control(unsigned char c) {
    switch (c) {
      case '\r': col_ = 0; wrapPending_ = false; break;
      case '\n': LineFeed(); break;
      case '\b': if (col_ > 0) --col_; wrapPending_ = false; break;
      case 0x0e: shifted_ = true; break;
      case 0x0f: shifted_ = false; break;
      case 0x07: break;
      default: unknown_ += "control " + std::to_string(c) + "; "; break;
    }
  }

  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size()) {
      unknown_ += "lone ESC; ";
      return bytes.size();
    }
    const char next = bytes[i + 1];
    if (next == '[') return ControlSequence(bytes, i + 2);
    if ((next == '(' || next == ')') && i + 2 < bytes.size()) {
      const bool graphics = bytes[i + 2] == '0';
      (next == '(' ? g0Graphics_ : g1Graphics_) = graphics;
      return i + 3;
    }
    switch (next) {
      case 'M': ReverseIndex(); break;
      case 'D': LineFeed(); break;
      case '=': case '>': break;
      default: unknown_ += std::string("ESC ") + next + "; "; break;
    }
    return i + 2;
  }

  std::size_t ControlSequence(std::string_view bytes, std::size_t i) {
    bool privateMode = false;
    if (i < bytes.size() && bytes[i] == '?') {
      privateMode = true;
      ++i;
    }
    std::vector<int> params;
    std::string number;
    bool any = false;
    while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        params.push_back(number.empty() ? -1 : std::stoi(number));
        number.clear();
      } else {
        number += bytes[i];
      }
      any = true;
      ++i;
    }
    if (any) params.push_back(number.empty() ? -1 : std::stoi(number));
    if (i >= bytes.size()) {
      unknown_ += "cut sequence; ";
      return i;
    }
    const char final = bytes[i];
    const auto param = [&](std::size_t n, int fallback) {
      return n < params.size() && params[n] > 0 ? params[n] : fallback;
    };
    if (privateMode) {
      if (final == 'l' || final == 'h') {
        for (const int p : params) {
          if (p == 7) am_ = final == 'h';
        }
      } else {
        unknown_ += std::string("CSI ? ") + final + "; ";
      }
      return i + 1;
    }
    if (final != 'm') wrapPending_ = false;
    switch (final) {
      case 'H': case 'f':
        row_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1);
        col_ = std::clamp(param(1, 1) - 1, 0, cols_ - 1);
        break;
      case 'd': row_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1); break;
      case 'G': case '`': col_ = std::clamp(param(0, 1) - 1, 0, cols_ - 1); break;
      case 'C': col_ = std::min(col_ + param(0, 1), cols_ - 1); break;
      case 'D': col_ = std::max(col_ - param(0, 1), 0); break;
      case 'A': row_ = std::max(row_ - param(0, 1), row_ >= top_ ? top_ : 0); break;
      case 'B': row_ = std::min(row_ + param(0, 1), row_ <= bottom_ ? bottom_ : rows_ - 1); break;
      case 'r':
        top_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1);
        bottom_ = std::clamp(param(1, rows_) - 1, 0, rows_ - 1);
        row_ = 0;
        col_ = 0;
        break;
      case 'S': for (int n = param(0, 1); n > 0; --n) ScrollUp(top_, bottom_); break;
      case 'T': for (int n = param(0, 1); n > 0; --n) ScrollDown(top_, bottom_); break;
      case 'K': {
        const int mode = param(0, 0);
        const int from = mode == 0 ? col_ : 0;
        const int to = mode == 1 ? col_ : cols_ - 1;
        for (int c = from; c <= to; ++c) CellAt(row_, c) = Erased();
        break;
      }
      case 'J': {
        const int mode = param(0, 0);
        for (int r = 0; r < rows_; ++r) {
          for (int c = 0; c < cols_; ++c) {
            const bool after = r > row_ || (r == row_ && c >= col_);
            if (mode == 2 || (mode == 0 && after) || (mode == 1 && !after)) CellAt(r, c) = Erased();
          }
        }
        break;
      }
      case 'X':
        for (int c = col_; c < std::min(cols_, col_ + param(0, 1)); ++c) CellAt(row_, c) = Erased();
        break;
      case 'm': Attributes(params); break;
      case 'l': case 'h': break;  // insert mode and the like: never used for drawing here
      default: unknown_ += std::string("CSI ") + final + "; "; break;
    }
    return i + 1;
  }

  void Attributes(const std::vector<int>& given) {
    std::vector<int> params = given;
    if (params.empty()) params.push_back(0);
    for (std::size_t n = 0; n < params.size(); ++n) {
      const int p = params[n] < 0 ? 0 : params[n];
      if (p == 0) {
        fg_ = bg_ = -1;
        bold_ = reverse_ = false;
      } else if (p == 1) {
        bold_ = true;
      } else if (p == 7) {
        reverse_ = true;
      } else if (p == 22) {
        bold_ = false;
      } else if (p == 27) {
        reverse_ = false;
      } else if (p >= 30 && p <= 37) {
        fg_ = p - 30;
      } else if (p == 39) {
        fg_ = -1;
      } else if (p >= 40 && p <= 47) {
        bg_ = p - 40;
      } else if (p == 49) {
        bg_ = -1;
      } else if (p >= 90 && p <= 97) {
        fg_ = p - 90 + 8;
      } else if (p >= 100 && p <= 107) {
        bg_ = p - 100 + 8;
      } else if ((p == 38 || p == 48) && n + 4 < params.size() && params[n + 1] == 2) {
        // An RGB colour is taken as the VGA colour it is.
        const int rgb = params[n + 2] << 16 | params[n + 3] << 8 | params[n + 4];
        const auto vga = std::find(std::begin(kVga), std::end(kVga), rgb);
        (p == 38 ? fg_ : bg_) = vga == std::end(kVga) ? kOtherRgb : static_cast<int>(vga - std::begin(kVga));
        n += 4;
      } else if ((p == 38 || p == 48) && n + 2 < params.size() && params[n + 1] == 5) {
        (p == 38 ? fg_ : bg_) = params[n + 2];
        n += 2;
      } else {
        unknown_ += "SGR " + std::to_string(p) + "; ";
      }
    }
  }

  const int rows_;
  const int cols_;
  const bool bce_;
  bool am_;
  const bool xenl_;
  int row_ = 0;
  int col_ = 0;
  bool wrapPending_ = false;
  int top_ = 0;
  int bottom_;
  int fg_ = -1;
  int bg_ = -1;
  bool bold_ = false;
  bool reverse_ = false;
  bool g0Graphics_ = false;
  bool g1Graphics_ = true;  // the VT100's G1 after enacs, and the Linux console's
  bool shifted_ = false;
  int scrolls_ = 0;
  bool scrollFillsDefault_ = false;
  std::vector<Cell> cells_;
  std::string unknown_;
};

// What a person sees in a cell matches what is wanted: the character and its set, the colours,
// reverse video, and bold except on a blank.
bool Looks(const TestTerminal::Cell& seen, const TermCell& wanted) {
  const std::string text(wanted.text.data(), wanted.length);
  if (seen.text != text || seen.fg != wanted.fg || seen.bg != wanted.bg || seen.reverse != wanted.reverse) {
    return false;
  }
  if (wanted.Blank()) return true;
  return seen.bold == wanted.bold && seen.lineDrawing == wanted.lineDrawing;
}

std::string Describe(const TestTerminal::Cell& cell) {
  std::ostringstream out;
  out << "'" << cell.text << "'" << (cell.lineDrawing ? " acs" : "") << " fg " << cell.fg << " bg "
      << cell.bg << (cell.bold ? " bold" : "") << (cell.reverse ? " reverse" : "");
  return out.str();
}

std::string Describe(const TermCell& cell) {
  std::ostringstream out;
  out << "'" << std::string(cell.text.data(), cell.length) << "'" << (cell.lineDrawing ? " acs" : "")
      << " fg " << cell.fg << " bg " << cell.bg << (cell.bold ? " bold" : "")
      << (cell.reverse ? " reverse" : "");
  return out.str();
}

// The first cell the terminal shows wrong, or nothing.
std::optional<std::string> FirstDifference(const TestTerminal& terminal, const std::vector<TermCell>& wanted,
                                           int rows, int cols) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const TermCell& want = wanted[static_cast<std::size_t>(r * cols + c)];
      if (!Looks(terminal.At(r, c), want)) {
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": shows " +
               Describe(terminal.At(r, c)) + ", wanted " + Describe(want);
      }
    }
  }
  return std::nullopt;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x1b) {
      out += "\\e";
    } else if (u < 32 || u == 127) {
      out += "\\x" + std::to_string(u);
    } else {
      out += c;
    }
  }
  return out;
}

// How the program's screens are made, as colours a terminal of each kind takes.
struct Palette {
  bool colors = true;
  bool sixteen = true;
  bool lineDrawingSet = false;  // box characters from the line-drawing set, not UTF-8
};

TermCell MakeCell(std::string_view text, int fg, int bg, const Palette& palette, bool lineDrawing = false) {
  TermCell cell;
  cell.text = {0, 0, 0, 0};
  std::copy(text.begin(), text.end(), cell.text.begin());
  cell.length = static_cast<std::uint8_t>(text.size());
  if (!palette.colors) {
    cell.reverse = bg == 7;
    cell.bold = fg >= 8;
  } else if (palette.sixteen) {
    cell.fg = static_cast<std::int16_t>(fg);
    cell.bg = static_cast<std::int16_t>(bg);
  } else {
    cell.fg = static_cast<std::int16_t>(fg & 7);
    cell.bg = static_cast<std::int16_t>(bg);
    cell.bold = fg >= 8;
  }
  cell.lineDrawing = lineDrawing && !cell.Blank();
  return cell;
}

// The program's screen (80 x 25) at its place in a terminal, the terminal's ground around it.
class Scene {
 public:
  Scene(int rows, int cols, const Palette& palette, unsigned seed)
      : rows_(rows), cols_(cols), palette_(palette), random_(seed),
        top_((rows - 25) / 2 > 0 ? (rows - 25) / 2 : 0), left_((cols - 80) / 2),
        screen_(25 * 80, MakeCell(" ", 15, 3, palette)) {}

  std::vector<TermCell> Cells() const {
    std::vector<TermCell> cells(static_cast<std::size_t>(rows_ * cols_), MakeCell(" ", 7, 0, palette_));
    for (int r = 0; r < std::min(25, rows_); ++r) {
      for (int c = 0; c < 80; ++c) {
        cells[static_cast<std::size_t>((top_ + r) * cols_ + left_ + c)] =
            screen_[static_cast<std::size_t>(r * 80 + c)];
      }
    }
    return cells;
  }

  TermCell& At(int row, int col) { return screen_[static_cast<std::size_t>(row * 80 + col)]; }

  // A window: a frame, text rows of words in the window's colours, a mark column.
  void Window(int top, int left, int bottom, int right) {
    const int frame = Pick(2) ? 7 : 15;
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        const bool edge = r == top || r == bottom || c == left || c == right;
        At(r, c) = edge ? Box(r == top || r == bottom ? "\xe2\x94\x80" : "\xe2\x94\x82", 'q', frame, 1)
                        : MakeCell(" ", 7, 1, palette_);
      }
    }
    for (int r = top + 1; r < bottom; ++r) TextRow(r, left + 1, right - 3);
    // a shadow
    for (int r = top + 1; r <= bottom && r < 25; ++r) {
      if (right + 1 < 80) At(r, right + 1) = MakeCell(" ", 0, 0, palette_);
    }
    window_ = {top, left, bottom, right};
  }

  // A row of words, cut or filled to the width, now and then a bright or a highlighted word.
  void TextRow(int row, int from, int to) {
    static const char* const kWords[] = {"board", "packet", "reader", "weather", "market", "harbour",
                                         "\xc3\xa9t\xc3\xa9", "18\xc2\xb0" "F", "a", "the"};
    int col = from;
    while (col <= to) {
      const std::string word = kWords[Pick(10)];
      const int fg = Pick(6) == 0 ? 14 : 7;
      const int bg = Pick(12) == 0 ? 7 : 1;
      std::size_t i = 0;
      while (i < word.size() && col <= to) {
        std::size_t length = 1;
        const auto u = static_cast<unsigned char>(word[i]);
        if (u >= 0xe0) length = 3;
        else if (u >= 0xc0) length = 2;
        At(row, col++) = MakeCell(word.substr(i, length), bg == 7 ? 0 : fg, bg, palette_);
        i += length;
      }
      if (col <= to) At(row, col++) = MakeCell(" ", 7, 1, palette_);
      if (Pick(5) == 0) {
        while (col <= to) At(row, col++) = MakeCell(" ", 7, 1, palette_);
      }
    }
  }

  // What ScrollRect does: the rectangle's rows move by `lines`, the freed ones get new text.
  void ScrollText(int lines, bool up) {
    const auto [top, left, bottom, right] = window_;
    const int first = top + 1;
    const int last = bottom - 1;
    const int textRight = right - 3;
    for (int step = 0; step < lines; ++step) {
      if (up) {
        for (int r = first; r < last; ++r) {
          for (int c = left + 1; c <= textRight; ++c) At(r, c) = At(r + 1, c);
        }
        TextRow(last, left + 1, textRight);
      } else {
        for (int r = last; r > first; --r) {
          for (int c = left + 1; c <= textRight; ++c) At(r, c) = At(r - 1, c);
        }
        TextRow(first, left + 1, textRight);
      }
    }
    // The position mark moves in its column.
    for (int r = first; r <= last; ++r) At(r, right - 1) = MakeCell(" ", 7, 1, palette_);
    At(first + Pick(last - first + 1), right - 1) = MakeCell("\xe2\x86\x95", 7, 1, palette_);
  }

  void Scribble() {
    const int count = 1 + Pick(20);
    for (int i = 0; i < count; ++i) {
      const int r = Pick(25);
      const int c = Pick(80);
      At(r, c) =
          Pick(3) == 0 ? Box("\xe2\x94\xbc", 'n', 15, Pick(8)) : MakeCell("x", Pick(16), Pick(8), palette_);
    }
  }

  void Ground() {
    for (TermCell& cell : screen_) cell = MakeCell(" ", 15, 3, palette_);
    for (int c = 0; c < 80; ++c) At(24, c) = MakeCell(c % 9 == 0 ? "K" : " ", 0, 7, palette_);
  }

  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

 private:
  TermCell Box(std::string_view utf8, char letter, int fg, int bg) {
    if (palette_.lineDrawingSet) return MakeCell(std::string_view(&letter, 1), fg, bg, palette_, true);
    return MakeCell(utf8, fg, bg, palette_);
  }

  struct Rect {
    int top, left, bottom, right;
  };

  const int rows_;
  const int cols_;
  const Palette palette_;
  std::mt19937 random_;
  const int top_;
  const int left_;
  std::vector<TermCell> screen_;
  Rect window_{2, 3, 20, 77};
};

struct TerminalCase {
  const char* name;
  const char* term;
  Palette palette;
  int rows = 25;
  int cols = 80;
  bool withoutScrollRegion = false;
  bool wrapsAtOnce = false;          // am without xenl
  bool erasesWithThePen = false;     // whatever the description says of bce
  bool rgbOnly = false;              // a direct-colour description whose every colour is RGB
  bool scrollFillsDefault = false;   // the rows a scroll brings in take the default colours
};

// setaf and setab of a direct-colour description that has no palette codes at all.
const char* const kRgbForeground = "\x1b[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";
const char* const kRgbBackground = "\x1b[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";

Capabilities WithOnlyRgbColours(Capabilities caps) {
  caps.setaf = kRgbForeground;
  caps.setab = kRgbBackground;
  caps.colors = 0x1000000;
  return caps;
}

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class PainterOnTerminal : public ::testing::TestWithParam<TerminalCase> {
 protected:
  void SetUp() override {
    const std::optional<Capabilities> found = CapabilitiesOf(GetParam().term);
    if (!found) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
    caps_ = *found;
    if (GetParam().withoutScrollRegion) caps_.csr.clear();
    if (GetParam().wrapsAtOnce) caps_.xenl = false;
    if (GetParam().rgbOnly) caps_ = WithOnlyRgbColours(caps_);
  }
  Capabilities caps_;
};

TEST_P(PainterOnTerminal, EveryCellShownIsTheWantedOneAfterEveryUpdate) {
  const TerminalCase& c = GetParam();
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Scene scene(c.rows, c.cols, c.palette, seed);
    TestTerminal terminal(c.rows, c.cols, caps_.bce || c.erasesWithThePen, caps_.am, caps_.xenl);
    if (c.scrollFillsDefault) terminal.FillScrolledRowsWithDefault();
    Painter painter(caps_);
    painter.Reset(c.rows, c.cols);
    scene.Ground();
    scene.Window(2, 3, 20, 77);
    for (int step = 0; step < 60; ++step) {
      const std::vector<TermCell> wanted = scene.Cells();
      const std::string bytes = painter.Update(wanted);
      terminal.Feed(bytes);
      ASSERT_FALSE(terminal.Confused()) << terminal.Unknown() << " in " << Printable(bytes);
      const std::optional<std::string> wrong = FirstDifference(terminal, wanted, c.rows, c.cols);
      ASSERT_FALSE(wrong.has_value()) << "step " << step << ": " << *wrong << "\nafter " << Printable(bytes);
      // The painter's own picture of the terminal is the terminal's (where the terminal does
      // what its description says).
      for (int r = 0; r < c.rows && !c.erasesWithThePen; ++r) {
        for (int col = 0; col < c.cols; ++col) {
          const TermCell& shown = painter.Shown()[static_cast<std::size_t>(r * c.cols + col)];
          ASSERT_TRUE(Looks(terminal.At(r, col), shown))
              << "step " << step << " row " << r << " column " << col << ": the painter believes "
              << Describe(shown) << ", the terminal shows " << Describe(terminal.At(r, col));
        }
      }
      // Nothing to do when nothing changed.
      EXPECT_EQ(painter.Update(wanted), "");
      switch (scene.Pick(8)) {
        case 0: case 1: case 2: scene.ScrollText(1, true); break;
        case 3: case 4: scene.ScrollText(1, false); break;
        case 5: scene.ScrollText(1 + scene.Pick(4), scene.Pick(2) == 0); break;
        case 6: scene.Scribble(); break;
        default:
          scene.Ground();
          scene.Window(1 + scene.Pick(4), 2 + scene.Pick(4), 15 + scene.Pick(9), 60 + scene.Pick(18));
          break;
      }
    }
    // Given back with the whole screen as the scroll region and the attributes off.
    terminal.Feed(painter.Release());
    EXPECT_EQ(terminal.RegionTop(), 0);
    EXPECT_EQ(terminal.RegionBottom(), c.rows - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PainterOnTerminal,
    ::testing::Values(
        TerminalCase{"Xterm256", "xterm-256color", {true, true, false}},
        TerminalCase{"Xterm256CentredIn100x30", "xterm-256color", {true, true, false}, 30, 100},
        TerminalCase{"Xterm256Showing24Rows", "xterm-256color", {true, true, false}, 24, 80},
        TerminalCase{"XtermLineDrawingSet", "xterm-256color", {true, true, true}},
        TerminalCase{"LinuxConsoleEightColours", "linux", {true, false, false}},
        TerminalCase{"LinuxConsoleCentred", "linux", {true, false, true}, 30, 100},
        TerminalCase{"ScreenWithoutBackgroundErase", "screen", {true, false, true}},
        TerminalCase{"TmuxWithoutBackgroundErase", "tmux-256color", {true, true, false}, 30, 100},
        TerminalCase{"Rxvt", "rxvt", {true, false, true}},
        TerminalCase{"Vt100Monochrome", "vt100", {false, false, true}},
        TerminalCase{"WithoutAScrollRegion", "xterm-256color", {true, true, false}, 25, 80, true},
        TerminalCase{"WrappingAtOnceAtTheLastColumn", "xterm-256color", {true, true, false}, 25, 80,
                     false, true},
        TerminalCase{"ScreenOnATerminalThatErasesWithThePen", "screen", {true, false, false}, 25, 80,
                     false, false, true},
        TerminalCase{"Vt100OnATerminalThatErasesWithThePen", "vt100", {false, false, true}, 25, 80,
                     false, false, true},
        TerminalCase{"XtermDirectColour", "xterm-direct", {true, true, false}},
        TerminalCase{"KittyDirectColour", "kitty-direct", {true, true, false}, 30, 100},
        TerminalCase{"DirectColourWithoutPaletteCodes", "xterm-direct", {true, true, false}, 25, 80, false,
                     false, false, true},
        // kitty under TERM=xterm-256color, as over ssh.
        TerminalCase{"KittyAsXterm256", "xterm-256color", {true, true, false}, 25, 80, false, false, false,
                     false, true},
        TerminalCase{"KittyAsXterm256CentredIn100x30", "xterm-256color", {true, true, false}, 30, 100, false,
                     false, false, false, true},
        TerminalCase{"KittyAsXterm256InTheLineDrawingSet", "xterm-256color", {true, true, true}, 25, 80, false,
                     false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The viewer's one-line scroll in miniature: on a settled screen the text rows of a framed window
// move up by one, a row comes in at the bottom and the mark moves. The bytes of that step, played
// on `terminal` too when one is given (after the bytes that settled it), and the painter after it.
struct OneLineDown {
  std::string bytes;
  std::optional<Painter> painter;
  std::optional<std::string> wrong;  // the first cell the terminal shows wrong
};

OneLineDown ScrollOneLine(const Capabilities& caps, int rows, int cols, unsigned seed,
                          TestTerminal* terminal = nullptr) {
  Scene scene(rows, cols, Palette{true, true, false}, seed);
  OneLineDown down;
  down.painter.emplace(caps);
  down.painter->Reset(rows, cols);
  scene.Ground();
  scene.Window(2, 3, 20, 77);
  const std::string settled = down.painter->Update(scene.Cells());
  scene.ScrollText(1, true);
  const std::vector<TermCell> wanted = scene.Cells();
  down.bytes = down.painter->Update(wanted);
  if (terminal != nullptr) {
    terminal->Feed(settled);
    terminal->Feed(down.bytes);
    down.wrong = FirstDifference(*terminal, wanted, rows, cols);
  }
  return down;
}

class ViewerScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<Capabilities> found = CapabilitiesOf("xterm-256color");
    if (!found) GTEST_SKIP() << "no terminfo entry for xterm-256color";
    caps_ = *found;
  }

  // The bytes of one Down, checked on the terminal; and what painting the same change without
  // the terminal's scrolling costs.
  std::string OneDown(int rows, int cols, TestTerminal& terminal, unsigned seed) {
    const OneLineDown down = ScrollOneLine(caps_, rows, cols, seed, &terminal);
    EXPECT_FALSE(down.wrong.has_value()) << *down.wrong << "\n" << Printable(down.bytes);
    Capabilities noRegion = caps_;
    noRegion.csr.clear();
    repaintBytes_ = ScrollOneLine(noRegion, rows, cols, seed).bytes.size();
    return down.bytes;
  }

  Capabilities caps_;
  std::size_t repaintBytes_ = 0;
};

TEST_F(ViewerScroll, OneRowIsScrolledByTheTerminalAndOnlyTheNewRowAndTheMarkAreWritten) {
  TestTerminal terminal(25, 80, caps_.bce, caps_.am, caps_.xenl);
  const std::string bytes = OneDown(25, 80, terminal, 7);
  EXPECT_EQ(terminal.Scrolls(), 1) << Printable(bytes);
  EXPECT_NE(bytes.find("\x1b[4;20r"), std::string::npos) << Printable(bytes);
  // A row of 80 cells and a mark, not seventeen rows.
  EXPECT_LT(bytes.size(), 200U) << Printable(bytes);
  EXPECT_LT(bytes.size() * 4, repaintBytes_) << Printable(bytes);
}

// kitty under TERM=xterm-256color fills the row a scroll brings in with its default colours:
// every cell of it must still come out in its colour, the ground and the shadow beside the
// window included. The same bytes serve a terminal that fills as it says, and the step stays a
// scroll and a row.
TEST_F(ViewerScroll, OnATerminalWhoseScrollFillsWithTheDefaultColoursTheIncomingRowIsPaintedWhole) {
  for (const std::pair<int, int>& size : {std::pair{25, 80}, std::pair{30, 100}}) {
    const auto [rows, cols] = size;
    SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
    TestTerminal kitty(rows, cols, caps_.bce, caps_.am, caps_.xenl);
    kitty.FillScrolledRowsWithDefault();
    const std::string bytes = OneDown(rows, cols, kitty, 7);
    EXPECT_EQ(kitty.Scrolls(), 1) << Printable(bytes);
    EXPECT_LT(bytes.size() * 4, repaintBytes_) << Printable(bytes);
    TestTerminal asDescribed(rows, cols, caps_.bce, caps_.am, caps_.xenl);
    EXPECT_EQ(Printable(OneDown(rows, cols, asDescribed, 7)), Printable(bytes));
  }
}

TEST_F(ViewerScroll, CentredInAWiderTerminalTheCellsBesideTheScreenStayTheTerminalsGround) {
  TestTerminal terminal(30, 100, caps_.bce, caps_.am, caps_.xenl);
  const std::string bytes = OneDown(30, 100, terminal, 7);
  EXPECT_EQ(terminal.Scrolls(), 1) << Printable(bytes);
  for (int r = 0; r < 30; ++r) {
    for (const int c : {0, 9, 90, 99}) {
      EXPECT_EQ(terminal.At(r, c).text, " ") << "row " << r << " column " << c;
      EXPECT_EQ(terminal.At(r, c).bg, 0) << "row " << r << " column " << c << "\n" << Printable(bytes);
    }
  }
  EXPECT_LT(bytes.size() * 4, repaintBytes_) << Printable(bytes);
}

TEST(Painter, CellsBesideTheScreenThatDifferFromRowToRowAreRepairedAfterAScroll) {
  const std::optional<Capabilities> caps = CapabilitiesOf("xterm-256color");
  if (!caps) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  const Palette palette{true, true, false};
  constexpr int kRows = 10;
  constexpr int kCols = 30;
  // Rows 1 to 8 hold lines of text in columns 5 to 24; column 28 holds a different letter on
  // every row, which a scroll of whole rows carries along.
  const auto frame = [&](int first) {
    std::vector<TermCell> cells(kRows * kCols, MakeCell(" ", 7, 0, palette));
    for (int r = 1; r <= 8; ++r) {
      const std::string line = "line " + std::to_string(first + r) + " of the text";
      for (int c = 0; c < 20; ++c) {
        const std::string ch =
            c < static_cast<int>(line.size()) ? line.substr(static_cast<std::size_t>(c), 1) : " ";
        cells[static_cast<std::size_t>(r * kCols + 5 + c)] = MakeCell(ch, 7, 1, palette);
      }
      cells[static_cast<std::size_t>(r * kCols + 28)] =
          MakeCell(std::string(1, static_cast<char>('a' + r)), 2, 0, palette);
    }
    return cells;
  };
  TestTerminal terminal(kRows, kCols, caps->bce, caps->am, caps->xenl);
  Painter painter(*caps);
  painter.Reset(kRows, kCols);
  terminal.Feed(painter.Update(frame(0)));
  for (int first = 1; first <= 5; ++first) {
    const std::vector<TermCell> wanted = frame(first);
    const std::string bytes = painter.Update(wanted);
    terminal.Feed(bytes);
    const std::optional<std::string> wrong = FirstDifference(terminal, wanted, kRows, kCols);
    ASSERT_FALSE(wrong.has_value()) << *wrong << "\n" << Printable(bytes);
  }
}

TEST(Painter, ATerminalWithoutAScrollRegionGetsTheRowsWrittenAgain) {
  std::optional<Capabilities> caps = CapabilitiesOf("xterm-256color");
  if (!caps) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  caps->csr.clear();
  TestTerminal terminal(25, 80, caps->bce, caps->am, caps->xenl);
  const OneLineDown down = ScrollOneLine(*caps, 25, 80, 3, &terminal);
  EXPECT_EQ(terminal.Scrolls(), 0) << Printable(down.bytes);
  EXPECT_FALSE(down.wrong.has_value()) << *down.wrong << "\n" << Printable(down.bytes);
  EXPECT_GT(down.bytes.size(), 17U * 40U) << "the seventeen text rows are written again";
}

TEST(Painter, ReleaseGivesTheWholeScreenBackAsScrollRegionAfterAScroll) {
  const std::optional<Capabilities> caps = CapabilitiesOf("xterm-256color");
  if (!caps) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  OneLineDown down = ScrollOneLine(*caps, 25, 80, 5);
  ASSERT_NE(down.bytes.find("\x1b[4;20r"), std::string::npos) << Printable(down.bytes);
  const std::string released = down.painter->Release();
  EXPECT_NE(released.find("\x1b[1;25r"), std::string::npos) << Printable(released);
  EXPECT_NE(released.find("\x1b[m"), std::string::npos) << Printable(released);
  // Nothing more to give back a second time but the attributes' reset.
  EXPECT_EQ(down.painter->Release().find("\x1b[1;25r"), std::string::npos);
}

struct JoinCase {
  const char* codes;
  const char* joined;
};

class JoinedAttributeSequences : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinedAttributeSequences, AreOneSequenceWithAllTheirParameters) {
  EXPECT_EQ(Printable(JoinAttributeSequences(GetParam().codes)), Printable(GetParam().joined));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, JoinedAttributeSequences,
    ::testing::Values(JoinCase{"\x1b[37m\x1b[44m", "\x1b[37;44m"},
                      JoinCase{"\x1b[97m", "\x1b[97m"},
                      JoinCase{"\x1b[m", "\x1b[m"},
                      JoinCase{"\x1b(B\x1b[m\x1b[1m\x1b[37m", "\x1b(B\x1b[0;1;37m"},
                      JoinCase{"\x1b[m\x0f\x1b[37m\x1b[40m", "\x0f\x1b[0;37;40m"},
                      JoinCase{"\x1b[38;5;200m\x1b[48;5;17m", "\x1b[38;5;200;48;5;17m"},
                      JoinCase{"\x1b[1m\x1b[?25l\x1b[7m", "\x1b[1m\x1b[?25l\x1b[7m"},
                      JoinCase{"\x1b[37m\x0e", "\x0e\x1b[37m"},
                      JoinCase{"", ""}));

TEST(Shows, ABlankShowsItsColoursWhateverItsBoldAndOtherCellsShowEverything) {
  const Palette palette{true, false, false};
  const TermCell blank = MakeCell(" ", 15, 3, palette);
  TermCell plainBlank = blank;
  plainBlank.bold = false;
  EXPECT_TRUE(Shows(plainBlank, blank));
  TermCell otherForeground = blank;
  otherForeground.fg = 2;
  EXPECT_FALSE(Shows(otherForeground, blank));
  const TermCell letter = MakeCell("A", 15, 3, palette);
  TermCell plainLetter = letter;
  plainLetter.bold = false;
  EXPECT_FALSE(Shows(plainLetter, letter));
  EXPECT_FALSE(Shows(kUnknownCell, blank));
  EXPECT_TRUE(Shows(letter, letter));
}

// Every direct-colour description of the terminfo database, and one without palette codes: a
// row of the sixteen foregrounds on every background shows each colour as itself.
class DirectColour : public ::testing::TestWithParam<const char*> {};

TEST_P(DirectColour, TheSixteenForegroundsAndEightBackgroundsShowAsThemselves) {
  const std::string term = GetParam();
  const bool rgbOnly = term == "rgb-only";
  std::optional<Capabilities> caps = CapabilitiesOf(rgbOnly ? "xterm-direct" : term.c_str());
  if (!caps) GTEST_SKIP() << "no terminfo entry for " << term;
  if (rgbOnly) caps = WithOnlyRgbColours(*caps);
  const Palette palette{true, true, false};
  std::vector<TermCell> wanted;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) wanted.push_back(MakeCell("x", fg, bg, palette));
  }
  TestTerminal terminal(8, 16, caps->bce, caps->am, caps->xenl);
  Painter painter(*caps);
  painter.Reset(8, 16);
  const std::string bytes = painter.Update(wanted);
  terminal.Feed(bytes);
  ASSERT_FALSE(terminal.Confused()) << terminal.Unknown() << " in " << Printable(bytes);
  const std::optional<std::string> wrong = FirstDifference(terminal, wanted, 8, 16);
  EXPECT_FALSE(wrong.has_value()) << *wrong << "\n" << Printable(bytes);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, DirectColour,
                         ::testing::Values("xterm-direct", "xterm-direct16", "xterm-direct256", "kitty-direct",
                                           "konsole-direct", "tmux-direct", "vte-direct", "st-direct",
                                           "rgb-only"),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(HidingPlace, IsTheLastBlankNotInReverseVideoElseTheLastCell) {
  const Palette mono{false, false, false};
  const TermCell blank = MakeCell(" ", 7, 0, mono);
  const TermCell letter = MakeCell("x", 7, 0, mono);
  const TermCell bar = MakeCell(" ", 0, 7, mono);  // a highlight bar's blank: reverse video
  ASSERT_TRUE(bar.reverse);
  struct Case {
    std::vector<TermCell> cells;
    std::size_t place;
  };
  const Case cases[] = {
      {{letter, blank, letter, blank}, 3},
      {{letter, blank, letter, letter}, 1},
      {{blank, letter, bar, bar}, 0},
      {{letter, letter, bar}, 2},
      {{letter}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HidingPlace(c.cells), c.place) << c.cells.size() << " cells";
}

TEST(Expand, FillsInParametersAndLeavesOutPadding) {
  EXPECT_EQ(Printable(Expand("\x1b[%i%p1%d;%p2%dH", 3, 10)), Printable("\x1b[4;11H"));
  EXPECT_EQ(Printable(Expand("\x1b[H\x1b[J$<50>")), Printable("\x1b[H\x1b[J"));
  EXPECT_EQ(Expand(""), "");
}

}  // namespace
}  // namespace newskit::ui::terminal
