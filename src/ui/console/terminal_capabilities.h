#pragma once
// What the output step uses of the terminal's description (terminfo): the capabilities read once,
// and the codes made from them, those without parameters expanded at once and those with
// parameters (cursor addresses, counts, scroll regions) once for each terminal size.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace newskit::ui::terminal {

// The strings as the description gives them (parameters not yet filled in, padding included),
// empty where it has none.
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

// A string capability of the current terminal description (ncurses' cur_term); empty where the
// description has none.
std::string TerminfoString(const char* name);

// The capabilities of the current terminal description.
Capabilities CurrentCapabilities();
// Those of a named terminal type, read without disturbing the current description; nothing for a
// type the terminfo database does not know.
std::optional<Capabilities> CapabilitiesOf(const char* term);

// A capability with its parameters filled in and its padding left out.
std::string Expand(const std::string& capability, int p1 = 0, int p2 = 0);

// The plain part of the parameter language, which the cursor moves, counts and colours of most
// descriptions keep to (text, %%, %i, %p1 and %p2, %d), filled in as tiparm would; nothing for
// a capability that uses anything else, or no %p at all (those tiparm fills in by rules of its
// own). A first picture wants a hundred expansions or more, and tiparm parses the whole string
// at each.
std::optional<std::string> ExpandPlain(std::string_view capability, int p1, int p2);

// The codes of one terminal, ready to send.
class TerminalCodes {
 public:
  explicit TerminalCodes(const Capabilities& capabilities);

  // A terminal of this size: the codes with parameters are expanded for it when first asked.
  void Size(int rows, int cols);

  Capabilities caps;
  // Without parameters.
  std::string sgr0, bold, rev, smacs, rmacs, smam, rmam, el, clear, ind, ri, cuf1, cub1, cuu1, cr, home;
  // Colours 0 to 15 (ANSI numbering) as the foreground and the background.
  std::array<std::string, 16> foreground, background;
  bool sgr0EndsLineDrawing = false;

  // With parameters (0-based rows and columns, counts of cells or rows).
  const std::string& Cup(int row, int col) const;
  const std::string& Hpa(int col) const;
  const std::string& Vpa(int row) const;
  const std::string& Cuf(int count) const;
  const std::string& Ech(int count) const;
  const std::string& Indn(int count) const;
  const std::string& Rin(int count) const;
  const std::string& Csr(int top, int bottom) const;
  // The one-step moves repeated `count` times.
  std::string_view Cuf1Times(int count) const { return Times(cuf1Run_, cuf1, count); }
  std::string_view Cub1Times(int count) const { return Times(cub1Run_, cub1, count); }
  std::string_view Cuu1Times(int count) const { return Times(cuu1Run_, cuu1, count); }

 private:
  // The expansions asked for so far, by parameter, below a bound the terminal's size sets. Only
  // those: a first picture asks for a few dozen of the rows x columns cursor addresses, and
  // storage made ready for them all would be written through (and so brought in by the kernel
  // page by page) when the program starts.
  struct Cache {
    std::size_t bound = 0;
    std::unordered_map<std::size_t, std::string> expanded;
  };
  const std::string& Expanded(Cache& cache, std::size_t index, const std::string& capability, int p1,
                              int p2 = 0) const;
  static std::string_view Times(const std::string& run, const std::string& one, int count);

  int rows_ = 0;
  int cols_ = 0;
  mutable Cache cup_, hpa_, vpa_, cuf_, ech_, indn_, rin_, csr_;
  // A parameter beyond this terminal's size, kept apart.
  mutable std::map<std::tuple<const std::string*, int, int>, std::string> unusual_;
  std::string cuf1Run_, cub1Run_, cuu1Run_;  // across the whole terminal
};

}  // namespace newskit::ui::terminal
