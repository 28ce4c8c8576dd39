#include "ui/console/terminal_keys.h"

#include <ncurses.h>

#include <array>

#include "base/cp437.h"
#include "ui/console/keys.h"

namespace newskit::ui::terminal {

static_assert(kKeyCodeCtrlLeft > KEY_MAX + 0x1000 && kKeyCodeMouseX10 < 0x10000);

namespace {

TerminalInput KeyInput(const std::string& key) { return {InputKind::kKey, Key(key)}; }

TerminalInput DecodeFunctionKey(std::uint32_t code) {
  switch (code) {
    case KEY_UP: return KeyInput(keys::kUp);
    case KEY_DOWN: return KeyInput(keys::kDown);
    case KEY_LEFT: return KeyInput(keys::kLeft);
    case KEY_RIGHT: return KeyInput(keys::kRight);
    case KEY_HOME:
    case KEY_FIND:  // vt220 "Find", where ESC [1~ is Home on most keyboards
    case KEY_BEG:
    case KEY_A1:  // keypad 7
      return KeyInput(keys::kHome);
    case KEY_END:
    case KEY_SELECT:  // vt220 "Select", where ESC [4~ is End
    case KEY_LL:
    case KEY_C1:  // keypad 1
      return KeyInput(keys::kEnd);
    case KEY_PPAGE:
    case KEY_A3:  // keypad 9
      return KeyInput(keys::kPgUp);
    case KEY_NPAGE:
    case KEY_C3:  // keypad 3
      return KeyInput(keys::kPgDn);
    case KEY_IC: return KeyInput(keys::kIns);
    case KEY_DC: return KeyInput(keys::kDel);
    case KEY_BACKSPACE: return KeyInput(keys::kBackspace);
    case KEY_ENTER: return KeyInput(keys::kEnter);
    case kKeyCodeCtrlLeft: return KeyInput(keys::kCtrlLeft);
    case kKeyCodeCtrlRight: return KeyInput(keys::kCtrlRight);
    case KEY_F(1): return KeyInput(keys::kF1);
    case KEY_F(3): return KeyInput(keys::kF3);
    case kKeyCodeShiftF3: return KeyInput(keys::kShiftF3);
    case KEY_SUSPEND:  // the Linux console's description names Ctrl+Z the suspend key
      return {InputKind::kSuspend, ""};
    case KEY_RESIZE:
    case KEY_MOUSE:
    case kKeyCodeMouseSgr:
    case kKeyCodeMouseX10:
      return {InputKind::kIgnore, ""};
    default:
      return KeyInput(keys::kUnknown);
  }
}

}  // namespace

TerminalInput DecodeTerminalInput(bool functionKey, std::uint32_t code) {
  if (functionKey) return DecodeFunctionKey(code);
  switch (code) {
    case 3: return {InputKind::kInterrupt, ""};
    case 26: return {InputKind::kSuspend, ""};
    case '\r':
    case '\n':
      return KeyInput(keys::kEnter);
    case 127:
    case 8:
      return KeyInput(keys::kBackspace);
    case 0:  // Ctrl+Space: a NUL alone would read as half an extended key
      return KeyInput(keys::kUnknown);
    default:
      break;
  }
  const auto cp437Code = cp437::FromUnicode(static_cast<char32_t>(code));
  // Code 0 and the C1 controls have no glyph; FromUnicode gives nothing for the latter. The house
  // sign would be code 127, the DEL byte, which the line editor takes for Backspace: typed, it is
  // refused rather than erasing.
  if (!cp437Code || *cp437Code == 0 || *cp437Code == 127) return KeyInput(keys::kUnknown);
  return KeyInput(keys::Ordinary(static_cast<char>(*cp437Code)));
}

namespace {

struct KeySequence {
  const char* sequence;
  int code;
};

// What the common terminals send for the keys the program acts on, whatever their terminal
// description says: xterm in normal and application cursor mode, tmux and screen, rxvt and the
// Linux console. Shift+F3 has no one function key number: xterm counts the shifted keys from F13
// (Shift+F3 is its F15), rxvt and the Linux console from F11 (theirs is F13, ESC [25~), so it
// goes by its sequences alone.
constexpr std::array<KeySequence, 41> kAlternatives = {{
    {"\033[A", KEY_UP},       {"\033[B", KEY_DOWN},     {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},     {"\033OA", KEY_UP},       {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},    {"\033OD", KEY_LEFT},     {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},      {"\033OH", KEY_HOME},     {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},    {"\033[4~", KEY_END},     {"\033[7~", KEY_HOME},
    {"\033[8~", KEY_END},     {"\033[2~", KEY_IC},      {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE},   {"\033[6~", KEY_NPAGE},   {"\033OM", KEY_ENTER},
    {"\033[1;5D", kKeyCodeCtrlLeft},  {"\033[1;5C", kKeyCodeCtrlRight},
    {"\033O5D", kKeyCodeCtrlLeft},    {"\033O5C", kKeyCodeCtrlRight},
    {"\033[5D", kKeyCodeCtrlLeft},    {"\033[5C", kKeyCodeCtrlRight},
    {"\033Od", kKeyCodeCtrlLeft},     {"\033Oc", kKeyCodeCtrlRight},
    {"\033[1;3D", kKeyCodeCtrlLeft},  {"\033[1;3C", kKeyCodeCtrlRight},
    {"\033OP", KEY_F(1)},    {"\033[11~", KEY_F(1)},  {"\033[[A", KEY_F(1)},
    {"\033OR", KEY_F(3)},    {"\033[13~", KEY_F(3)},  {"\033[[C", KEY_F(3)},
    {"\033[1;2R", kKeyCodeShiftF3},  {"\033O2R", kKeyCodeShiftF3},
    {"\033[13;2~", kKeyCodeShiftF3}, {"\033[25~", kKeyCodeShiftF3},
}};

// The openings of the two mouse encodings.
constexpr std::array<KeySequence, 2> kMouseReports = {{
    {"\033[<", kKeyCodeMouseSgr},
    {"\033[M", kKeyCodeMouseX10},
}};

// How long the rest of a mouse report may take to come after its opening.
constexpr int kReportWaitMs = 100;

// Extended capabilities of terminal descriptions for Ctrl+Left and Ctrl+Right (kLFT5, kRIT5), and
// for Alt+Left and Alt+Right (kLFT3, kRIT3), the word movement keys of some desktops.
struct NamedKey {
  const char* capability;
  int code;
};
constexpr std::array<NamedKey, 4> kNamedKeys = {{
    {"kLFT5", kKeyCodeCtrlLeft},
    {"kRIT5", kKeyCodeCtrlRight},
    {"kLFT3", kKeyCodeCtrlLeft},
    {"kRIT3", kKeyCodeCtrlRight},
}};

bool IsOurCode(int code) {
  return code == kKeyCodeCtrlLeft || code == kKeyCodeCtrlRight || code == kKeyCodeShiftF3;
}

void Define(const char* sequence, int code) {
  const int existing = key_defined(sequence);
  if (existing == code) return;
  if (IsOurCode(code) && existing > 0) {
    // ncurses gave the sequence a code of its own (an extended capability): take it over so the
    // decoding does not depend on the numbering of one terminal description.
    define_key(sequence, 0);
  } else if (existing > 0) {
    return;  // the terminal description already names this sequence; it knows best
  }
  define_key(sequence, code);
}

}  // namespace

void SetUpTerminalKeys() {
  for (const NamedKey& named : kNamedKeys) {
    // tigetstr wants a writable name in older ncurses releases.
    std::string name = named.capability;
    const char* sequence = tigetstr(name.data());
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1) || *sequence == '\0') {
      continue;
    }
    Define(sequence, named.code);
  }
  for (const KeySequence& alternative : kAlternatives) Define(alternative.sequence, alternative.code);
  for (const KeySequence& report : kMouseReports) {
    // Taken from ncurses' own mouse code (kmous), which would read the report itself; left alone
    // where a description gives the sequence to a key (SCO's F1 is ESC [ M).
    const int existing = key_defined(report.sequence);
    if (existing == KEY_MOUSE) define_key(report.sequence, 0);
    if (existing == 0 || existing == KEY_MOUSE) define_key(report.sequence, report.code);
  }
}

namespace {

// The next character of a mouse report that has begun, waiting a moment for it: a terminal sends
// a report whole, but a slow line may split it. Anything else (a key, nothing in time) ends the
// report; a key is put back to be read as itself.
std::optional<std::uint32_t> NextReportCharacter() {
  const int delay = wgetdelay(stdscr);
  wtimeout(stdscr, kReportWaitMs);
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  wtimeout(stdscr, delay);
  if (result == OK) return static_cast<std::uint32_t>(ch);
  if (result == KEY_CODE_YES) ungetch(static_cast<int>(ch));
  return std::nullopt;
}

TerminalInput MouseInput(const std::optional<TerminalMouse>& mouse) {
  if (!mouse) return {InputKind::kIgnore, ""};
  return TerminalInput(*mouse);
}

TerminalInput ReadSgrReport() {
  std::string report;
  while (report.size() <= kMaxSgrReport) {
    const auto ch = NextReportCharacter();
    if (!ch) break;
    const bool part = (*ch >= '0' && *ch <= '9') || *ch == ';';
    if (!part && *ch != 'M' && *ch != 'm') {
      unget_wch(static_cast<wchar_t>(*ch));
      break;
    }
    report += static_cast<char>(*ch);
    if (!part) return MouseInput(DecodeSgrMouse(report));
  }
  return {InputKind::kIgnore, ""};
}

TerminalInput ReadX10Report() {
  std::array<std::uint8_t, 3> bytes{};
  for (std::uint8_t& byte : bytes) {
    const auto ch = NextReportCharacter();
    if (!ch || *ch > 0xFF) return {InputKind::kIgnore, ""};
    byte = static_cast<std::uint8_t>(*ch);
  }
  return MouseInput(DecodeX10Mouse(bytes[0], bytes[1], bytes[2]));
}

}  // namespace

std::optional<TerminalInput> ReadTerminalInput() {
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  if (result == ERR) return std::nullopt;
  const bool functionKey = result == KEY_CODE_YES;
  if (functionKey && ch == kKeyCodeMouseSgr) return ReadSgrReport();
  if (functionKey && ch == kKeyCodeMouseX10) return ReadX10Report();
  return DecodeTerminalInput(functionKey, static_cast<std::uint32_t>(ch));
}

}  // namespace newskit::ui::terminal
