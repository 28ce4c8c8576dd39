#include "ui/console/terminal_output.h"

#include <ncurses.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <utility>

#include "ui/console/terminal_colors.h"

// Last: its capability names are macros (lines, bell, hangup, ...).
#include <term.h>

namespace newskit::ui::terminal {

namespace {

std::string StringCapability(const char* name) {
  std::string writable(name);  // tigetstr wants a writable name in older ncurses releases
  const char* value = tigetstr(writable.data());
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool FlagCapability(const char* name) {
  std::string writable(name);
  return tigetflag(writable.data()) > 0;
}

int NumberCapability(const char* name) {
  std::string writable(name);
  const int value = tigetnum(writable.data());
  return value < 0 ? 0 : value;
}

// Padding ("$<5>", "$<2*/>") is for terminals that needed time; none of ours is paced by it.
std::string WithoutPadding(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t end = text.find('>', i + 2);
      if (end != std::string_view::npos &&
          text.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") == std::string_view::npos) {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

std::string Repeated(const std::string& code, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += code;
  return repeated;
}

// The PC numbers red and blue the other way round from ANSI; setf and setb take the PC's numbers.
int PcOrder(int ansiColor) {
  const int c = ansiColor & 7;
  return (ansiColor & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

// The colour codes of a direct-colour description, which reads every colour number from 8 on
// as an RGB value (colour 15 would be RGB 0,0,15: nearly black). Where it gives the ANSI codes
// for colours 0 to 7 (SGR 30-37, 40-47; every such description in terminfo does), the bright ones
// are their aixterm forms, SGR 90-97 and 100-107: the terminal's own palette, so the program looks
// as it does under the terminal's indexed description, in a code every such terminal reads alike
// (the RGB forms come in colon and semicolon spellings, not all of which every terminal reads).
// Otherwise each colour is sent as its RGB value of the VGA palette.
void DirectColorCodes(const std::string& setaf, const std::string& setab,
                      std::array<std::string, 16>& foreground, std::array<std::string, 16>& background) {
  bool ansiDarks = true;
  for (int color = 0; color < 8; ++color) {
    const std::string digit = std::to_string(color);
    ansiDarks = ansiDarks && Expand(setaf, color) == "\x1b[3" + digit + "m" &&
                Expand(setab, color) == "\x1b[4" + digit + "m";
  }
  for (int color = 0; color < 16; ++color) {
    const auto index = static_cast<std::size_t>(color);
    if (!ansiDarks) {
      foreground[index] = Expand(setaf, VgaRgb(color));
      background[index] = Expand(setab, VgaRgb(color));
    } else if (color < 8) {
      foreground[index] = Expand(setaf, color);
      background[index] = Expand(setab, color);
    } else {
      const std::string digit = std::to_string(color - 8);
      foreground[index] = "\x1b[9" + digit + "m";
      background[index] = "\x1b[10" + digit + "m";
    }
  }
}

std::uint64_t MixCell(std::uint64_t hash, const TermCell& cell) {
  const auto mix = [&hash](std::uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ULL;
  };
  if (!cell.Known()) {
    mix(0xFFFF'FFFFULL);
    return hash;
  }
  for (int i = 0; i < cell.length; ++i)
    mix(static_cast<unsigned char>(cell.text[static_cast<std::size_t>(i)]));
  mix(static_cast<std::uint64_t>(cell.fg + 2) << 8 | static_cast<std::uint64_t>(cell.bg + 2));
  mix(cell.reverse ? 1 : 2);
  if (!cell.Blank()) mix((cell.bold ? 4 : 8) | (cell.lineDrawing ? 16 : 32));
  return hash;
}

}  // namespace

bool Shows(const TermCell& shown, const TermCell& wanted) {
  if (!shown.Known() || !wanted.Known()) return false;
  if (shown.length != wanted.length || shown.text != wanted.text) return false;
  if (shown.fg != wanted.fg || shown.bg != wanted.bg || shown.reverse != wanted.reverse) return false;
  if (wanted.Blank()) return true;
  return shown.bold == wanted.bold && shown.lineDrawing == wanted.lineDrawing;
}

Capabilities CurrentCapabilities() {
  Capabilities c;
  c.cup = StringCapability("cup");
  c.home = StringCapability("home");
  c.hpa = StringCapability("hpa");
  c.vpa = StringCapability("vpa");
  c.cuf = StringCapability("cuf");
  c.cuf1 = StringCapability("cuf1");
  c.cub1 = StringCapability("cub1");
  c.cuu1 = StringCapability("cuu1");
  c.cr = StringCapability("cr");
  c.csr = StringCapability("csr");
  c.ind = StringCapability("ind");
  c.indn = StringCapability("indn");
  c.ri = StringCapability("ri");
  c.rin = StringCapability("rin");
  c.el = StringCapability("el");
  c.ech = StringCapability("ech");
  c.clear = StringCapability("clear");
  c.sgr0 = StringCapability("sgr0");
  c.bold = StringCapability("bold");
  c.rev = StringCapability("rev");
  c.setaf = StringCapability("setaf");
  c.setab = StringCapability("setab");
  c.setf = StringCapability("setf");
  c.setb = StringCapability("setb");
  c.smacs = StringCapability("smacs");
  c.rmacs = StringCapability("rmacs");
  c.smam = StringCapability("smam");
  c.rmam = StringCapability("rmam");
  c.civis = StringCapability("civis");
  c.acsc = StringCapability("acsc");
  c.bce = FlagCapability("bce");
  c.am = FlagCapability("am");
  c.xenl = FlagCapability("xenl");
  c.ncv = NumberCapability("ncv");
  c.colors = NumberCapability("colors");
  return c;
}

std::optional<Capabilities> CapabilitiesOf(const char* term) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    set_curterm(previous);
    return std::nullopt;
  }
  Capabilities capabilities = CurrentCapabilities();
  del_curterm(cur_term);
  set_curterm(previous);
  return capabilities;
}

std::size_t HidingPlace(std::span<const TermCell> cells) {
  for (std::size_t i = cells.size(); i > 0; --i) {
    if (cells[i - 1].Blank() && !cells[i - 1].reverse) return i - 1;
  }
  return cells.empty() ? 0 : cells.size() - 1;
}

std::string Expand(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  if (capability.find('%') == std::string::npos) return WithoutPadding(capability);
  const char* expanded = tiparm(capability.c_str(), p1, p2);
  return expanded == nullptr ? std::string() : WithoutPadding(expanded);
}

std::string JoinAttributeSequences(std::string_view codes) {
  std::string joined;
  std::string heldSwitches;  // character set switches that came after the first sequence
  std::string parameters;
  std::string firstSequence;
  int sequences = 0;
  const auto flush = [&] {
    joined += heldSwitches;
    heldSwitches.clear();
    if (sequences == 1) joined += firstSequence;
    if (sequences > 1) joined += "\x1b[" + parameters + "m";
    sequences = 0;
    parameters.clear();
  };
  std::size_t i = 0;
  while (i < codes.size()) {
    const char c = codes[i];
    if (c == '\x1b' && i + 1 < codes.size() && codes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < codes.size() &&
             (std::isdigit(static_cast<unsigned char>(codes[end])) || codes[end] == ';')) {
        ++end;
      }
      if (end < codes.size() && codes[end] == 'm') {
        const std::string_view own = codes.substr(i + 2, end - i - 2);
        if (sequences == 0) firstSequence = std::string(codes.substr(i, end - i + 1));
        if (sequences > 0) parameters += ';';
        parameters += own.empty() ? std::string_view("0") : own;
        ++sequences;
        i = end + 1;
        continue;
      }
    }
    std::size_t length = 0;
    if (c == '\x0e' || c == '\x0f') length = 1;
    if (c == '\x1b' && i + 2 < codes.size() && (codes[i + 1] == '(' || codes[i + 1] == ')')) length = 3;
    if (length > 0) {
      (sequences > 0 ? heldSwitches : joined) += codes.substr(i, length);
      i += length;
      continue;
    }
    flush();
    joined += c;
    ++i;
  }
  flush();
  return joined;
}

// The output of one update, played on a state: the painter plays every candidate on a copy.
class Painter::Writer {
 public:
  Writer(const Painter& painter, State& state, std::string& out)
      : caps_(painter.caps_), codes_(painter.codes_), s_(state), out_(out), rows_(painter.rows_),
        cols_(painter.cols_) {}

  struct PenRequest {
    int fg = -1;
    int bg = -1;
    bool reverse = false;
    std::optional<bool> bold;  // nothing: either will do (a blank)
    std::optional<bool> acs;
  };

  static PenRequest RequestFor(const TermCell& cell) {
    if (cell.Blank()) return {cell.fg, cell.bg, cell.reverse, std::nullopt, std::nullopt};
    return {cell.fg, cell.bg, cell.reverse, cell.bold, cell.lineDrawing};
  }

  // The codes that turn `pen` into what the request asks; `pen` becomes the result.
  std::string PenChange(Pen& pen, const PenRequest& request) const {
    std::string code;
    const bool colorsOff = (request.fg < 0 && pen.fg >= 0) || (request.bg < 0 && pen.bg >= 0);
    const bool wantBold = request.bold.value_or(pen.known && pen.bold);
    if (!pen.known || (pen.bold && !wantBold) || (pen.reverse && !request.reverse) || colorsOff) {
      code += codes_.sgr0;
      const bool acsKnown = pen.acsKnown || codes_.sgr0EndsLineDrawing;
      const bool acs = codes_.sgr0EndsLineDrawing ? false : pen.acs;
      pen = Pen{true, -1, -1, false, false, acsKnown, acs};
    }
    if (request.bold.value_or(false) && !pen.bold && !codes_.bold.empty()) {
      code += codes_.bold;
      pen.bold = true;
    }
    if (request.reverse && !pen.reverse && !codes_.rev.empty()) {
      code += codes_.rev;
      pen.reverse = true;
    }
    if (request.fg >= 0 && request.fg != pen.fg) {
      code += codes_.foreground[static_cast<std::size_t>(request.fg & 15)];
      pen.fg = request.fg;
    }
    if (request.bg >= 0 && request.bg != pen.bg) {
      code += codes_.background[static_cast<std::size_t>(request.bg & 15)];
      pen.bg = request.bg;
    }
    if (request.acs.has_value() && (!pen.acsKnown || pen.acs != *request.acs)) {
      const std::string& toggle = *request.acs ? codes_.smacs : codes_.rmacs;
      if (!toggle.empty() || !*request.acs) {
        code += toggle;
        pen.acs = *request.acs;
        pen.acsKnown = true;
      }
    }
    return JoinAttributeSequences(code);
  }

  void SetPen(const PenRequest& request) { out_ += PenChange(s_.pen, request); }

  // Before a clear with no colour of our choosing, or a scroll where the description says the
  // erase does not take the background: a pen whose erase every terminal paints alike, never in
  // reverse video, and in the default colours where the erase does not take the background (a
  // terminal that takes it anyway then agrees).
  void PenForErase() {
    const Pen& pen = s_.pen;
    if (pen.known && !pen.reverse && (caps_.bce || (pen.fg < 0 && pen.bg < 0))) return;
    SetPen(PenRequest{-1, -1, false, std::nullopt, std::nullopt});
  }

  // The shortest way from the cursor to (row, col).
  std::string MoveCode(int row, int col) const { return MoveCodeFrom(s_.row, s_.col, row, col); }

  // The shortest way from (fromRow, fromCol), either -1 where not known, to (row, col).
  std::string MoveCodeFrom(int fromRow, int fromCol, int row, int col) const {
    if (fromRow == row && fromCol == col) return {};
    std::string best = Expand(caps_.cup, row, col);
    const auto consider = [&best](const std::string& code) {
      if (!code.empty() && code.size() < best.size()) best = code;
    };
    if (row == 0 && col == 0) consider(codes_.home);
    if (fromRow == row) {
      consider(Expand(caps_.hpa, col));
      if (fromCol >= 0) {
        const int right = col - fromCol;
        if (right > 0) {
          consider(Expand(caps_.cuf, right));
          if (!codes_.cuf1.empty() && static_cast<std::size_t>(right) * codes_.cuf1.size() < best.size()) {
            consider(Repeated(codes_.cuf1, right));
          }
        } else if (!codes_.cub1.empty() &&
                   static_cast<std::size_t>(-right) * codes_.cub1.size() < best.size()) {
          consider(Repeated(codes_.cub1, -right));
        }
      }
      if (!codes_.cr.empty()) {
        if (col == 0) {
          consider(codes_.cr);
        } else if (!caps_.cuf.empty()) {
          consider(codes_.cr + Expand(caps_.cuf, col));
        }
      }
    }
    if (fromCol == col && fromCol >= 0) {
      consider(Expand(caps_.vpa, row));
      if (fromRow > row && !codes_.cuu1.empty() &&
          static_cast<std::size_t>(fromRow - row) * codes_.cuu1.size() < best.size()) {
        consider(Repeated(codes_.cuu1, fromRow - row));
      }
    }
    return best;
  }

  void MoveTo(int row, int col) {
    out_ += MoveCode(row, col);
    s_.row = row;
    s_.col = col;
  }

  // Onto a row, any column: where a scroll is started.
  void MoveToRow(int row) {
    if (s_.row == row) return;
    std::string code = Expand(caps_.cup, row, 0);
    const std::string vertical = Expand(caps_.vpa, row);
    if (!vertical.empty() && vertical.size() < code.size()) {
      out_ += vertical;
    } else {
      out_ += code;
      s_.col = 0;
    }
    s_.row = row;
  }

  TermCell Erased() const {
    TermCell blank;
    if (caps_.bce) {
      blank.fg = static_cast<std::int16_t>(s_.pen.fg);
      blank.bg = static_cast<std::int16_t>(s_.pen.bg);
    }
    return blank;
  }

  TermCell& ShownAt(int row, int col) { return s_.shown[static_cast<std::size_t>(row * cols_ + col)]; }

  // Whether writing the last column of this row could scroll the terminal (a terminal that wraps
  // at once, at the bottom of the screen or of the scroll region).
  bool WrapWouldScroll(int row) const {
    return caps_.am && !caps_.xenl &&
           (row == rows_ - 1 || s_.regionTop < 0 || row == s_.regionBottom);
  }

  void Put(int row, int col, const TermCell& cell) {
    const bool lastColumn = col == cols_ - 1;
    const bool guarded = lastColumn && caps_.am && !caps_.xenl;
    if (guarded && (codes_.rmam.empty() || codes_.smam.empty()) && WrapWouldScroll(row)) return;
    SetPen(RequestFor(cell));
    MoveTo(row, col);
    if (guarded && !codes_.rmam.empty() && !codes_.smam.empty()) out_ += codes_.rmam;
    out_.append(cell.text.data(), cell.length);
    if (guarded && !codes_.rmam.empty() && !codes_.smam.empty()) out_ += codes_.smam;
    TermCell& shown = ShownAt(row, col);
    shown = cell;
    shown.fg = static_cast<std::int16_t>(s_.pen.fg);
    shown.bg = static_cast<std::int16_t>(s_.pen.bg);
    shown.bold = s_.pen.bold;
    shown.reverse = s_.pen.reverse;
    shown.lineDrawing = !cell.Blank() && s_.pen.acs;
    if (!lastColumn) {
      s_.col = col + 1;
    } else if (!caps_.am) {
      s_.col = col;
    } else {
      // Past the last column: the cursor waits there for a wrap (or has wrapped at once).
      s_.row = caps_.xenl ? row : -1;
      s_.col = -1;
    }
  }

  // A blank the terminal's erase can paint: the erase gives the background of the moment, or the
  // default colours, and never reverse video.
  bool Erasable(const TermCell& cell) const {
    if (!cell.Blank() || cell.reverse) return false;
    return caps_.bce || (cell.fg < 0 && cell.bg < 0);
  }

  static bool SameBlank(const TermCell& a, const TermCell& b) {
    return a.Blank() && b.Blank() && a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse;
  }

  PenRequest FillRequest(const TermCell& blank) const {
    return {blank.fg, blank.bg, false, std::nullopt, std::nullopt};
  }

  void EraseToEnd(int row, int col, const TermCell& blank) {
    SetPen(FillRequest(blank));
    MoveTo(row, col);
    out_ += codes_.el;
    const TermCell erased = Erased();
    for (int c = col; c < cols_; ++c) ShownAt(row, c) = erased;
  }

  void EraseChars(int row, int col, int count, const TermCell& blank) {
    SetPen(FillRequest(blank));
    MoveTo(row, col);
    out_ += Expand(caps_.ech, count);
    const TermCell erased = Erased();
    for (int c = col; c < col + count; ++c) ShownAt(row, c) = erased;
  }

  void ClearScreen() {
    out_ += codes_.clear;
    std::fill(s_.shown.begin(), s_.shown.end(), Erased());
    s_.row = 0;
    s_.col = 0;
  }

  void SetRegion(int top, int bottom) {
    if (s_.regionTop == top && s_.regionBottom == bottom) return;
    out_ += Expand(caps_.csr, top, bottom);
    s_.regionTop = top;
    s_.regionBottom = bottom;
    s_.row = -1;  // a new scroll region sends the cursor home on some terminals
    s_.col = -1;
  }

  void ScrollRows(const Scroll& scroll) {
    SetRegion(scroll.top, scroll.bottom);
    const bool up = scroll.shift > 0;
    const int count = up ? scroll.shift : -scroll.shift;
    const std::string& one = up ? codes_.ind : codes_.ri;
    const std::string many = Expand(up ? caps_.indn : caps_.rin, count);
    MoveToRow(up ? scroll.bottom : scroll.top);
    const std::string repeated = one.empty() ? std::string() : Repeated(one, count);
    const bool useMany = repeated.empty() || (!many.empty() && many.size() < repeated.size());
    out_ += useMany ? many : repeated;
    // The line feed may bring the cursor to the first column; a parametrised scroll may move it.
    if (useMany) s_.row = -1;
    s_.col = -1;
    // Where the erase takes the background, the rows brought in are left unknown: some terminals
    // that say so (kitty as xterm-256color) still fill them with their default colours, so every
    // cell of them is painted afterwards. Elsewhere the fill is the default colours everywhere.
    const TermCell erased = caps_.bce ? kUnknownCell : Erased();
    const auto rowBegin = [this](int row) {
      return s_.shown.begin() + static_cast<std::ptrdiff_t>(row) * cols_;
    };
    if (up) {
      std::copy(rowBegin(scroll.top + count), rowBegin(scroll.bottom + 1), rowBegin(scroll.top));
      std::fill(rowBegin(scroll.bottom + 1 - count), rowBegin(scroll.bottom + 1), erased);
    } else {
      std::copy_backward(rowBegin(scroll.top), rowBegin(scroll.bottom + 1 - count),
                         rowBegin(scroll.bottom + 1));
      std::fill(rowBegin(scroll.top), rowBegin(scroll.top + count), erased);
    }
  }

  // What writing the cells [from, to) of a row as they are wanted costs, from the present pen.
  std::size_t RewriteCost(std::span<const TermCell> want, int from, int to) const {
    Pen pen = s_.pen;
    std::size_t cost = 0;
    for (int c = from; c < to; ++c) {
      cost += PenChange(pen, RequestFor(want[static_cast<std::size_t>(c)])).size();
      cost += want[static_cast<std::size_t>(c)].length;
    }
    return cost;
  }

  // Brings one row to what is wanted, from column `from` on.
  void PaintRow(int row, std::span<const TermCell> wanted, int from = 0, bool mayEraseTail = true) {
    const std::span<const TermCell> want =
        wanted.subspan(static_cast<std::size_t>(row * cols_), static_cast<std::size_t>(cols_));
    const auto differs = [&](int c) { return !Shows(ShownAt(row, c), want[static_cast<std::size_t>(c)]); };
    const auto nextDiffering = [&](int c) {
      while (c < cols_ && !differs(c)) ++c;
      return c;
    };
    // The blanks of one colour that end the row, which an erase to its end paints at once.
    int tail = cols_;
    if (mayEraseTail && !codes_.el.empty() && Erasable(want.back())) {
      tail = cols_ - 1;
      while (tail > 0 && SameBlank(want[static_cast<std::size_t>(tail - 1)], want.back())) --tail;
    }
    int col = nextDiffering(from);
    while (col < cols_) {
      if (col >= tail) {
        PaintTail(row, wanted, col);
        return;
      }
      const TermCell& cell = want[static_cast<std::size_t>(col)];
      if (!caps_.ech.empty() && Erasable(cell)) {
        int end = col;
        while (end < tail && SameBlank(want[static_cast<std::size_t>(end)], cell)) ++end;
        int lastDiffering = col;
        for (int c = col; c < end; ++c) {
          if (differs(c)) lastDiffering = c;
        }
        const int next = nextDiffering(end);
        if (end - col >= 4) {
          const std::size_t echCost =
              Expand(caps_.ech, end - col).size() + (next < cols_ ? MoveLength(row, col, next) : 0);
          const std::size_t writeCost =
              static_cast<std::size_t>(lastDiffering - col + 1) +
              (next < cols_ ? MoveLength(row, lastDiffering + 1, next) : 0);
          if (echCost < writeCost) {
            EraseChars(row, col, end - col, cell);
            col = next;
            continue;
          }
        }
      }
      Put(row, col, cell);
      ++col;
      const int next = nextDiffering(col);
      if (next >= cols_) return;
      if (next > col && s_.row == row && s_.col == col) {
        // Writing the cells in between again may be shorter than moving over them.
        if (RewriteCost(want, col, next) <= MoveCode(row, next).size()) {
          for (int c = col; c < next; ++c) Put(row, c, want[static_cast<std::size_t>(c)]);
        }
      }
      col = next;
    }
  }

  // The rest of the row from `col` is blanks of one colour: an erase to the end, or the cells.
  void PaintTail(int row, std::span<const TermCell> wanted, int col) {
    const TermCell& blank = wanted[static_cast<std::size_t>(row * cols_ + cols_ - 1)];
    // Played out both ways on the row alone.
    const std::vector<TermCell> savedRow(s_.shown.begin() + static_cast<std::ptrdiff_t>(row) * cols_,
                                         s_.shown.begin() + static_cast<std::ptrdiff_t>(row + 1) * cols_);
    const Pen savedPen = s_.pen;
    const int savedRowPos = s_.row;
    const int savedCol = s_.col;
    const std::size_t start = out_.size();
    PaintRow(row, wanted, col, false);
    const std::string written = out_.substr(start);
    const std::vector<TermCell> writtenRow(s_.shown.begin() + static_cast<std::ptrdiff_t>(row) * cols_,
                                           s_.shown.begin() + static_cast<std::ptrdiff_t>(row + 1) * cols_);
    const Pen writtenPen = s_.pen;
    const int writtenRowPos = s_.row;
    const int writtenCol = s_.col;

    out_.resize(start);
    std::copy(savedRow.begin(), savedRow.end(), s_.shown.begin() + static_cast<std::ptrdiff_t>(row) * cols_);
    s_.pen = savedPen;
    s_.row = savedRowPos;
    s_.col = savedCol;
    EraseToEnd(row, col, blank);
    if (out_.size() - start <= written.size()) return;

    out_.resize(start);
    out_ += written;
    std::copy(writtenRow.begin(), writtenRow.end(),
              s_.shown.begin() + static_cast<std::ptrdiff_t>(row) * cols_);
    s_.pen = writtenPen;
    s_.row = writtenRowPos;
    s_.col = writtenCol;
  }

  std::size_t MoveLength(int row, int fromCol, int toCol) const {
    return MoveCodeFrom(row, fromCol >= cols_ ? -1 : fromCol, row, toCol).size();
  }

 private:
  const Capabilities& caps_;
  const Codes& codes_;
  State& s_;
  std::string& out_;
  const int rows_;
  const int cols_;
};

Painter::Painter(const Capabilities& capabilities) : caps_(capabilities) {
  codes_.sgr0 = Expand(caps_.sgr0);
  codes_.bold = Expand(caps_.bold);
  codes_.rev = Expand(caps_.rev);
  codes_.smacs = Expand(caps_.smacs);
  codes_.rmacs = Expand(caps_.rmacs);
  codes_.smam = Expand(caps_.smam);
  codes_.rmam = Expand(caps_.rmam);
  codes_.el = Expand(caps_.el);
  codes_.clear = Expand(caps_.clear);
  codes_.ind = Expand(caps_.ind);
  codes_.ri = Expand(caps_.ri);
  codes_.cuf1 = Expand(caps_.cuf1);
  codes_.cub1 = Expand(caps_.cub1);
  codes_.cuu1 = Expand(caps_.cuu1);
  codes_.cr = Expand(caps_.cr);
  codes_.home = Expand(caps_.home);
  codes_.sgr0EndsLineDrawing =
      !codes_.rmacs.empty() && codes_.sgr0.find(codes_.rmacs) != std::string::npos;
  const bool ansi = !caps_.setaf.empty() && !caps_.setab.empty();
  codes_.colorsInPcOrder = !ansi && !caps_.setf.empty() && !caps_.setb.empty();
  if (ansi && IsDirectColor(caps_.colors)) {
    DirectColorCodes(caps_.setaf, caps_.setab, codes_.foreground, codes_.background);
    return;
  }
  for (int color = 0; color < 16; ++color) {
    const auto index = static_cast<std::size_t>(color);
    if (ansi) {
      codes_.foreground[index] = Expand(caps_.setaf, color);
      codes_.background[index] = Expand(caps_.setab, color);
    } else if (codes_.colorsInPcOrder) {
      codes_.foreground[index] = Expand(caps_.setf, PcOrder(color));
      codes_.background[index] = Expand(caps_.setb, PcOrder(color));
    }
  }
}

void Painter::Reset(int rows, int cols) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  state_ = State{};
  state_.shown.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), kUnknownCell);
}

std::string Painter::Plan(std::span<const TermCell> wanted, State& state, const Scroll* scroll,
                          int fill, bool clear, int cursorRow, int cursorCol) const {
  std::string out;
  Writer writer(*this, state, out);
  // The colours an erase paints the clear or the rows a scroll brought in with, when chosen (a
  // plain pointer: GCC's -Wmaybe-uninitialized misreads an optional copied here).
  const TermCell* const fillBlank = fill >= 0 ? &wanted[static_cast<std::size_t>(fill)] : nullptr;
  if (clear) {
    if (fillBlank != nullptr) {
      writer.SetPen(Writer::PenRequest{fillBlank->fg, fillBlank->bg, false, std::nullopt, std::nullopt});
    } else {
      writer.PenForErase();
    }
    writer.ClearScreen();
  } else if (scroll != nullptr && !caps_.bce) {
    writer.PenForErase();
  }
  int firstFreed = rows_;
  int lastFreed = -1;
  if (scroll != nullptr) {
    writer.ScrollRows(*scroll);
    // The rows the scroll brought in first: the cursor stands on them.
    firstFreed = scroll->shift > 0 ? scroll->bottom - scroll->shift + 1 : scroll->top;
    lastFreed = scroll->shift > 0 ? scroll->bottom : scroll->top - scroll->shift - 1;
    std::vector<int> freed;
    for (int row = firstFreed; row <= lastFreed; ++row) freed.push_back(row);
    if (scroll->shift > 0) std::reverse(freed.begin(), freed.end());
    for (const int row : freed) {
      // Not the scroll's own fill, which not every terminal paints as it says, but an erase.
      if (fillBlank != nullptr) writer.EraseToEnd(row, 0, *fillBlank);
      writer.PaintRow(row, wanted);
    }
  }
  for (int row = 0; row < rows_; ++row) {
    if (row < firstFreed || row > lastFreed) writer.PaintRow(row, wanted);
  }
  if (cursorRow >= 0 && cursorRow < rows_ && cursorCol >= 0 && cursorCol < cols_) {
    writer.MoveTo(cursorRow, cursorCol);
  }
  return out;
}

// Cells (by their index in `wanted`) whose colours are worth trying as the background of an erase
// over these rows: the commonest blanks an erase can paint, at most three.
std::vector<int> Painter::FillCandidates(std::span<const TermCell> wanted, int firstRow,
                                         int lastRow) const {
  std::map<std::pair<int, int>, std::pair<int, int>> counts;  // colours -> (count, first cell)
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < cols_; ++col) {
      const int index = row * cols_ + col;
      const TermCell& cell = wanted[static_cast<std::size_t>(index)];
      if (!cell.Blank() || cell.reverse) continue;
      if (!caps_.bce && (cell.fg >= 0 || cell.bg >= 0)) continue;
      auto [it, inserted] = counts.try_emplace({cell.fg, cell.bg}, 0, index);
      ++it->second.first;
    }
  }
  std::vector<std::pair<int, int>> ranked;  // (count, cell)
  for (const auto& [colors, entry] : counts) ranked.push_back(entry);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> cells;
  for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) cells.push_back(ranked[i].second);
  return cells;
}

std::vector<Painter::Scroll> Painter::ScrollCandidates(std::span<const TermCell> wanted) const {
  std::vector<Scroll> candidates;
  const bool canUp = !codes_.ind.empty() || !caps_.indn.empty();
  const bool canDown = !codes_.ri.empty() || !caps_.rin.empty();
  if (caps_.csr.empty() || rows_ < 2 || (!canUp && !canDown)) return candidates;
  const auto cellsOf = [&](std::span<const TermCell> grid, int row) {
    return grid.subspan(static_cast<std::size_t>(row * cols_), static_cast<std::size_t>(cols_));
  };
  const std::span<const TermCell> shown(state_.shown);
  std::vector<std::uint64_t> wantedHash(static_cast<std::size_t>(rows_));
  std::vector<std::uint64_t> shownHash(static_cast<std::size_t>(rows_));
  for (int row = 0; row < rows_; ++row) {
    std::uint64_t w = 14695981039346656037ULL;
    std::uint64_t s = 14695981039346656037ULL;
    for (const TermCell& cell : cellsOf(wanted, row)) w = MixCell(w, cell);
    for (const TermCell& cell : cellsOf(shown, row)) s = MixCell(s, cell);
    wantedHash[static_cast<std::size_t>(row)] = w;
    shownHash[static_cast<std::size_t>(row)] = s;
  }
  // Shifts that would bring whole rows into place, by how many.
  std::map<int, int> votes;
  for (int row = 0; row < rows_; ++row) {
    const std::uint64_t w = wantedHash[static_cast<std::size_t>(row)];
    if (w == shownHash[static_cast<std::size_t>(row)]) continue;
    for (int from = 0; from < rows_; ++from) {
      if (from != row && shownHash[static_cast<std::size_t>(from)] == w) ++votes[from - row];
    }
  }
  std::vector<std::pair<int, int>> shifts;  // (votes, shift)
  for (const auto& [shift, count] : votes) {
    if ((shift > 0 && canUp) || (shift < 0 && canDown)) shifts.emplace_back(count, shift);
  }
  std::sort(shifts.begin(), shifts.end(), std::greater<>());
  if (shifts.size() > 3) shifts.resize(3);
  if (shifts.empty()) return candidates;

  const auto matching = [&](int wantedRow, int shownRow) {
    const auto w = cellsOf(wanted, wantedRow);
    const auto s = cellsOf(shown, shownRow);
    int count = 0;
    for (int col = 0; col < cols_; ++col) {
      if (Shows(s[static_cast<std::size_t>(col)], w[static_cast<std::size_t>(col)])) ++count;
    }
    return count;
  };
  std::vector<int> inPlace(static_cast<std::size_t>(rows_));
  std::vector<int> blankRow(static_cast<std::size_t>(rows_));  // what a freed row would show right
  for (int row = 0; row < rows_; ++row) {
    inPlace[static_cast<std::size_t>(row)] = matching(row, row);
    int defaultBlanks = 0;  // a scroll's fill shows them right, where it is trusted at all
    for (const TermCell& cell : cellsOf(wanted, row)) {
      if (cell.Blank() && !cell.reverse && cell.fg < 0 && cell.bg < 0) ++defaultBlanks;
    }
    blankRow[static_cast<std::size_t>(row)] = caps_.bce ? 0 : defaultBlanks;
  }
  for (const auto& [count, shift] : shifts) {
    const int distance = shift > 0 ? shift : -shift;
    // gain[row]: cells the shift brings into place there, less those it takes away.
    std::vector<long> gain(static_cast<std::size_t>(rows_) + 1, 0);
    std::vector<long> freed(static_cast<std::size_t>(rows_) + 1, 0);
    for (int row = 0; row < rows_; ++row) {
      const int from = row + shift;
      const long here = inPlace[static_cast<std::size_t>(row)];
      gain[static_cast<std::size_t>(row) + 1] =
          gain[static_cast<std::size_t>(row)] + (from >= 0 && from < rows_ ? matching(row, from) - here : 0);
      freed[static_cast<std::size_t>(row) + 1] =
          freed[static_cast<std::size_t>(row)] + blankRow[static_cast<std::size_t>(row)] - here;
    }
    const auto sum = [](const std::vector<long>& prefix, int first, int last) {
      return prefix[static_cast<std::size_t>(last) + 1] - prefix[static_cast<std::size_t>(first)];
    };
    long bestValue = 0;
    Scroll best;
    for (int top = 0; top < rows_; ++top) {
      for (int bottom = top + distance; bottom < rows_; ++bottom) {
        const long value = shift > 0
                               ? sum(gain, top, bottom - distance) + sum(freed, bottom - distance + 1, bottom)
                               : sum(gain, top + distance, bottom) + sum(freed, top, top + distance - 1);
        if (value > bestValue) {
          bestValue = value;
          best = Scroll{top, bottom, shift};
        }
      }
    }
    if (bestValue > 0) candidates.push_back(best);
  }
  return candidates;
}

std::string Painter::Update(std::span<const TermCell> wanted, int cursorRow, int cursorCol) {
  if (wanted.size() != state_.shown.size() || state_.shown.empty()) return {};
  const std::size_t unknown = static_cast<std::size_t>(
      std::count_if(state_.shown.begin(), state_.shown.end(), [](const TermCell& c) { return !c.Known(); }));
  const bool clear = !codes_.clear.empty() && unknown * 2 > state_.shown.size();

  std::string best;
  State bestState;
  bool have = false;
  const auto consider = [&](const Scroll* scroll, int fill) {
    State trial = state_;
    std::string out = Plan(wanted, trial, scroll, fill, clear, cursorRow, cursorCol);
    if (!have || out.size() < best.size()) {
      best = std::move(out);
      bestState = std::move(trial);
      have = true;
    }
  };
  if (clear) {
    std::vector<int> fills = FillCandidates(wanted, 0, rows_ - 1);
    if (fills.empty()) fills.push_back(-1);
    // The cells at the corner: beside a centred screen, the terminal's own ground.
    if (wanted.front().Blank() && !wanted.front().reverse) fills.push_back(0);
    for (const int fill : fills) consider(nullptr, caps_.bce ? fill : -1);
  } else {
    consider(nullptr, -1);
    for (const Scroll& scroll : ScrollCandidates(wanted)) {
      consider(&scroll, -1);
      if (!caps_.bce) continue;  // the rows come in blank in the default colours, as erased
      const int first = scroll.shift > 0 ? scroll.bottom - scroll.shift + 1 : scroll.top;
      const int last = scroll.shift > 0 ? scroll.bottom : scroll.top - scroll.shift - 1;
      for (const int fill : FillCandidates(wanted, first, last)) consider(&scroll, fill);
    }
  }
  state_ = std::move(bestState);
  return best;
}

std::string Painter::Release() {
  std::string out;
  if (!caps_.csr.empty() && rows_ > 0 && (state_.regionTop != 0 || state_.regionBottom != rows_ - 1)) {
    out += Expand(caps_.csr, 0, rows_ - 1);
    state_.regionTop = 0;
    state_.regionBottom = rows_ - 1;
  }
  const Pen& pen = state_.pen;
  if (!pen.known || pen.bold || pen.reverse || pen.fg >= 0 || pen.bg >= 0) {
    out += codes_.sgr0;
    state_.pen = Pen{true, -1, -1, false, false, pen.acsKnown || codes_.sgr0EndsLineDrawing,
                     codes_.sgr0EndsLineDrawing ? false : pen.acs};
  }
  if ((!state_.pen.acsKnown || state_.pen.acs) && !codes_.rmacs.empty()) {
    out += codes_.rmacs;
    state_.pen.acs = false;
    state_.pen.acsKnown = true;
  }
  state_.row = -1;
  state_.col = -1;
  return out;
}

}  // namespace newskit::ui::terminal
