// Reads the terminal's description and expands its codes (see terminal_capabilities.h).
#include "ui/console/terminal_capabilities.h"

#include <ncurses.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "ui/console/terminal_colors.h"

// Last: its capability names are macros (lines, bell, hangup, ...).
#include <term.h>

namespace newskit::ui::terminal {

namespace {

bool FlagCapability(const char* name) {
  std::string writable(name);  // the tiget* calls want a writable name in older ncurses releases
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

std::size_t CacheIndex(int value) { return value < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(value); }

}  // namespace

std::string TerminfoString(const char* name) {
  std::string writable(name);
  const char* value = tigetstr(writable.data());
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

Capabilities CurrentCapabilities() {
  Capabilities c;
  const std::pair<std::string*, const char*> strings[] = {
      {&c.cup, "cup"},     {&c.home, "home"},   {&c.hpa, "hpa"},     {&c.vpa, "vpa"},     {&c.cuf, "cuf"},
      {&c.cuf1, "cuf1"},   {&c.cub1, "cub1"},   {&c.cuu1, "cuu1"},   {&c.cr, "cr"},       {&c.csr, "csr"},
      {&c.ind, "ind"},     {&c.indn, "indn"},   {&c.ri, "ri"},       {&c.rin, "rin"},     {&c.el, "el"},
      {&c.ech, "ech"},     {&c.clear, "clear"}, {&c.sgr0, "sgr0"},   {&c.bold, "bold"},   {&c.rev, "rev"},
      {&c.setaf, "setaf"}, {&c.setab, "setab"}, {&c.setf, "setf"},   {&c.setb, "setb"},   {&c.smacs, "smacs"},
      {&c.rmacs, "rmacs"}, {&c.smam, "smam"},   {&c.rmam, "rmam"},   {&c.civis, "civis"}, {&c.acsc, "acsc"},
  };
  for (const auto& [field, name] : strings) *field = TerminfoString(name);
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

std::optional<std::string> ExpandPlain(std::string_view capability, int p1, int p2) {
  int parameters[2] = {p1, p2};
  int stack[8];
  int depth = 0;
  bool pushed = false;
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] != '%') {
      out += capability[i];
      continue;
    }
    if (++i == capability.size()) return std::nullopt;
    switch (capability[i]) {
      case '%':
        out += '%';
        break;
      case 'i':  // the first two parameters counted from 1
        ++parameters[0];
        ++parameters[1];
        break;
      case 'p':
        if (i + 1 == capability.size() || (capability[i + 1] != '1' && capability[i + 1] != '2') || depth == 8) {
          return std::nullopt;
        }
        stack[depth++] = parameters[capability[++i] - '1'];
        pushed = true;
        break;
      case 'd':
        if (depth == 0) return std::nullopt;
        out += std::to_string(stack[--depth]);
        break;
      default:
        return std::nullopt;
    }
  }
  if (!pushed) return std::nullopt;
  return out;
}

std::string Expand(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  if (capability.find('%') == std::string::npos) return WithoutPadding(capability);
  if (std::optional<std::string> plain = ExpandPlain(capability, p1, p2)) return WithoutPadding(*plain);
  const char* expanded = tiparm(capability.c_str(), p1, p2);
  return expanded == nullptr ? std::string() : WithoutPadding(expanded);
}

TerminalCodes::TerminalCodes(const Capabilities& capabilities) : caps(capabilities) {
  sgr0 = Expand(caps.sgr0);
  bold = Expand(caps.bold);
  rev = Expand(caps.rev);
  smacs = Expand(caps.smacs);
  rmacs = Expand(caps.rmacs);
  smam = Expand(caps.smam);
  rmam = Expand(caps.rmam);
  el = Expand(caps.el);
  clear = Expand(caps.clear);
  ind = Expand(caps.ind);
  ri = Expand(caps.ri);
  cuf1 = Expand(caps.cuf1);
  cub1 = Expand(caps.cub1);
  cuu1 = Expand(caps.cuu1);
  cr = Expand(caps.cr);
  home = Expand(caps.home);
  sgr0EndsLineDrawing = !rmacs.empty() && sgr0.find(rmacs) != std::string::npos;
  const bool ansi = !caps.setaf.empty() && !caps.setab.empty();
  const bool pcOrder = !ansi && !caps.setf.empty() && !caps.setb.empty();
  if (ansi && IsDirectColor(caps.colors)) {
    DirectColorCodes(caps.setaf, caps.setab, foreground, background);
    return;
  }
  for (int color = 0; color < 16; ++color) {
    const auto index = static_cast<std::size_t>(color);
    if (ansi) {
      foreground[index] = Expand(caps.setaf, color);
      background[index] = Expand(caps.setab, color);
    } else if (pcOrder) {
      foreground[index] = Expand(caps.setf, PcOrder(color));
      background[index] = Expand(caps.setb, PcOrder(color));
    }
  }
}

void TerminalCodes::Size(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows == rows_ && cols == cols_ && cup_.bound != 0) return;
  rows_ = rows;
  cols_ = cols;
  const auto rowCount = static_cast<std::size_t>(rows);
  const auto colCount = static_cast<std::size_t>(cols);
  for (Cache* cache : {&cup_, &hpa_, &vpa_, &cuf_, &ech_, &indn_, &rin_, &csr_}) cache->expanded.clear();
  cup_.bound = rowCount * colCount;
  hpa_.bound = colCount;
  vpa_.bound = rowCount;
  cuf_.bound = colCount + 1;
  ech_.bound = colCount + 1;
  indn_.bound = rowCount + 1;
  rin_.bound = rowCount + 1;
  csr_.bound = rowCount * rowCount;
  cuf1Run_.clear();
  cub1Run_.clear();
  cuu1Run_.clear();
  for (std::size_t i = 0; i < colCount; ++i) {
    cuf1Run_ += cuf1;
    cub1Run_ += cub1;
  }
  for (std::size_t i = 0; i < rowCount; ++i) cuu1Run_ += cuu1;
}

const std::string& TerminalCodes::Expanded(Cache& cache, std::size_t index, const std::string& capability, int p1,
                                           int p2) const {
  if (index >= cache.bound) {
    auto [entry, inserted] = unusual_.try_emplace(std::tuple(&capability, p1, p2));
    if (inserted) entry->second = Expand(capability, p1, p2);
    return entry->second;
  }
  auto [entry, inserted] = cache.expanded.try_emplace(index);
  if (inserted) entry->second = Expand(capability, p1, p2);
  return entry->second;
}

std::string_view TerminalCodes::Times(const std::string& run, const std::string& one, int count) {
  return std::string_view(run).substr(0, one.size() * static_cast<std::size_t>(std::max(count, 0)));
}

const std::string& TerminalCodes::Cup(int row, int col) const {
  const std::size_t index = row < 0 || col < 0 || col >= cols_ ? static_cast<std::size_t>(-1) : CacheIndex(row * cols_ + col);
  return Expanded(cup_, index, caps.cup, row, col);
}
const std::string& TerminalCodes::Hpa(int col) const { return Expanded(hpa_, CacheIndex(col), caps.hpa, col); }
const std::string& TerminalCodes::Vpa(int row) const { return Expanded(vpa_, CacheIndex(row), caps.vpa, row); }
const std::string& TerminalCodes::Cuf(int count) const { return Expanded(cuf_, CacheIndex(count), caps.cuf, count); }
const std::string& TerminalCodes::Ech(int count) const { return Expanded(ech_, CacheIndex(count), caps.ech, count); }
const std::string& TerminalCodes::Indn(int count) const { return Expanded(indn_, CacheIndex(count), caps.indn, count); }
const std::string& TerminalCodes::Rin(int count) const { return Expanded(rin_, CacheIndex(count), caps.rin, count); }
const std::string& TerminalCodes::Csr(int top, int bottom) const {
  const std::size_t index =
      top < 0 || bottom < 0 || bottom >= rows_ ? static_cast<std::size_t>(-1) : CacheIndex(top * rows_ + bottom);
  return Expanded(csr_, index, caps.csr, top, bottom);
}

}  // namespace newskit::ui::terminal
