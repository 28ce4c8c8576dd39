#pragma once
// The console's own output step. It keeps what the terminal shows, cell by cell, and answers each
// update with the bytes that bring the terminal to the wanted cells: only the cells that differ,
// cursor moves and colour changes chosen by their length, erasing where blanks of one colour fill a
// stretch (on a terminal whose erase paints the background colour), and the terminal's own
// scrolling where rows moved up or down. Everything it sends comes from the terminal description
// (terminfo).
//
// Its model of the terminal is kept whole: a scroll moves whole rows of the scroll region, the
// cells beside the 80 columns included. The row it brings in is never trusted to show a colour:
// where the description says the erase takes the background, some terminals still fill it with
// their default colours (kitty under an xterm description), so it is unknown until painted, by an
// erase in a colour of the step's choosing or cell by cell; elsewhere it is blank in the default
// colours, the pen reset first so that every terminal agrees. Every candidate, scrolled or not, is
// played out on a copy of the model, and the shortest output wins; so a scroll that would disturb
// cells outside the moved rectangle pays for putting them back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace newskit::ui::terminal {

// One cell as the terminal draws it.
struct TermCell {
  std::array<char, 4> text{' ', 0, 0, 0};  // the bytes that draw the character
  std::uint8_t length = 1;                  // of text; 0 for a cell whose contents are not known
  bool lineDrawing = false;                 // drawn from the terminal's line-drawing set
  std::int16_t fg = -1;                     // colour numbers as setaf and setab take them;
  std::int16_t bg = -1;                     // -1 for the terminal's default colours
  bool bold = false;
  bool reverse = false;
  bool operator==(const TermCell&) const = default;

  bool Blank() const { return length == 1 && text[0] == ' '; }
  bool Known() const { return length != 0; }
};

// A cell whose contents the terminal may show anything for.
inline constexpr TermCell kUnknownCell{{0, 0, 0, 0}, 0, false, -1, -1, false, false};

// Whether a terminal showing `shown` in a cell shows `wanted` there: the same character, colours
// and video attributes; bold, which a blank does not show, only for other characters.
bool Shows(const TermCell& shown, const TermCell& wanted);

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

class Painter {
 public:
  explicit Painter(const Capabilities& capabilities);

  // A terminal of this size whose every cell, colour, cursor and scroll region is unknown: after a
  // start, a resize or a return from the shell. The next update draws every cell.
  void Reset(int rows, int cols);

  // The bytes that make the terminal show `wanted` (rows x cols cells, row by row), then put the
  // cursor at (cursorRow, cursorCol), 0-based, or anywhere for a negative row.
  std::string Update(std::span<const TermCell> wanted, int cursorRow = -1, int cursorCol = -1);

  // The bytes that give the terminal back plain: the whole screen as scroll region, attributes and
  // the line-drawing set off. The cursor is then unknown.
  std::string Release();

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // What the terminal shows now, as far as the painter knows.
  const std::vector<TermCell>& Shown() const { return state_.shown; }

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
  struct State {
    std::vector<TermCell> shown;
    Pen pen;
    int row = -1;  // the cursor, -1 where unknown
    int col = -1;
    int regionTop = -1;  // the scroll region, -1 while unknown
    int regionBottom = -1;
  };
  struct Scroll {
    int top = 0;
    int bottom = 0;
    int shift = 0;  // > 0 up (rows move towards the top), < 0 down
  };
  class Writer;

  std::string Plan(std::span<const TermCell> wanted, State& state, const Scroll* scroll, int fillBg,
                   bool clear, int cursorRow, int cursorCol) const;
  std::vector<Scroll> ScrollCandidates(std::span<const TermCell> wanted) const;
  std::vector<int> FillCandidates(std::span<const TermCell> wanted, int firstRow, int lastRow) const;

  struct Codes {
    std::string sgr0, bold, rev, smacs, rmacs, smam, rmam, el, clear, ind, ri, cuf1, cub1, cuu1, cr,
        home;
    std::array<std::string, 16> foreground, background;
    bool sgr0EndsLineDrawing = false;
    bool colorsInPcOrder = false;  // setf and setb number the colours as the PC does
  };

  Capabilities caps_;
  Codes codes_;
  int rows_ = 0;
  int cols_ = 0;
  State state_;
};

}  // namespace newskit::ui::terminal
