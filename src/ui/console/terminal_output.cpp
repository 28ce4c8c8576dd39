#include "ui/console/terminal_output.h"

#include <ncurses.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <type_traits>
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

}  // namespace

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


void Picture::Lay(int rows, int cols, int top, int left, int shownRows) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  top_ = top;
  left_ = left;
  shownRows_ = std::clamp(shownRows, 0, kScreenRows);
  cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), TermCell{});
  whole_ = true;
}

void Picture::LookAgain(const ScreenBuffer& buffer, const CellLooks& looks, int row, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, kScreenCols);
  if (first > last) return;
  looks.LookInto(&buffer.At(row, first), At(row, first), last - first + 1);
  changes_.rows[static_cast<std::size_t>(top_ + row - 1)].Add(left_ + first - 1, left_ + last - 1);
}

const Changes& Picture::Follow(const ScreenBuffer& buffer, const ScreenChanges& changes, const CellLooks& looks) {
  changes_.move.reset();
  changes_.rows.assign(static_cast<std::size_t>(rows_), ColumnSpan{});
  if (top_ < 0 || left_ < 0 || top_ + shownRows_ > rows_ || left_ + kScreenCols > cols_) {
    changes_.rows.clear();  // no room for the screen: nothing of it is drawn
    return changes_;
  }
  if (whole_) {
    // The ground, then the screen over it.
    std::fill(cells_.begin(), cells_.end(), looks.Look(Cell{' ', MakeAttribute(7, 0)}));
    for (int row = 1; row <= shownRows_; ++row) LookAgain(buffer, looks, row, 1, kScreenCols);
    whole_ = false;
    changes_.rows.clear();
    return changes_;
  }
  if (changes.move && changes.move->top <= shownRows_) {
    const RectMove& move = *changes.move;
    const int bottom = std::min(move.bottom, shownRows_);  // an 80 x 24 terminal lacks row 25
    const int count = move.count;
    const bool up = move.direction == ScrollDirection::kUp;
    const int width = move.right - move.left + 1;
    if (bottom - move.top + 1 > count) {
      if (up) {
        for (int row = move.top; row + count <= bottom; ++row) {
          std::copy_n(At(row + count, move.left), width, At(row, move.left));
        }
      } else {
        for (int row = bottom; row - count >= move.top; --row) {
          std::copy_n(At(row - count, move.left), width, At(row, move.left));
        }
      }
      // The rows the move left empty here; below the terminal's last row the buffer's own
      // record knows nothing of them.
      const int firstLeft = up ? bottom - count + 1 : move.top;
      for (int row = firstLeft; row < firstLeft + count; ++row) LookAgain(buffer, looks, row, move.left, move.right);
      changes_.move = CellMove{top_ + move.top - 1, top_ + bottom - 1, left_ + move.left - 1,
                               left_ + move.right - 1, up ? count : -count};
    } else {
      for (int row = move.top; row <= bottom; ++row) LookAgain(buffer, looks, row, move.left, move.right);
    }
  }
  for (int row = 1; row <= shownRows_; ++row) {
    const ColumnSpan& span = changes.rows[static_cast<std::size_t>(row - 1)];
    if (!span.Empty()) LookAgain(buffer, looks, row, span.first, span.last);
  }
  return changes_;
}

void Painter::RowScan::Add(int first, int last) {
  if (first > last) return;
  if (count == 0 || (count < static_cast<int>(spans.size()) && first > spans[static_cast<std::size_t>(count - 1)].last + 1)) {
    spans[static_cast<std::size_t>(count++)] = ColumnSpan{first, last};  // after all the others
    return;
  }
  // Kept in order and apart; a fourth stretch joins its neighbours.
  ColumnSpan added{first, last};
  int at = 0;
  while (at < count && spans[static_cast<std::size_t>(at)].last + 1 < added.first) ++at;
  int end = at;
  while (end < count && spans[static_cast<std::size_t>(end)].first <= added.last + 1) {
    added.Add(spans[static_cast<std::size_t>(end)]);
    ++end;
  }
  // spans[at, end) are taken into `added`.
  const int removed = end - at;
  if (removed == 0 && count == static_cast<int>(spans.size())) {
    // No room: join with the nearer neighbour.
    if (at == count) {
      spans[static_cast<std::size_t>(count - 1)].Add(added);
    } else {
      spans[static_cast<std::size_t>(at)].Add(added);
      if (at > 0 && spans[static_cast<std::size_t>(at - 1)].last + 1 >= spans[static_cast<std::size_t>(at)].first) {
        spans[static_cast<std::size_t>(at - 1)].Add(spans[static_cast<std::size_t>(at)]);
        for (int i = at; i + 1 < count; ++i) spans[static_cast<std::size_t>(i)] = spans[static_cast<std::size_t>(i + 1)];
        --count;
      }
    }
    return;
  }
  if (removed == 0) {
    for (int i = count; i > at; --i) spans[static_cast<std::size_t>(i)] = spans[static_cast<std::size_t>(i - 1)];
    ++count;
  } else {
    for (int i = end; i < count; ++i) spans[static_cast<std::size_t>(i - removed + 1)] = spans[static_cast<std::size_t>(i)];
    count -= removed - 1;
  }
  spans[static_cast<std::size_t>(at)] = added;
}

// Cells set to one value, each stored as the one word read once: copied as a cell, the compiler
// builds the value again field by field for every cell, and each copy waits on those stores.
void FillCells(TermCell* cells, int count, const TermCell& value) {
  const std::uint64_t word = value.Word();
  for (int i = 0; i < count; ++i) std::memcpy(static_cast<void*>(cells + i), &word, sizeof word);
}

// The output of one plan, played out over the painter's model: what the plan writes goes into the
// trial's copies of the rows it touches, so the model itself stays as it was until a plan wins.
class Painter::Writer {
 public:
  Writer(const Painter& painter, Trial& trial)
      : p_(painter), caps_(painter.caps_), codes_(painter.codes_), t_(trial), out_(trial.out),
        rows_(painter.rows_), cols_(painter.cols_) {}

  static PenRequest RequestFor(const TermCell& cell) {
    if (cell.Blank()) return {cell.fg, cell.bg, cell.reverse, std::nullopt, std::nullopt};
    return {cell.fg, cell.bg, cell.reverse, cell.bold, cell.lineDrawing};
  }

  void SetPen(const PenRequest& request) { out_ += p_.PenChange(t_.pen, request); }

  // Before a clear with no colour of our choosing, or a scroll where the description says the
  // erase does not take the background: a pen whose erase every terminal paints alike, never in
  // reverse video, and in the default colours where the erase does not take the background (a
  // terminal that takes it anyway then agrees).
  void PenForErase() {
    const Pen& pen = t_.pen;
    if (pen.known && !pen.reverse && (caps_.bce || (pen.fg < 0 && pen.bg < 0))) return;
    SetPen(PenRequest{-1, -1, false, std::nullopt, std::nullopt});
  }

  // A way of moving the cursor: one code, or a carriage return and a move right.
  struct MoveCode {
    std::string_view first;
    std::string_view second;
    std::size_t size() const { return first.size() + second.size(); }
  };

  // The shortest way from the cursor to (row, col).
  MoveCode MoveFromCursor(int row, int col) const { return MoveFrom(t_.row, t_.col, row, col); }

  // The shortest way from (fromRow, fromCol), either -1 where not known, to (row, col).
  MoveCode MoveFrom(int fromRow, int fromCol, int row, int col) const {
    if (fromRow == row && fromCol == col) return {};
    MoveCode best{p_.Cup(row, col), {}};
    const auto consider = [&best](std::string_view code, std::string_view then = {}) {
      if (!code.empty() && code.size() + then.size() < best.size()) best = MoveCode{code, then};
    };
    if (row == 0 && col == 0) consider(codes_.home);
    if (fromRow == row) {
      consider(p_.Hpa(col));
      if (fromCol >= 0) {
        const int right = col - fromCol;
        if (right > 0) {
          consider(p_.Cuf(right));
          if (!codes_.cuf1.empty() && static_cast<std::size_t>(right) * codes_.cuf1.size() < best.size()) {
            consider(Run(p_.sized_.cuf1Run, codes_.cuf1, right));
          }
        } else if (!codes_.cub1.empty() &&
                   static_cast<std::size_t>(-right) * codes_.cub1.size() < best.size()) {
          consider(Run(p_.sized_.cub1Run, codes_.cub1, -right));
        }
      }
      if (!codes_.cr.empty()) {
        if (col == 0) {
          consider(codes_.cr);
        } else if (!caps_.cuf.empty()) {
          consider(codes_.cr, p_.Cuf(col));
        }
      }
    }
    // A cursor moved up stops at the top of the scroll region when it starts inside it or below.
    const bool upReaches = t_.regionTop >= 0 && (fromRow < t_.regionTop || row >= t_.regionTop);
    // Up or down in the column, then along the row: a mark a row below the cell just written.
    std::string_view vertical = fromCol >= 0 && fromRow != row ? p_.Vpa(row) : std::string_view();
    if (fromCol >= 0 && fromRow > row && upReaches && !codes_.cuu1.empty() &&
        static_cast<std::size_t>(fromRow - row) * codes_.cuu1.size() < (vertical.empty() ? best.size() : vertical.size())) {
      vertical = Run(p_.sized_.cuu1Run, codes_.cuu1, fromRow - row);
    }
    if (fromCol == col) {
      consider(vertical);
    } else if (!vertical.empty() && vertical.size() < best.size()) {
      std::string_view along = p_.Hpa(col);
      const auto shorter = [&along](std::string_view code) {
        if (!code.empty() && (along.empty() || code.size() < along.size())) along = code;
      };
      const int right = col - fromCol;
      if (right > 0) {
        shorter(p_.Cuf(right));
        if (!codes_.cuf1.empty()) shorter(Run(p_.sized_.cuf1Run, codes_.cuf1, right));
      } else if (!codes_.cub1.empty()) {
        shorter(Run(p_.sized_.cub1Run, codes_.cub1, -right));
      }
      if (!along.empty()) consider(vertical, along);
    }
    return best;
  }

  void MoveTo(int row, int col) {
    if (t_.row == row && t_.col == col) return;
    const MoveCode code = MoveFromCursor(row, col);
    out_ += code.first;
    if (!code.second.empty()) out_ += code.second;
    t_.row = row;
    t_.col = col;
  }

  // Onto a row, any column: where a scroll is started.
  void MoveToRow(int row) {
    if (t_.row == row) return;
    const std::string& code = p_.Cup(row, 0);
    const std::string& vertical = p_.Vpa(row);
    if (!vertical.empty() && vertical.size() < code.size()) {
      out_ += vertical;
    } else {
      out_ += code;
      t_.col = 0;
    }
    t_.row = row;
  }

  TermCell Erased() const {
    TermCell blank;
    if (caps_.bce) {
      blank.fg = static_cast<std::int8_t>(t_.pen.fg);
      blank.bg = static_cast<std::int8_t>(t_.pen.bg);
    }
    return blank;
  }

  // A row as the plan has left it so far.
  const TermCell* RowCells(int row) const {
    const int slot = t_.slot[static_cast<std::size_t>(row)];
    if (slot >= 0) return &t_.copies[static_cast<std::size_t>(slot) * static_cast<std::size_t>(cols_)];
    if (t_.cleared) return t_.filler;
    if (t_.scroll) {
      const int from = t_.scroll->Source(row);
      return from < 0 ? t_.filler : p_.ShownRow(from);
    }
    return p_.ShownRow(row);
  }

  // The plan's own copy of a row, made when the plan first writes to it.
  TermCell* WritableRow(int row) {
    int& slot = t_.slot[static_cast<std::size_t>(row)];
    if (slot < 0) {
      const TermCell* source = RowCells(row);
      const int copy = t_.copiesUsed++;
      std::copy(source, source + cols_, &t_.copies[static_cast<std::size_t>(copy) * static_cast<std::size_t>(cols_)]);
      slot = copy;
    }
    return &t_.copies[static_cast<std::size_t>(slot) * static_cast<std::size_t>(cols_)];
  }

  // Whether writing the last column of this row could scroll the terminal (a terminal that wraps
  // at once, at the bottom of the screen or of the scroll region).
  bool WrapWouldScroll(int row) const {
    return caps_.am && !caps_.xenl &&
           (row == rows_ - 1 || t_.regionTop < 0 || row == t_.regionBottom);
  }

  void Put(int row, int col, const TermCell& cell) {
    const bool lastColumn = col == cols_ - 1;
    const bool guarded = lastColumn && caps_.am && !caps_.xenl;
    if (guarded && (codes_.rmam.empty() || codes_.smam.empty()) && WrapWouldScroll(row)) {
      t_.unfinished[static_cast<std::size_t>(row)] = 1;  // tried again at every update
      return;
    }
    const Pen& pen = t_.pen;
    // Most cells take the colours of the cell before: nothing to change, nothing to check.
    const bool penFits = PenFits(pen, cell);
    if (!penFits) SetPen(RequestFor(cell));
    MoveTo(row, col);
    if (guarded && !codes_.rmam.empty() && !codes_.smam.empty()) out_ += codes_.rmam;
    out_.append(cell.text.data(), cell.length);
    if (guarded && !codes_.rmam.empty() && !codes_.smam.empty()) out_ += codes_.smam;
    TermCell& shown = WritableRow(row)[col];
    shown = cell;
    shown.bold = pen.bold;
    shown.lineDrawing = !cell.Blank() && pen.acs;
    if (!penFits) {
      shown.fg = static_cast<std::int8_t>(pen.fg);
      shown.bg = static_cast<std::int8_t>(pen.bg);
      shown.reverse = pen.reverse;
      if (!Shows(shown, cell)) t_.unfinished[static_cast<std::size_t>(row)] = 1;
    }
    if (!lastColumn) {
      t_.col = col + 1;
    } else if (!caps_.am) {
      t_.col = col;
    } else {
      // Past the last column: the cursor waits there for a wrap (or has wrapped at once).
      t_.row = caps_.xenl ? row : -1;
      t_.col = -1;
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
    FillCells(WritableRow(row) + col, cols_ - col, Erased());
  }

  void EraseChars(int row, int col, int count, const TermCell& blank) {
    SetPen(FillRequest(blank));
    MoveTo(row, col);
    out_ += p_.Ech(count);
    FillCells(WritableRow(row) + col, count, Erased());
  }

  // Only as the plan's first step.
  void ClearScreen() {
    out_ += codes_.clear;
    t_.cleared = true;
    FillCells(t_.clearedRow.data(), cols_, Erased());
    t_.filler = t_.clearedRow.data();
    t_.row = 0;
    t_.col = 0;
  }

  void SetRegion(int top, int bottom) {
    if (t_.regionTop == top && t_.regionBottom == bottom) return;
    out_ += p_.Csr(top, bottom);
    t_.regionTop = top;
    t_.regionBottom = bottom;
    t_.row = -1;  // a new scroll region sends the cursor home on some terminals
    t_.col = -1;
  }

  // Only as the plan's first step, or after the pen for it.
  void ScrollRows(const Scroll& scroll) {
    SetRegion(scroll.top, scroll.bottom);
    const bool up = scroll.shift > 0;
    const int count = up ? scroll.shift : -scroll.shift;
    const std::string& one = up ? codes_.ind : codes_.ri;
    const std::string& many = up ? p_.Indn(count) : p_.Rin(count);
    MoveToRow(up ? scroll.bottom : scroll.top);
    const bool useMany =
        one.empty() || (!many.empty() && many.size() < one.size() * static_cast<std::size_t>(count));
    if (useMany) {
      out_ += many;
    } else {
      for (int i = 0; i < count; ++i) out_ += one;
    }
    // The line feed may bring the cursor to the first column; a parametrised scroll may move it.
    if (useMany) t_.row = -1;
    t_.col = -1;
    // Where the erase takes the background, the rows brought in are left unknown: some terminals
    // that say so (kitty as xterm-256color) still fill them with their default colours, so every
    // cell of them is painted afterwards. Elsewhere the fill is the default colours everywhere.
    t_.filler = caps_.bce ? p_.unknownRow_.data() : p_.blankRow_.data();
    t_.scroll = scroll;
  }

  // What writing the cells [from, to) of a row as they are wanted costs, from the present pen.
  std::size_t RewriteCost(const TermCell* want, int from, int to) const {
    Pen pen = t_.pen;
    std::size_t cost = 0;
    for (int c = from; c < to; ++c) {
      if (!PenFits(pen, want[c])) cost += p_.PenChange(pen, RequestFor(want[c])).size();
      cost += want[c].length;
    }
    return cost;
  }

  // Brings the columns `scan` of one row to what is wanted, from column `from` on.
  void PaintRow(int row, std::span<const TermCell> wanted, const RowScan& scan, int from = 0,
                bool mayEraseTail = true) {
    const TermCell* want = wanted.data() + static_cast<std::ptrdiff_t>(row) * cols_;
    const TermCell* seen = RowCells(row);
    const auto nextDiffering = [&](int c) {
      for (int i = 0; i < scan.count; ++i) {
        const ColumnSpan& span = scan.spans[static_cast<std::size_t>(i)];
        if (span.last < c) continue;
        for (int x = std::max(c, span.first); x <= span.last; ++x) {
          if (!Shows(seen[x], want[x])) return x;
        }
      }
      return cols_;
    };
    int col = nextDiffering(from);
    if (col >= cols_) return;
    TermCell* const mine = WritableRow(row);
    seen = mine;
    const auto differs = [&](int c) { return !Shows(seen[c], want[c]); };
    // The blanks of one colour that end the row, which an erase to its end paints at once.
    int tail = cols_;
    if (mayEraseTail && !codes_.el.empty() && Erasable(want[cols_ - 1])) {
      tail = cols_ - 1;
      while (tail > 0 && SameBlank(want[tail - 1], want[cols_ - 1])) --tail;
    }
    while (col < cols_) {
      if (col >= tail) {
        PaintTail(row, wanted, scan, col);
        return;
      }
      const TermCell& cell = want[col];
      if (!caps_.ech.empty() && Erasable(cell)) {
        int end = col;
        while (end < tail && SameBlank(want[end], cell)) ++end;
        int lastDiffering = col;
        for (int c = col; c < end; ++c) {
          if (differs(c)) lastDiffering = c;
        }
        const int next = nextDiffering(end);
        if (end - col >= 4) {
          const std::size_t echCost =
              p_.Ech(end - col).size() + (next < cols_ ? MoveLength(row, col, next) : 0);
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
      col = WriteOn(row, want, mine, scan, col, tail);
      const int next = nextDiffering(col);
      if (next >= cols_) return;
      if (next > col && t_.row == row && t_.col == col) {
        // Writing the cells in between again may be shorter than moving over them.
        if (RewriteCost(want, col, next) <= MoveFromCursor(row, next).size()) {
          for (int c = col; c < next; ++c) Put(row, c, want[c]);
        }
      }
      col = next;
    }
  }

  // The cells from `col` on that the loop above would write one by one just as they come: the
  // cursor stands there and the pen fits; a run of blanks an erase could paint, the end of the
  // row and the last column are left to it. Where the next cell to look at is.
  int WriteOn(int row, const TermCell* want, TermCell* seen, const RowScan& scan, int col, int tail) {
    if (t_.row != row || t_.col != col || scan.count != 1) return col;
    const int end = std::min({tail, cols_ - 1, scan.spans[0].last + 1});
    if (col < scan.spans[0].first || !t_.pen.known) return col;
    // The pen as a cell's word: a cell it draws as wanted has the pen's colours and reverse video,
    // and, unless a blank, its bold and character set. The cell shown is then the cell wanted,
    // a blank with the pen's bold and not in the line-drawing set.
    const CellBits& bits = BitsOfACell();
    TermCell penCell;
    penCell.fg = static_cast<std::int8_t>(t_.pen.fg);
    penCell.bg = static_cast<std::int8_t>(t_.pen.bg);
    penCell.reverse = t_.pen.reverse;
    penCell.bold = t_.pen.bold;
    penCell.lineDrawing = t_.pen.acsKnown && t_.pen.acs;
    const std::uint64_t pen = penCell.Word();
    const std::uint64_t blankMask = bits.fg | bits.bg | bits.reverse;
    const std::uint64_t cellMask = blankMask | bits.bold | bits.lineDrawing;
    const std::uint64_t blankShown = pen & bits.bold;
    const bool acsKnown = t_.pen.acsKnown;
    const bool eraseRuns = !caps_.ech.empty();
    char bytes[4 * 512];  // the cells' bytes, added to the output at once
    std::size_t used = 0;
    const int first = col;
    while (col < end && col - first < 512 && !Shows(seen[col], want[col])) {
      const TermCell& cell = want[col];
      const std::uint64_t word = cell.Word();
      const bool blank = cell.Blank();
      if (((word ^ pen) & (blank ? blankMask : cellMask)) != 0 || (!blank && !acsKnown)) break;
      if (blank && eraseRuns && Erasable(cell)) {
        int run = col;
        while (run < tail && run - col < 4 && SameBlank(want[run], cell)) ++run;
        if (run - col >= 4) break;
      }
      std::memcpy(bytes + used, cell.text.data(), sizeof cell.text);
      used += cell.length;
      const std::uint64_t shown = blank ? (word & ~(bits.bold | bits.lineDrawing)) | blankShown : word;
      std::memcpy(static_cast<void*>(seen + col), &shown, sizeof shown);
      ++col;
    }
    out_.append(bytes, used);
    t_.col = col;
    return col;
  }

  // The rest of the row from `col` is blanks of one colour: an erase to the end, or the cells.
  void PaintTail(int row, std::span<const TermCell> wanted, const RowScan& scan, int col) {
    const TermCell& blank = wanted[static_cast<std::size_t>(row * cols_ + cols_ - 1)];
    TermCell* cells = WritableRow(row);
    char& unfinished = t_.unfinished[static_cast<std::size_t>(row)];
    // Played out both ways on the row alone.
    std::vector<TermCell>& savedRow = t_.savedRow;
    std::vector<TermCell>& writtenRow = t_.writtenRow;
    std::string& written = t_.written;
    savedRow.assign(cells, cells + cols_);
    const Pen savedPen = t_.pen;
    const int savedRowPos = t_.row;
    const int savedCol = t_.col;
    const char savedUnfinished = unfinished;
    const std::size_t start = out_.size();
    PaintRow(row, wanted, scan, col, false);
    written.assign(out_, start);
    writtenRow.assign(cells, cells + cols_);
    const Pen writtenPen = t_.pen;
    const int writtenRowPos = t_.row;
    const int writtenCol = t_.col;
    const char writtenUnfinished = unfinished;

    out_.resize(start);
    std::copy(savedRow.begin(), savedRow.end(), cells);
    t_.pen = savedPen;
    t_.row = savedRowPos;
    t_.col = savedCol;
    unfinished = savedUnfinished;
    EraseToEnd(row, col, blank);
    if (out_.size() - start <= written.size()) return;

    out_.resize(start);
    out_ += written;
    std::copy(writtenRow.begin(), writtenRow.end(), cells);
    t_.pen = writtenPen;
    t_.row = writtenRowPos;
    t_.col = writtenCol;
    unfinished = writtenUnfinished;
  }

  std::size_t MoveLength(int row, int fromCol, int toCol) const {
    return MoveFrom(row, fromCol >= cols_ ? -1 : fromCol, row, toCol).size();
  }

 private:
  static std::string_view Run(const std::string& run, const std::string& one, int times) {
    return std::string_view(run).substr(0, one.size() * static_cast<std::size_t>(times));
  }

  const Painter& p_;
  const Capabilities& caps_;
  const Codes& codes_;
  Trial& t_;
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
  const auto rowCount = static_cast<std::size_t>(rows_);
  const auto colCount = static_cast<std::size_t>(cols_);
  state_ = State{};
  scrollChoices_.clear();
  state_.shown.assign(rowCount * colCount, kUnknownCell);
  state_.rowAt.resize(rowCount);
  for (std::size_t row = 0; row < rowCount; ++row) state_.rowAt[row] = static_cast<int>(row);
  state_.unfinished.assign(rowCount, 0);
  unknownRow_.assign(colCount, kUnknownCell);
  blankRow_.assign(colCount, TermCell{});  // as an erase leaves a row where it paints no colour
  for (Trial& trial : trials_) {
    trial = Trial{};
    trial.clearedRow.assign(colCount, kUnknownCell);
    trial.slot.assign(rowCount, -1);
    trial.copies.assign(rowCount * colCount, kUnknownCell);
    trial.unfinished.assign(rowCount, 0);
  }
  if (sized_.cup.size() != rowCount * colCount || sized_.vpa.size() != rowCount ||
      sized_.hpa.size() != colCount) {
    sized_ = SizedCodes{};
    sized_.cup.resize(rowCount * colCount);
    sized_.hpa.resize(colCount);
    sized_.vpa.resize(rowCount);
    sized_.cuf.resize(colCount + 1);
    sized_.ech.resize(colCount + 1);
    sized_.indn.resize(rowCount + 1);
    sized_.rin.resize(rowCount + 1);
    sized_.csr.resize(rowCount * rowCount);
    for (std::size_t i = 0; i < colCount; ++i) {
      sized_.cuf1Run += codes_.cuf1;
      sized_.cub1Run += codes_.cub1;
    }
    for (std::size_t i = 0; i < rowCount; ++i) sized_.cuu1Run += codes_.cuu1;
  }
}

const std::string& Painter::Expanded(std::vector<std::optional<std::string>>& cache, std::size_t index,
                                     const std::string& capability, int p1, int p2) const {
  if (index >= cache.size()) {
    // A parameter beyond this terminal's size (not asked for by the plans): kept apart.
    auto [entry, inserted] = unusual_.try_emplace(std::tuple(&capability, p1, p2));
    if (inserted) entry->second = Expand(capability, p1, p2);
    return entry->second;
  }
  std::optional<std::string>& entry = cache[index];
  if (!entry) entry = Expand(capability, p1, p2);
  return *entry;
}

namespace {
std::size_t CacheIndex(int value) { return value < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(value); }
}  // namespace

const std::string& Painter::Cup(int row, int col) const {
  const std::size_t index =
      row < 0 || col < 0 || col >= cols_ ? static_cast<std::size_t>(-1) : CacheIndex(row * cols_ + col);
  return Expanded(sized_.cup, index, caps_.cup, row, col);
}
const std::string& Painter::Hpa(int col) const { return Expanded(sized_.hpa, CacheIndex(col), caps_.hpa, col); }
const std::string& Painter::Vpa(int row) const { return Expanded(sized_.vpa, CacheIndex(row), caps_.vpa, row); }
const std::string& Painter::Cuf(int count) const { return Expanded(sized_.cuf, CacheIndex(count), caps_.cuf, count); }
const std::string& Painter::Ech(int count) const { return Expanded(sized_.ech, CacheIndex(count), caps_.ech, count); }
const std::string& Painter::Indn(int count) const {
  return Expanded(sized_.indn, CacheIndex(count), caps_.indn, count);
}
const std::string& Painter::Rin(int count) const { return Expanded(sized_.rin, CacheIndex(count), caps_.rin, count); }
const std::string& Painter::Csr(int top, int bottom) const {
  const std::size_t index = top < 0 || bottom < 0 || bottom >= rows_ ? static_cast<std::size_t>(-1)
                                                                      : CacheIndex(top * rows_ + bottom);
  return Expanded(sized_.csr, index, caps_.csr, top, bottom);
}

std::string_view Painter::PenChange(Pen& pen, const PenRequest& request) const {
  const bool wantBold = request.bold.value_or(pen.known && pen.bold);
  const bool colorsOff = (request.fg < 0 && pen.fg >= 0) || (request.bg < 0 && pen.bg >= 0);
  const bool reset = !pen.known || (pen.bold && !wantBold) || (pen.reverse && !request.reverse) || colorsOff;
  const bool boldOn = request.bold.value_or(false) && !pen.bold && !codes_.bold.empty();
  const bool reverseOn = request.reverse && !pen.reverse && !codes_.rev.empty();
  const bool fgChange = request.fg >= 0 && request.fg != pen.fg;
  const bool bgChange = request.bg >= 0 && request.bg != pen.bg;
  const bool acsChange = request.acs.has_value() && (!pen.acsKnown || pen.acs != *request.acs) &&
                         (*request.acs ? !codes_.smacs.empty() : true);
  if (!reset && !boldOn && !reverseOn && !fgChange && !bgChange && !acsChange) return {};

  // Worked out once for each pen and request: colours are numbers below 16, or the default.
  const auto colour = [](int c) { return c >= -1 && c < 16 ? static_cast<std::uint32_t>(c + 1) : 32U; };
  const auto maybe = [](const std::optional<bool>& b) { return b ? (*b ? 2U : 1U) : 0U; };
  const bool memo = colour(pen.fg) < 32 && colour(pen.bg) < 32 && colour(request.fg) < 32 && colour(request.bg) < 32;
  const std::uint32_t key = colour(pen.fg) | colour(pen.bg) << 5 | colour(request.fg) << 10 |
                            colour(request.bg) << 15 | maybe(request.bold) << 20 | maybe(request.acs) << 22 |
                            (request.reverse ? 1U : 0U) << 24 | (pen.known ? 1U : 0U) << 25 |
                            (pen.bold ? 1U : 0U) << 26 | (pen.reverse ? 1U : 0U) << 27 |
                            (pen.acsKnown ? 1U : 0U) << 28 | (pen.acs ? 1U : 0U) << 29;
  if (memo) {
    const auto found = penChanges_.find(key);
    if (found != penChanges_.end()) {
      pen = found->second.after;
      return found->second.codes;
    }
  }
  std::string code;
  Pen after = pen;
  if (reset) {
    code += codes_.sgr0;
    const bool acsKnown = after.acsKnown || codes_.sgr0EndsLineDrawing;
    const bool acs = codes_.sgr0EndsLineDrawing ? false : after.acs;
    after = Pen{true, -1, -1, false, false, acsKnown, acs};
  }
  if (request.bold.value_or(false) && !after.bold && !codes_.bold.empty()) {
    code += codes_.bold;
    after.bold = true;
  }
  if (request.reverse && !after.reverse && !codes_.rev.empty()) {
    code += codes_.rev;
    after.reverse = true;
  }
  if (request.fg >= 0 && request.fg != after.fg) {
    code += codes_.foreground[static_cast<std::size_t>(request.fg & 15)];
    after.fg = request.fg;
  }
  if (request.bg >= 0 && request.bg != after.bg) {
    code += codes_.background[static_cast<std::size_t>(request.bg & 15)];
    after.bg = request.bg;
  }
  if (request.acs.has_value() && (!after.acsKnown || after.acs != *request.acs)) {
    const std::string& toggle = *request.acs ? codes_.smacs : codes_.rmacs;
    if (!toggle.empty() || !*request.acs) {
      code += toggle;
      after.acs = *request.acs;
      after.acsKnown = true;
    }
  }
  pen = after;
  if (!memo) {
    static thread_local std::string unkept;
    unkept = JoinAttributeSequences(code);
    return unkept;
  }
  // A screen uses a few colours; one that went through every pair of them starts the memo afresh.
  if (penChanges_.size() >= 4096) penChanges_.clear();
  auto [entry, inserted] = penChanges_.try_emplace(key, PenChangeCodes{JoinAttributeSequences(code), after});
  return entry->second.codes;
}

void Painter::Plan(std::span<const TermCell> wanted, Trial& trial, const Scroll* scroll, int fill, bool clear,
                   const std::vector<RowScan>& scans, int cursorRow, int cursorCol) const {
  static_cast<Modes&>(trial) = state_;
  trial.cleared = false;
  trial.scroll.reset();
  std::fill(trial.slot.begin(), trial.slot.end(), -1);
  trial.copiesUsed = 0;
  std::fill(trial.unfinished.begin(), trial.unfinished.end(), 0);
  trial.out.clear();
  Writer writer(*this, trial);
  // The colours an erase paints the clear or the rows a scroll brought in with, when chosen.
  const std::optional<TermCell> fillBlank =
      fill >= 0 ? std::optional<TermCell>(wanted[static_cast<std::size_t>(fill)]) : std::nullopt;
  if (clear) {
    if (fillBlank) {
      writer.SetPen(PenRequest{fillBlank->fg, fillBlank->bg, false, std::nullopt, std::nullopt});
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
    // The rows the scroll brought in first, every cell of them: the cursor stands on them.
    firstFreed = scroll->FirstFreed();
    lastFreed = scroll->LastFreed();
    RowScan whole;
    whole.Add(0, cols_ - 1);
    const bool up = scroll->shift > 0;
    for (int i = 0; i <= lastFreed - firstFreed; ++i) {
      const int row = up ? lastFreed - i : firstFreed + i;
      // Not the scroll's own fill, which not every terminal paints as it says, but an erase.
      if (fillBlank) writer.EraseToEnd(row, 0, *fillBlank);
      writer.PaintRow(row, wanted, whole);
    }
  }
  for (int row = 0; row < rows_; ++row) {
    const RowScan& scan = scans[static_cast<std::size_t>(row)];
    if ((row < firstFreed || row > lastFreed) && !scan.Empty()) writer.PaintRow(row, wanted, scan);
  }
  if (cursorRow >= 0 && cursorRow < rows_ && cursorCol >= 0 && cursorCol < cols_) {
    writer.MoveTo(cursorRow, cursorCol);
  }
}

void Painter::Commit(const Trial& trial) {
  const auto fill = [&](int row) { std::copy_n(trial.filler, cols_, ShownRow(row)); };
  if (trial.cleared) {
    for (int row = 0; row < rows_; ++row) fill(row);
  }
  if (trial.scroll) {
    // The rows change places; those brought in take the storage of those that left.
    const Scroll& scroll = *trial.scroll;
    const auto first = state_.rowAt.begin() + scroll.top;
    const auto end = state_.rowAt.begin() + scroll.bottom + 1;
    if (scroll.shift > 0) {
      std::rotate(first, first + scroll.shift, end);
      for (int row = scroll.bottom + 1 - scroll.shift; row <= scroll.bottom; ++row) fill(row);
    } else {
      std::rotate(first, end + scroll.shift, end);
      for (int row = scroll.top; row < scroll.top - scroll.shift; ++row) fill(row);
    }
  }
  for (int row = 0; row < rows_; ++row) {
    const int slot = trial.slot[static_cast<std::size_t>(row)];
    if (slot < 0) continue;
    const auto copy = trial.copies.begin() + static_cast<std::ptrdiff_t>(slot) * cols_;
    std::copy(copy, copy + cols_, ShownRow(row));
  }
  static_cast<Modes&>(state_) = trial;
  state_.unfinished = trial.unfinished;
  state_.fresh = false;
}

// At least what painting the scanned cells without the terminal's scrolling writes: the bytes of
// every character that differs (blanks may be erased), the last column aside, which may be left.
// Counting stops once past `enough`.
std::size_t Painter::LeastWithoutScrolling(std::span<const TermCell> wanted, const std::vector<RowScan>& scans,
                                           std::size_t enough) const {
  std::size_t least = 0;
  for (int row = 0; row < rows_; ++row) {
    const RowScan& scan = scans[static_cast<std::size_t>(row)];
    const TermCell* want = wanted.data() + static_cast<std::ptrdiff_t>(row) * cols_;
    const TermCell* shown = ShownRow(row);
    for (int i = 0; i < scan.count; ++i) {
      const ColumnSpan& span = scan.spans[static_cast<std::size_t>(i)];
      // A character other than a blank shows as wanted only where the cell is the same to the bit.
      for (int col = span.first; col <= std::min(span.last, cols_ - 2); ++col) {
        if (!want[col].Blank() && shown[col].Word() != want[col].Word()) least += want[col].length;
      }
      if (least > enough) return least;
    }
  }
  return least;
}

// Cells (by their index in `wanted`) whose colours are worth trying as the background of an erase
// over these rows: the commonest blanks an erase can paint, at most `most` (up to three).
int Painter::FillCandidates(std::span<const TermCell> wanted, int firstRow, int lastRow, std::size_t most,
                            std::array<int, 4>& cells) const {
  std::vector<FillCount>& counts = fillCounts_;  // in the order the colours are met
  counts.clear();
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < cols_; ++col) {
      const int index = row * cols_ + col;
      const TermCell& cell = wanted[static_cast<std::size_t>(index)];
      if (!cell.Blank() || cell.reverse) continue;
      if (!caps_.bce && (cell.fg >= 0 || cell.bg >= 0)) continue;
      // A row holds a few colours: the last one met is the likeliest, then a short search.
      if (!counts.empty() && counts.back().fg == cell.fg && counts.back().bg == cell.bg) {
        ++counts.back().count;
        continue;
      }
      const auto at = std::find_if(counts.begin(), counts.end(),
                                   [&](const FillCount& c) { return c.fg == cell.fg && c.bg == cell.bg; });
      if (at != counts.end()) {
        ++at->count;
        std::iter_swap(at, counts.end() - 1);
      } else {
        counts.push_back(FillCount{cell.fg, cell.bg, 1, index});
      }
    }
  }
  // The commonest first; among as common, by their colour numbers.
  std::sort(counts.begin(), counts.end(), [](const FillCount& a, const FillCount& b) {
    return a.count != b.count ? a.count > b.count : std::pair(a.fg, a.bg) < std::pair(b.fg, b.bg);
  });
  const std::size_t found = std::min({counts.size(), most, std::size_t{3}});
  for (std::size_t i = 0; i < found; ++i) cells[i] = counts[i].cell;
  return static_cast<int>(found);
}

// Every plan with the terminal's scroll finds the rows it did not bring in as the scroll left
// them, whatever it wrote before, so which of their cells differ is worked out here once for
// all of them: each scan keeps only stretches of cells that differ (a row with none, nothing).
void Painter::NarrowScrolledScans(std::span<const TermCell> wanted, const Scroll& scroll,
                                  std::vector<RowScan>& scans) const {
  for (int row = 0; row < rows_; ++row) {
    RowScan& scan = scans[static_cast<std::size_t>(row)];
    if (scan.Empty()) continue;
    const int from = scroll.Source(row);
    if (from < 0) continue;  // brought in: painted whole
    const TermCell* shown = ShownRow(from);
    const TermCell* want = wanted.data() + static_cast<std::ptrdiff_t>(row) * cols_;
    RowScan differing;
    for (int i = 0; i < scan.count; ++i) {
      const ColumnSpan& span = scan.spans[static_cast<std::size_t>(i)];
      int col = span.first;
      while (col <= span.last) {
        while (col <= span.last && Shows(shown[col], want[col])) ++col;
        if (col > span.last) break;
        const int first = col;
        while (col <= span.last && !Shows(shown[col], want[col])) ++col;
        differing.Add(first, col - 1);
      }
    }
    scan = differing;
  }
}

namespace {

// Folds a word into a running hash.
inline std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
  return (((hash << 5) | (hash >> 59)) ^ value) * 0x9E3779B97F4A7C15ULL;
}

// A cell as a plan sees it, in one word: its width, colours and attributes, and whether it is a
// blank; which character it is changes the bytes, never the plan.
inline std::uint64_t MixCellShape(std::uint64_t hash, const TermCell& cell) {
  TermCell shape = cell;
  if (!cell.Blank()) shape.text = {0, 0, 0, 0};
  return Mix(hash, shape.Word());
}

}  // namespace

// Everything the plans that scroll decide by: the pen, the scroll, the shape of every cell of the
// rows brought in (which also decides the fills tried), and of each other row that has cells
// to compare, with which of those cells show what is wanted. Never 0.
std::uint64_t Painter::StepShape(std::span<const TermCell> wanted, const Scroll& scroll,
                                 const std::vector<RowScan>& scans, int cursorRow, int cursorCol) const {
  const Pen& pen = state_.pen;
  std::uint64_t hash = Mix(0, static_cast<std::uint64_t>(pen.known) | static_cast<std::uint64_t>(pen.bold) << 1 |
                                  static_cast<std::uint64_t>(pen.reverse) << 2 |
                                  static_cast<std::uint64_t>(pen.acsKnown) << 3 |
                                  static_cast<std::uint64_t>(pen.acs) << 4);
  // Not the cursor nor the scroll region: every plan starts with the same scroll, which leaves the
  // cursor at the same place whatever they were; the pen it leaves as it was.
  for (const int value : {pen.fg, pen.bg, scroll.top, scroll.bottom, scroll.shift, cursorRow, cursorCol}) {
    hash = Mix(hash, static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)));
  }
  const auto mixRow = [&](int row) {
    const TermCell* want = wanted.data() + static_cast<std::ptrdiff_t>(row) * cols_;
    hash = Mix(hash, static_cast<std::uint64_t>(row));
    for (int col = 0; col < cols_; ++col) hash = MixCellShape(hash, want[col]);
  };
  for (int row = scroll.FirstFreed(); row <= scroll.LastFreed(); ++row) mixRow(row);
  for (int row = 0; row < rows_; ++row) {
    const RowScan& scan = scans[static_cast<std::size_t>(row)];
    const int from = scroll.Source(row);
    if (scan.Empty() || from < 0) continue;
    mixRow(row);
    const TermCell* shown = ShownRow(from);
    const TermCell* want = wanted.data() + static_cast<std::ptrdiff_t>(row) * cols_;
    for (int i = 0; i < scan.count; ++i) {
      const ColumnSpan& span = scan.spans[static_cast<std::size_t>(i)];
      hash = Mix(hash, static_cast<std::uint64_t>(span.first) << 32 | static_cast<std::uint32_t>(span.last));
      std::uint64_t bits = 0;
      for (int col = span.first; col <= span.last; ++col) {
        bits = bits << 1 | (Shows(shown[col], want[col]) ? 1U : 0U);
        if ((col - span.first) % 64 == 63) hash = Mix(hash, std::exchange(bits, 0));
      }
      hash = Mix(hash, bits);
    }
  }
  return hash == 0 ? 1 : hash;
}

// The terminal's scroll that does the move, where it can.
std::optional<Painter::Scroll> Painter::ScrollFor(const CellMove& move) const {
  const bool canUp = !codes_.ind.empty() || !caps_.indn.empty();
  const bool canDown = !codes_.ri.empty() || !caps_.rin.empty();
  if (caps_.csr.empty() || (move.shift > 0 && !canUp) || (move.shift < 0 && !canDown)) return std::nullopt;
  return Scroll{move.top, move.bottom, move.shift};
}

std::string Painter::Update(std::span<const TermCell> wanted, int cursorRow, int cursorCol) {
  return Update(wanted, Changes{}, cursorRow, cursorCol);
}

std::string Painter::Update(std::span<const TermCell> wanted, const Changes& changes, int cursorRow,
                            int cursorCol) {
  if (wanted.size() != state_.shown.size() || state_.shown.empty()) return {};
  const bool clear = state_.fresh && !codes_.clear.empty();
  const bool everything = state_.fresh || changes.rows.size() != static_cast<std::size_t>(rows_);
  std::optional<CellMove> move = everything ? std::nullopt : changes.move;
  if (move && (move->top < 0 || move->bottom >= rows_ || move->left < 0 || move->right >= cols_ ||
               move->left > move->right || move->shift == 0 ||
               std::abs(move->shift) > move->bottom - move->top)) {
    return Update(wanted, Changes{}, cursorRow, cursorCol);  // not a move of these cells
  }

  // The cells each plan compares: what changed, the rows left unfinished, and what the plan moves.
  std::vector<RowScan>& still = still_;
  still.assign(static_cast<std::size_t>(rows_), RowScan{});
  for (int row = 0; row < rows_; ++row) {
    RowScan& scan = still[static_cast<std::size_t>(row)];
    if (everything || state_.unfinished[static_cast<std::size_t>(row)] != 0) {
      scan.Add(0, cols_ - 1);
      continue;
    }
    const ColumnSpan& span = changes.rows[static_cast<std::size_t>(row)];
    scan.Add(std::max(span.first, 0), std::min(span.last, cols_ - 1));
  }
  std::vector<RowScan>& scrolled = scrolled_;
  const std::optional<Scroll> scroll = move ? ScrollFor(*move) : std::nullopt;
  if (move) {
    if (scroll) scrolled = still;
    for (int row = move->top; row <= move->bottom; ++row) {
      still[static_cast<std::size_t>(row)].Add(move->left, move->right);
      if (!scroll) continue;
      // With the terminal's scroll the cells beside the rectangle move too; a row moved whole
      // from one left unfinished is compared whole.
      const int from = row + move->shift;
      if (from < move->top || from > move->bottom) continue;
      RowScan& scan = scrolled[static_cast<std::size_t>(row)];
      if (state_.unfinished[static_cast<std::size_t>(from)] != 0) {
        scan.Add(0, cols_ - 1);
      } else {
        scan.Add(0, move->left - 1);
        scan.Add(move->right + 1, cols_ - 1);
      }
    }
  }

  if (scroll) NarrowScrolledScans(wanted, *scroll, scrolled);

  int best = -1;
  const auto consider = [&](const Scroll* withScroll, int fill, const std::vector<RowScan>& scans, bool tieWins) {
    const int spare = best == 0 ? 1 : 0;
    ++plansPlayed_;
    Plan(wanted, trials_[static_cast<std::size_t>(spare)], withScroll, fill, clear, scans, cursorRow, cursorCol);
    const std::size_t size = trials_[static_cast<std::size_t>(spare)].out.size();
    const std::size_t bestSize = best < 0 ? 0 : trials_[static_cast<std::size_t>(best)].out.size();
    if (best < 0 || size < bestSize || (tieWins && size == bestSize)) best = spare;
  };
  std::array<int, 4> fills{};
  if (clear) {
    int count = FillCandidates(wanted, 0, rows_ - 1, 3, fills);
    if (count == 0) fills[static_cast<std::size_t>(count++)] = -1;
    // The cells at the corner: beside a centred screen, the terminal's own ground.
    if (wanted.front().Blank() && !wanted.front().reverse) fills[static_cast<std::size_t>(count++)] = 0;
    for (int i = 0; i < count; ++i) consider(nullptr, caps_.bce ? fills[static_cast<std::size_t>(i)] : -1, still, false);
  } else {
    if (scroll) {
      // The rows brought in left unknown, or erased in one of two colours first (where the erase
      // takes the background; elsewhere the rows come in blank in the default colours, as
      // erased). Two colours: on the texts of the benchmarks a third has never written the
      // fewest bytes. Which of these plans writes the fewest bytes depends on the step's shape,
      // never on the characters the rows hold (the fills tried follow from the shape too): a
      // shape seen before is played its winning way alone.
      const std::uint64_t shape =
          caps_.bce && remembersChoices_ ? StepShape(wanted, *scroll, scrolled, cursorRow, cursorCol) : 0;
      const auto known = shape != 0 ? scrollChoices_.find(shape) : scrollChoices_.end();
      if (known != scrollChoices_.end()) {
        consider(&*scroll, known->second, scrolled, false);
      } else {
        std::array<int, 3> choices{-1, -1, -1};
        int choiceCount = 1;
        if (caps_.bce) {
          choiceCount += FillCandidates(wanted, scroll->FirstFreed(), scroll->LastFreed(), 2, fills);
          std::copy_n(fills.begin(), choiceCount - 1, choices.begin() + 1);
        }
        int winner = -1;
        for (int i = 0; i < choiceCount; ++i) {
          const int before = best;
          consider(&*scroll, choices[static_cast<std::size_t>(i)], scrolled, false);
          if (best != before) winner = choices[static_cast<std::size_t>(i)];
        }
        if (shape != 0) {
          if (scrollChoices_.size() >= 4096) scrollChoices_.clear();
          scrollChoices_.emplace(shape, winner);
        }
      }
    }
    // Without the terminal's scrolling, unless that must write more than the best plan's all; on
    // a tie the plan that does not scroll is taken.
    const std::size_t bestSize = best < 0 ? 0 : trials_[static_cast<std::size_t>(best)].out.size();
    if (best < 0 || LeastWithoutScrolling(wanted, still, bestSize) <= bestSize) {
      consider(nullptr, -1, still, true);
    }
  }
  const Trial& winner = trials_[static_cast<std::size_t>(best)];
  Commit(winner);
  return winner.out;
}

std::string Painter::Release() {
  std::string out;
  if (!caps_.csr.empty() && rows_ > 0 && (state_.regionTop != 0 || state_.regionBottom != rows_ - 1)) {
    out += Csr(0, rows_ - 1);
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
