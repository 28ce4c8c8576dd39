// The terminal console's start in steps and its end: each step its own function, switched off
// again in the reverse order at every end, and paused and taken up again around a suspend.
#include "ui/console/terminal_console.h"

#include <langinfo.h>
#include <ncurses.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ui/console/terminal_capabilities.h"
#include "ui/console/terminal_colors.h"
#include "ui/console/terminal_glyphs.h"
#include "ui/console/terminal_keys.h"
#include "ui/console/terminal_modes.h"
#include "ui/console/terminal_mouse.h"
#include "ui/console/terminal_signals.h"

// Last: its capability names are macros (lines, bell, hangup, ...).
#include <term.h>

namespace newskit::ui {

namespace {

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

// A character's bytes in the locale's character set, empty where it has none (a Latin-1 locale
// has the accented letters of code page 437, though not its box characters).
std::string LocaleBytes(char32_t ch) {
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(buffer, static_cast<wchar_t>(ch), &state);
  return length == static_cast<std::size_t>(-1) ? std::string() : std::string(buffer, length);
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& error) {
  return Open(error, Options{});
}

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& error, const Options& options) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and standard output must be a terminal";
    return nullptr;
  }
  if (terminal::SignalsCaught()) {
    error = "the terminal is already in use by this program";
    return nullptr;
  }
  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  if (!console->Start(error, options)) return nullptr;
  return console;
}

bool TerminalConsole::Start(std::string& error, const Options& options) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "the terminal type is not known (TERM is not set)";
    return false;
  }
  // Only the character type: number formats and collation elsewhere stay those of the C locale.
  std::setlocale(LC_CTYPE, "");
  const bool inGnuScreen = std::getenv("STY") != nullptr;  // screen names its session there
  if (!StartSignals(error) || !StartTerminalModes(term, error)) {
    Close();
    return false;
  }
  const terminal::Capabilities capabilities = terminal::CurrentCapabilities();
  StartColours(capabilities);
  StartGlyphs(capabilities, terminal::IsGnuScreen(term, inGnuScreen));
  StartOutput(capabilities);
  StartMouse(options.mouse, term, inGnuScreen);
  return true;
}

bool TerminalConsole::StartSignals(std::string& error) {
  // Before newterm, so that ncurses keeps its own handlers (which would exit at once or stop
  // without our knowledge) out.
  if (!terminal::CatchSignals(error)) return false;
  continuesSeen_ = terminal::Continues();
  return true;
}

void TerminalConsole::StopSignals() { terminal::ReleaseSignals(); }

bool TerminalConsole::StartTerminalModes(const char* term, std::string& error) {
  // newterm reads the description once, for the check below as for the run. It sends nothing
  // yet (what it has to send waits in its buffer), but sets the terminal's modes.
  termios given{};
  const bool modesKnown = tcgetattr(STDOUT_FILENO, &given) == 0;
  SCREEN* const screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    error = std::string("cannot use the terminal type '") + term + "'";
    return false;
  }
  set_term(screen);
  if (terminal::TerminfoString("cup").empty()) {
    // A terminal that cannot place the cursor ("dumb") would get a blank screen while the
    // program went on taking keys. Refused before anything reaches it: ncurses would send its
    // buffer at the end of the screen (delscreen, endwin), so the screen is left to the end of
    // the program, which follows, and the modes it set are undone here.
    if (modesKnown) tcsetattr(STDOUT_FILENO, TCSADRAIN, &given);
    error = std::string("the terminal type '") + term + "' cannot place the cursor";
    return false;
  }
  screen_ = screen;
  OpenWaitSet();
  terminal::SetProgramModes();
  curs_set(0);
  cursorVisibility_ = 0;
  terminal::SetUpTerminalKeys();
  return true;
}

void TerminalConsole::StopTerminalModes() {
  if (screen_ == nullptr) return;
  set_term(screen_);
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  if (waitSet_ >= 0) close(waitSet_);
  waitSet_ = -1;
}

void TerminalConsole::StartColours(const terminal::Capabilities& capabilities) {
  const bool hasColorCodes = (!capabilities.setaf.empty() && !capabilities.setab.empty()) ||
                             (!capabilities.setf.empty() && !capabilities.setb.empty());
  if (hasColorCodes && has_colors() && start_color() == OK) {
    colorMode_ = terminal::ChooseColorMode(true, COLORS, COLOR_PAIRS);
  } else {
    colorMode_ = terminal::ColorMode::kMonochrome;
  }
  looks_.colors = terminal::AttributeLooks(
      colorMode_, terminal::VideoAttributes{!capabilities.bold.empty(), !capabilities.rev.empty(), capabilities.ncv});
}

void TerminalConsole::StartGlyphs(const terminal::Capabilities& capabilities, bool gnuScreen) {
  terminal::GlyphSource source;
  source.utf8 = LocaleIsUtf8();
  source.localeBytes = LocaleBytes;
  // Taken from the description itself, not from ncurses' own table (acs_map): ncursesw's holds
  // the plain letters in any locale, which a terminal whose set lacks a letter (xterm: the
  // arrows, the block) shows as they are.
  source.lineDrawingSet = terminal::ParseAcsc(capabilities.acsc);
  if (gnuScreen) source.lineDrawingSet = terminal::DecSpecialGraphicsOnly(source.lineDrawingSet);
  source.canSwitchSet = !capabilities.smacs.empty() && !capabilities.rmacs.empty();
  looks_.glyphs = terminal::GlyphLooks(source);
}

void TerminalConsole::StartOutput(const terminal::Capabilities& capabilities) {
  canHideCursor_ = !capabilities.civis.empty();
  painter_.emplace(capabilities);
  // Everything drawn comes from the painter, whose first picture clears the screen itself:
  // ncurses' own first refresh would only clear it once more before (and cost as much as that
  // picture to work out). ncurses takes its blank picture for what the terminal shows.
  clearok(curscr, FALSE);
  clearok(stdscr, FALSE);
  fullRedraw_ = true;
}

void TerminalConsole::StopOutput() {
  if (screen_ == nullptr || !painter_ || painter_->Rows() == 0) return;
  set_term(screen_);
  Send(painter_->Release());
  // ncurses ends by moving from where it believes the cursor is to the bottom row; tell it.
  mvcur(-1, -1, LINES - 1, 0);
}

void TerminalConsole::StartMouse(terminal::MouseChoice choice, const char* term, bool inGnuScreen) {
  if (terminal::MouseReportsWanted(choice, term, inGnuScreen, !terminal::TerminfoString("kmous").empty(),
                                   !terminal::TerminfoString("XM").empty())) {
    mouseModes_ = terminal::kXtermMouseModes;
  }
  MouseOn();
}

void TerminalConsole::MouseOn() {
  if (mouseModes_.on.empty()) return;
  beforePicture_ += mouseModes_.on;  // each call is followed by a picture of the whole screen
  mouseOn_ = true;
}

void TerminalConsole::StopMouse() {
  // The shell and what runs after it get their mouse back, the terminal's selection with it.
  if (!mouseOn_) return;
  beforePicture_.clear();
  Send(mouseModes_.off);
  mouseOn_ = false;
}

TerminalConsole::~TerminalConsole() { Close(); }

void TerminalConsole::Close() {
  // The steps off in the reverse order of their start; each does nothing where it did not start.
  StopMouse();
  StopOutput();
  StopTerminalModes();
  StopSignals();
}

void TerminalConsole::Suspend() {
  // The terminal stops its whole foreground group at once. A parent in our group (make, a script)
  // stops at once, and the shell may take the terminal back before we get here: restoring the
  // modes from the background would then stop us with SIGTTOU halfway, so it is held off.
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  StopMouse();
  StopOutput();
  endwin();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  terminal::StopUnlessContinued();
  Resume();
}

void TerminalConsole::Resume() {
  // Whatever SIGCONT ended the stop is answered by this one redraw.
  continuesSeen_ = terminal::Continues();
  // The shell may have changed the terminal's modes and size meanwhile.
  reset_prog_mode();
  keypad(stdscr, TRUE);
  // ncurses takes the terminal up again at its next refresh (the alternate screen, the keypad and
  // cursor modes); nothing else of its own is drawn.
  doupdate();
  QuietCurses();
  MouseOn();
  cursorVisibility_ = -1;
  // Whatever the terminal showed meanwhile is not known.
  fullRedraw_ = true;
  UpdateSize();
}

}  // namespace newskit::ui
