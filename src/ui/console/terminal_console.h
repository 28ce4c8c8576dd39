#pragma once
// The Console on a real terminal: the screen centred in the terminal where its layout places it
// (terminal_layout.h), keys as DOS key strings and the mouse's presses and wheel on the screen's
// cells, the terminal's resize as an input, the bell for tones, the wall clock, and the signals
// that end, suspend or resize the program. It starts in steps and ends
// them in the reverse order (terminal_console_start.cpp), and is at work in terminal_console.cpp.
// ncurses (without its wide characters, which it never draws) sets the terminal up, gives it back and holds its key sequences; the keys are read by
// terminal_keys.h and the screen is sent by the console's own output step (terminal_painter.h),
// both from the terminal's terminfo description.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/console/console.h"
#include "ui/console/screen_buffer.h"
#include "ui/console/terminal_colors.h"
#include "ui/console/terminal_keys.h"
#include "ui/console/terminal_layout.h"
#include "ui/console/terminal_mouse.h"
#include "ui/console/terminal_painter.h"

struct screen;  // ncurses' SCREEN; only terminal_console.cpp sees the library itself

namespace newskit::ui {

namespace terminal {

// Seconds since midnight brought down to a whole number of timer ticks, below 86400.
double ToTicks(double secondsSinceMidnight);

}  // namespace terminal

class TerminalConsole : public Console {
 public:
  struct Options {
    // Have the terminal report the mouse while the program runs (MouseReportsWanted). Off: the
    // terminal's mouse is left alone, and nothing of the mouse is ever sent.
    terminal::MouseChoice mouse = terminal::MouseChoice::kChosen;
  };

  // Takes over the terminal. Fails, with the reason in `error`, when standard input or output is
  // not a terminal, the terminal type is unknown, or a terminal console is already open.
  static std::unique_ptr<TerminalConsole> Open(std::string& error);
  static std::unique_ptr<TerminalConsole> Open(std::string& error, const Options& options);

  ~TerminalConsole() override;

  // Gives the terminal back as it was (may be called more than once; the destructor calls it).
  void Close();

  Input WaitInput() override;
  std::optional<Input> WaitInputOrReady(int descriptor) override;
  std::optional<Input> WaitInputFor(double seconds) override;
  void DropMouseComeIn() override;
  void Tone(int frequencyHz, int ticks) override;
  double Clock() override;
  void Sleep(double seconds) override;
  void Present() override;
  ScreenSize TerminalSize() const override;
  int SignalDescriptor() const override;
  void TakeSignals() override;

 private:
  TerminalConsole() = default;

  // The start in steps: the signals, the terminal's modes, the colours, the glyphs, the output
  // and the mouse. Close switches them off again in the reverse order, each only where it
  // started, at every end: a start that fails half way, Close, the destructor. The colours and
  // the glyphs are tables and leave nothing to switch off; the attributes and the line-drawing
  // set they used go with the output's.
  bool Start(std::string& error, const Options& options);
  bool StartSignals(std::string& error);
  void StopSignals();
  bool StartTerminalModes(const char* term, std::string& error);
  void StopTerminalModes();
  void StartColours(const terminal::Capabilities& capabilities);
  void StartGlyphs(const terminal::Capabilities& capabilities, bool gnuScreen);
  void StartOutput(const terminal::Capabilities& capabilities);
  // The terminal plain (scroll region, attributes, line-drawing set) and ncurses told where the
  // cursor is, before ncurses ends or pauses.
  void StopOutput();
  void StartMouse(terminal::MouseChoice choice, const char* term, bool inGnuScreen);
  // The mouse reports on (again: after a suspend, or for Ctrl+L), where the program asked for them.
  void MouseOn();
  void StopMouse();
  void HandleSignals();
  void Suspend();
  void Resume();
  void UpdateSize();
  // Reads one input, if any is waiting, and acts on it: a key or a mouse event for the program
  // comes back in `input` (first those a sleep kept); Ctrl+C ends the program, Ctrl+Z suspends
  // it, Ctrl+L has the whole screen painted anew, and while the terminal is too small a key is dropped with the bell and the mouse in silence. Returns whether there was
  // input. The terminal is read only where the last wait said that bytes have come: a caller that
  // is told nothing waits on the terminal next.
  bool TakeInput(std::optional<Input>& input);
  // The same, past the inputs kept from a sleep: only the terminal's, read where `look` says so
  // or the last wait said that bytes have come.
  bool TakeFromTerminal(std::optional<Input>& input, bool look = false);
  void WatchForHangUp(short revents);
  // The descriptors every wait watches, for epoll(7).
  void OpenWaitSet();
  // Waits for the keyboard, a signal or `descriptor` (-1: none), for at most `timeoutMs` (-1: no
  // limit), and returns the keyboard's poll(2) events; `descriptorReady` says whether the
  // descriptor was ready.
  short WaitForKeyboardOrSignal(int descriptor, bool& descriptorReady, int timeoutMs = -1);
  // The wait of WaitInputOrReady and WaitInputFor: until input, the descriptor or the deadline.
  std::optional<Input> WaitInputUntil(int descriptor,
                                      std::optional<std::chrono::steady_clock::time_point> deadline);
  // The one line asking for a larger terminal, where the screen does not fit.
  void BuildTooSmall();
  // Where the screen, at its present size, stands on the terminal.
  terminal::Layout Layout() const;
  // Sends our own output at once, whole.
  static void Send(std::string_view bytes);
  // Keeps ncurses from drawing anything of its own: reading keys through stdscr refreshes it only
  // while it has changes or a moved cursor.
  static void QuietCurses();

  struct screen* screen_ = nullptr;
  // Empty when the mouse is left alone.
  terminal::MouseModes mouseModes_;
  bool mouseOn_ = false;  // the reports switched on, not yet off
  // Codes that go out with the next picture, in the same write: each write to a terminal wakes
  // its reader, and the mouse's modes are switched on just before a picture of the whole screen.
  std::string beforePicture_;
  terminal::ColorMode colorMode_ = terminal::ColorMode::kMonochrome;
  // Each CP437 code as the terminal draws it (its bytes and character set), and each attribute's
  // colours and video attributes.
  terminal::CellLooks looks_;
  std::optional<terminal::Painter> painter_;
  terminal::Picture picture_;        // the screen as the terminal is to show it
  terminal::Layout laidOut_;         // the layout the picture was laid by
  std::vector<terminal::TermCell> tooSmall_;
  const terminal::Changes everyCell_{};  // what the painter is told where nothing is known
  bool fullRedraw_ = true;
  bool resized_ = false;  // the terminal took another size, not yet told as an input
  // The cursor as last presented: where it stood and its shape.
  struct PresentedCursor {
    int row = 0;
    int col = 0;
    CursorShape shape;
    bool operator==(const PresentedCursor& other) const {
      return row == other.row && col == other.col && shape.visible == other.shape.visible &&
             shape.firstLine == other.shape.firstLine && shape.lastLine == other.shape.lastLine;
    }
  };
  PresentedCursor presentedCursor_;
  int cursorVisibility_ = -1;  // as last given to curs_set; -1 unknown
  bool canHideCursor_ = true;  // the description has civis; else the cursor is parked
  int idleWakeups_ = 0;
  terminal::TerminalInputReader keyboard_{0};  // standard input
  bool keyboardHasBytes_ = false;              // as the last wait said
  int waitSet_ = -1;                           // epoll(7): the keyboard and the signal pipe
  int continuesSeen_ = 0;  // SIGCONTs already answered by a redraw
  // Inputs read during a sleep, for the waits after it, oldest first; the terminal holds any more.
  static constexpr std::size_t kMostTypedAhead = 256;
  std::deque<Input> typedAhead_;
  bool bellRung_ = false;
  std::chrono::steady_clock::time_point lastBell_{};
};

}  // namespace newskit::ui
