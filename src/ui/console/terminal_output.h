#pragma once
// The console's own output step. It keeps what the terminal shows, cell by cell, and answers each
// update with the bytes that bring the terminal to the wanted cells: only the cells that differ,
// cursor moves and colour changes chosen by their length, erasing where blanks of one colour fill a
// stretch (on a terminal whose erase paints the background colour), and the terminal's own
// scrolling where the caller says a rectangle of cells moved up or down. Everything it sends comes
// from the terminal description (terminfo), each capability expanded once per terminal size.
//
// The caller says what changed since the update before (the screen buffer records it): a moved
// rectangle and, beyond it, the columns of each row that may differ. Only those cells are
// compared; every other cell shows what is wanted already, or is remembered as not yet shown.
//
// Its model of the terminal is kept whole: a scroll moves whole rows of the scroll region, the
// cells beside the moved rectangle included, and those cells are compared again. The row it brings
// in is never trusted to show a colour: where the description says the erase takes the
// background, some terminals still fill it with their default colours (kitty under an xterm
// description), so it is unknown until painted, by an erase in a colour of the step's choosing or
// cell by cell; elsewhere it is blank in the default colours, the pen reset first so that every
// terminal agrees. The plan with the terminal's scrolling and the plan without it are each played
// out on the rows they touch, over the model, and the shortest output wins; a plan without it that
// must write more than the other's whole output is not played at all. Which way of filling the
// rows a scroll brings in wins depends on the shape of the step (colours, widths, where cells
// differ), not on the characters: a shape met before is played only the way that won then.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "ui/console/screen_buffer.h"

namespace newskit::ui::terminal {

// One cell as the terminal draws it, in eight bytes: a screen of them is compared, copied and
// moved at every step.
struct TermCell {
  std::array<char, 4> text{' ', 0, 0, 0};  // the bytes that draw the character
  std::uint8_t length = 1;                  // of text; 0 for a cell whose contents are not known
  std::int8_t fg = -1;                      // colour numbers (0 to 15) as setaf and setab take
  std::int8_t bg = -1;                      // them; -1 for the terminal's default colours
  bool lineDrawing : 1 = false;             // drawn from the terminal's line-drawing set
  bool bold : 1 = false;
  bool reverse : 1 = false;
  std::uint8_t unused : 5 = 0;  // named, so that every bit of a cell is a value (compared whole)
  bool operator==(const TermCell&) const = default;

  bool Blank() const { return length == 1 && text[0] == ' '; }
  bool Known() const { return length != 0; }
  // The cell's bytes as one word.
  std::uint64_t Word() const {
    std::uint64_t word = 0;
    std::memcpy(&word, this, sizeof word);
    return word;
  }
};
static_assert(sizeof(TermCell) == 8 && std::is_trivially_copyable_v<TermCell>);

// Where each part of a cell lies in its word, as the compiler laid the cell out.
struct CellBits {
  std::uint64_t text = 0, length = 0, fg = 0, bg = 0, lineDrawing = 0, bold = 0, reverse = 0;
};
inline const CellBits& BitsOfACell() {
  static const CellBits bits = [] {
    const auto bitsOf = [](auto set) {
      TermCell cell{{0, 0, 0, 0}, 0, 0, 0, false, false, false, 0};
      const std::uint64_t before = cell.Word();
      set(cell);
      return before ^ cell.Word();
    };
    CellBits found;
    found.text = bitsOf([](TermCell& c) { c.text = {-1, -1, -1, -1}; });
    found.length = bitsOf([](TermCell& c) { c.length = 0xFF; });
    found.fg = bitsOf([](TermCell& c) { c.fg = -1; });
    found.bg = bitsOf([](TermCell& c) { c.bg = -1; });
    found.lineDrawing = bitsOf([](TermCell& c) { c.lineDrawing = true; });
    found.bold = bitsOf([](TermCell& c) { c.bold = true; });
    found.reverse = bitsOf([](TermCell& c) { c.reverse = true; });
    return found;
  }();
  return bits;
}

// A cell whose contents the terminal may show anything for.
inline constexpr TermCell kUnknownCell{{0, 0, 0, 0}, 0, -1, -1, false, false, false, 0};

// Whether a terminal showing `shown` in a cell shows `wanted` there, for cells whose words
// differ: the same character, colours and video attributes; bold, which a blank does not show,
// only for other characters.
inline bool ShowsThoughNotTheSame(const TermCell& shown, const TermCell& wanted) {
  if (!shown.Known() || !wanted.Known()) return false;
  std::uint32_t shownText = 0;
  std::uint32_t wantedText = 0;
  std::memcpy(&shownText, shown.text.data(), sizeof shownText);
  std::memcpy(&wantedText, wanted.text.data(), sizeof wantedText);
  if (shown.length != wanted.length || shownText != wantedText) return false;
  if (shown.fg != wanted.fg || shown.bg != wanted.bg || shown.reverse != wanted.reverse) return false;
  if (wanted.Blank()) return true;
  return shown.bold == wanted.bold && shown.lineDrawing == wanted.lineDrawing;
}

// The same for any two cells. Asked of every cell compared: most are the same to the bit, and one
// comparison of the word answers them.
inline bool Shows(const TermCell& shown, const TermCell& wanted) {
  if (shown.Word() == wanted.Word()) return shown.Known();
  return ShowsThoughNotTheSame(shown, wanted);
}

// What the output step uses of a terminal description: the strings as the description gives them
// (parameters not yet filled in, padding included), empty where it has none.
struct Capabilities {
  std::string cup, home, hpa, vpa, cuf, cuf1, cub1, cuu1, cr;
  std::string csr, ind, indn, ri, rin;
  std::string el, ech, clear;
  std::string sgr0, bold, rev, setaf, setab, setf, setb, smacs, rmacs;
  std::string smam, rmam;
  std::string civis;
  std::string acsc;  // the line-drawing set: pairs of VT100 letter and the character that draws it
  bool bce = false;   // erasing paints the current background colour
  bool am = false;    // writing the last column moves on to the next row
  bool xenl = false;  // ... only when the next character comes
  int ncv = 0;        // video attributes that do not combine with colours (terminfo bits)
  int colors = 0;     // how many colours setaf and setab number; above 256, RGB values
};

// The capabilities of the current terminal description (ncurses' cur_term).
Capabilities CurrentCapabilities();
// Those of a named terminal type, read without disturbing the current description; nothing for a
// type the terminfo database does not know.
std::optional<Capabilities> CapabilitiesOf(const char* term);

// Where a cursor that the terminal cannot hide shows least: the last blank of the cells that is
// not in reverse video (under a centred screen, the terminal's ground), else the last cell. An
// index into `cells`.
std::size_t HidingPlace(std::span<const TermCell> cells);

// A capability with its parameters filled in and its padding left out.
std::string Expand(const std::string& capability, int p1 = 0, int p2 = 0);

// Joins the "ESC [ ... m" sequences of `codes` that only character set switches (SI, SO, ESC ( x,
// ESC ) x) stand between into one, the switches moved in front of it: neither depends on the other.
std::string JoinAttributeSequences(std::string_view codes);

// A rectangle of the wanted cells that moved `shift` rows within rows top to bottom, columns left
// to right (0-based, inclusive): towards row 0 for a positive shift.
struct CellMove {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  int shift = 0;
};

// How the wanted cells of an update differ from those of the update before: they are the cells
// before with `move` done on them, except in each row's span of columns (0-based). Without spans
// for every row, every cell may have changed.
struct Changes {
  std::optional<CellMove> move;
  std::vector<ColumnSpan> rows;
};

// How this terminal draws each CP437 code and each attribute byte.
struct CellLooks {
  std::array<TermCell, 256> glyphs{};  // the character: its bytes and character set
  std::array<TermCell, 256> colors{};  // the attribute: colours and video attributes
  TermCell Look(const Cell& cell) const {
    TermCell look;
    LookInto(cell, look);
    return look;
  }
  // The same, written in place.
  void LookInto(const Cell& cell, TermCell& look) const { LookInto(&cell, &look, 1); }
  // The looks of `count` cells in a row.
  void LookInto(const Cell* cells, TermCell* looks, int count) const {
    // The glyph's text, length and character set with the attribute's colours, word by word.
    const CellBits& bits = BitsOfACell();
    const std::uint64_t glyphPart = bits.text | bits.length | bits.lineDrawing;
    for (int i = 0; i < count; ++i) {
      const TermCell& glyph = glyphs[cells[i].character];
      std::uint64_t word = (glyph.Word() & glyphPart) | (colors[cells[i].attribute].Word() & ~glyphPart);
      if (glyph.Blank()) word &= ~bits.lineDrawing;
      std::memcpy(static_cast<void*>(looks + i), &word, sizeof word);
    }
  }
};

// The terminal's cells as the screen buffer wants them: the 80 x 25 screen at its place, the
// terminal's ground around it. Kept from one update to the next; the buffer's record of what
// changed brings them up to date, and says in the terminal's rows and columns what changed.
class Picture {
 public:
  // A terminal of rows x cols showing the screen's first `shownRows` rows from its cell (top, left),
  // 0-based. The next Follow builds every cell.
  void Lay(int rows, int cols, int top, int left, int shownRows);
  // Brings the cells up to what the buffer holds, given what changed in it since the last Follow;
  // what changed here, valid until the next call.
  const Changes& Follow(const ScreenBuffer& buffer, const ScreenChanges& changes, const CellLooks& looks);
  std::span<const TermCell> Cells() const { return cells_; }

 private:
  void LookAgain(const ScreenBuffer& buffer, const CellLooks& looks, int row, int first, int last);
  // The terminal cell of the screen's (row, col), 1-based.
  TermCell* At(int row, int col) {
    return cells_.data() + static_cast<std::ptrdiff_t>(top_ + row - 1) * cols_ + (left_ + col - 1);
  }

  std::vector<TermCell> cells_;
  Changes changes_;
  int rows_ = 0;
  int cols_ = 0;
  int top_ = 0;
  int left_ = 0;
  int shownRows_ = 0;
  bool whole_ = true;
};

class Painter {
 public:
  explicit Painter(const Capabilities& capabilities);

  // A terminal of this size whose every cell, colour, cursor and scroll region is unknown: after a
  // start, a resize or a return from the shell. The next update draws every cell.
  void Reset(int rows, int cols);

  // The bytes that make the terminal show `wanted` (rows x cols cells, row by row), then put the
  // cursor at (cursorRow, cursorCol), 0-based, or anywhere for a negative row. Every cell may have
  // changed.
  std::string Update(std::span<const TermCell> wanted, int cursorRow = -1, int cursorCol = -1);
  // The same where the caller knows what changed since the update before.
  std::string Update(std::span<const TermCell> wanted, const Changes& changes, int cursorRow = -1,
                     int cursorCol = -1);

  // The bytes that give the terminal back plain: the whole screen as scroll region, attributes and
  // the line-drawing set off. The cursor is then unknown.
  std::string Release();

  // Whether a step whose shape was seen before is played only the way that won then (the
  // default); off, every plan is played at every step, for comparison.
  void RememberChoices(bool remember) { remembersChoices_ = remember; }
  // How many plans have been played out so far.
  std::size_t PlansPlayed() const { return plansPlayed_; }

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // What the terminal shows now in a cell (0-based), as far as the painter knows.
  const TermCell& ShownAt(int row, int col) const { return ShownRow(row)[col]; }

 private:
  struct Pen {
    bool known = false;  // colours and attributes known (else only sgr0 brings them back)
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool acsKnown = false;
    bool acs = false;
  };
  struct Scroll {
    int top = 0;
    int bottom = 0;
    int shift = 0;  // > 0 up (rows move towards the top), < 0 down
    // The rows it brings in, first to last.
    int FirstFreed() const { return shift > 0 ? bottom - shift + 1 : top; }
    int LastFreed() const { return shift > 0 ? bottom : top - shift - 1; }
    bool Frees(int row) const { return row >= FirstFreed() && row <= LastFreed(); }
    // The row whose cells it brings to `row` (the row itself outside it); -1 for a row it frees.
    int Source(int row) const {
      if (row < top || row > bottom) return row;
      return Frees(row) ? -1 : row + shift;
    }
  };
  // The columns of one row that a plan compares: elsewhere the row shows what is wanted.
  struct RowScan {
    std::array<ColumnSpan, 3> spans;  // in column order, apart
    int count = 0;
    void Add(int first, int last);
    bool Empty() const { return count == 0; }
  };
  // What the terminal is set to: the pen, the cursor and the scroll region.
  struct Modes {
    Pen pen;
    int row = -1;  // the cursor, -1 where unknown
    int col = -1;
    int regionTop = -1;  // the scroll region, -1 while unknown
    int regionBottom = -1;
  };
  struct State : Modes {
    std::vector<TermCell> shown;  // row by row, in the order of `rowAt`
    std::vector<int> rowAt;       // per terminal row: where its cells are in `shown`, so that a
                                  // scroll moves no cells
    std::vector<char> unfinished;  // per row: a cell of it may not show what was wanted
    bool fresh = true;             // nothing known since the reset
  };
  // One plan played out over the model: what it did to the rows it touched, and its bytes.
  struct Trial : Modes {
    bool cleared = false;
    std::optional<Scroll> scroll;
    const TermCell* filler = nullptr;  // a row as the clear or the scroll left it
    std::vector<TermCell> clearedRow;
    std::vector<int> slot;          // per row: its copy in `copies`, or -1 where not written
    std::vector<TermCell> copies;   // room for every row, so that a row's cells never move
    int copiesUsed = 0;
    std::vector<char> unfinished;
    std::string out;
    // Room for a row played out two ways.
    std::vector<TermCell> savedRow;
    std::vector<TermCell> writtenRow;
    std::string written;
  };
  // What changing the pen costs, once worked out.
  struct PenChangeCodes {
    std::string codes;
    Pen after;
  };
  struct PenRequest {
    int fg = -1;
    int bg = -1;
    bool reverse = false;
    std::optional<bool> bold;  // nothing: either will do (a blank)
    std::optional<bool> acs;
  };
  class Writer;

  const TermCell* ShownRow(int row) const {
    return state_.shown.data() + static_cast<std::ptrdiff_t>(state_.rowAt[static_cast<std::size_t>(row)]) * cols_;
  }
  TermCell* ShownRow(int row) {
    return state_.shown.data() + static_cast<std::ptrdiff_t>(state_.rowAt[static_cast<std::size_t>(row)]) * cols_;
  }

  void Plan(std::span<const TermCell> wanted, Trial& trial, const Scroll* scroll, int fill, bool clear,
            const std::vector<RowScan>& scans, int cursorRow, int cursorCol) const;
  void Commit(const Trial& trial);
  std::size_t LeastWithoutScrolling(std::span<const TermCell> wanted, const std::vector<RowScan>& scans,
                                    std::size_t enough) const;
  // Up to `most` cells (three at most), by their index in `wanted`; how many there are.
  int FillCandidates(std::span<const TermCell> wanted, int firstRow, int lastRow, std::size_t most,
                     std::array<int, 4>& cells) const;
  std::optional<Scroll> ScrollFor(const CellMove& move) const;
  std::uint64_t StepShape(std::span<const TermCell> wanted, const Scroll& scroll, const std::vector<RowScan>& scans,
                          int cursorRow, int cursorCol) const;
  void NarrowScrolledScans(std::span<const TermCell> wanted, const Scroll& scroll, std::vector<RowScan>& scans) const;

  // The capabilities with parameters, each expanded once for this terminal size, when first used.
  const std::string& Expanded(std::vector<std::optional<std::string>>& cache, std::size_t index,
                              const std::string& capability, int p1, int p2 = 0) const;
  const std::string& Cup(int row, int col) const;
  const std::string& Hpa(int col) const;
  const std::string& Vpa(int row) const;
  const std::string& Cuf(int count) const;
  const std::string& Ech(int count) const;
  const std::string& Indn(int count) const;
  const std::string& Rin(int count) const;
  const std::string& Csr(int top, int bottom) const;
  std::string_view PenChange(Pen& pen, const PenRequest& request) const;
  // Whether the pen draws the cell as it is wanted with no change: what most cells ask.
  static bool PenFits(const Pen& pen, const TermCell& cell) {
    return pen.known && pen.fg == cell.fg && pen.bg == cell.bg && pen.reverse == cell.reverse &&
           (cell.Blank() || (pen.bold == cell.bold && pen.acsKnown && pen.acs == cell.lineDrawing));
  }

  struct Codes {
    std::string sgr0, bold, rev, smacs, rmacs, smam, rmam, el, clear, ind, ri, cuf1, cub1, cuu1, cr,
        home;
    std::array<std::string, 16> foreground, background;
    bool sgr0EndsLineDrawing = false;
    bool colorsInPcOrder = false;  // setf and setb number the colours as the PC does
  };
  struct SizedCodes {
    std::vector<std::optional<std::string>> cup, hpa, vpa, cuf, ech, indn, rin, csr;
    std::string cuf1Run, cub1Run, cuu1Run;  // the one-step moves repeated across the terminal
  };

  Capabilities caps_;
  Codes codes_;
  int rows_ = 0;
  int cols_ = 0;
  State state_;
  mutable SizedCodes sized_;
  mutable std::map<std::tuple<const std::string*, int, int>, std::string> unusual_;
  mutable std::unordered_map<std::uint32_t, PenChangeCodes> penChanges_;
  std::array<Trial, 2> trials_;
  std::vector<TermCell> unknownRow_;  // a row of cells whose contents are not known
  std::vector<TermCell> blankRow_;    // a row of blanks in the default colours
  std::vector<RowScan> still_;     // what the plan without scrolling compares
  std::vector<RowScan> scrolled_;  // what the plan with the terminal's scroll compares
  struct FillCount {
    int fg, bg, count, cell;
  };
  mutable std::vector<FillCount> fillCounts_;
  // Per shape of a step that scrolls: the plan that wrote the fewest bytes, by the cell whose
  // colours it erased the rows brought in with (-1: none).
  std::unordered_map<std::uint64_t, int> scrollChoices_;
  bool remembersChoices_ = true;
  std::size_t plansPlayed_ = 0;
};

}  // namespace newskit::ui::terminal
