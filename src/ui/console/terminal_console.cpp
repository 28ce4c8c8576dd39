// The terminal console at work: its waits on the keyboard, the signals and a caller's
// descriptor, the input it reads, the screen presented, the bell and the clock.
#include "ui/console/terminal_console.h"

#include <ncurses.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/program_end.h"
#include "ui/console/terminal_keys.h"
#include "ui/console/terminal_mouse.h"
#include "ui/console/terminal_signals.h"


namespace newskit::ui {

namespace terminal {

double ToTicks(double secondsSinceMidnight) {
  const double ticks = std::floor(secondsSinceMidnight * kTicksPerSecond);
  const double lastTick = std::ceil(kSecondsPerDay * kTicksPerSecond) - 1;
  return std::clamp(ticks, 0.0, lastTick) / kTicksPerSecond;
}

}  // namespace terminal

namespace {

timespec ToTimespec(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

}  // namespace

void TerminalConsole::OpenWaitSet() {
  // The keyboard and the signals stay registered for the run, so a wait does not hand the kernel
  // both descriptors again as poll(2) would; without it, poll(2) does the waits.
  waitSet_ = epoll_create1(EPOLL_CLOEXEC);
  if (waitSet_ < 0) return;
  for (const int fd : {terminal::SignalDescriptor(), STDIN_FILENO}) {
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = fd;
    if (epoll_ctl(waitSet_, EPOLL_CTL_ADD, fd, &watch) != 0) {
      close(waitSet_);
      waitSet_ = -1;
      return;
    }
  }
}

short TerminalConsole::WaitForKeyboardOrSignal(int descriptor, bool& descriptorReady, int timeoutMs) {
  descriptorReady = false;
  if (descriptor < 0 && waitSet_ >= 0) {
    epoll_event events[2];
    const int count = epoll_wait(waitSet_, events, 2, timeoutMs);
    short keyboard = 0;
    for (int i = 0; i < count; ++i) {
      // epoll's event bits are poll's for input, error and hang-up.
      if (events[i].data.fd == STDIN_FILENO) keyboard = static_cast<short>(events[i].events);
    }
    return keyboard;  // EINTR: nothing; the signal pipe tells what happened
  }
  // A descriptor of -1 is one poll(2) passes over: only the keyboard and the signals.
  pollfd fds[3] = {{terminal::SignalDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {descriptor, POLLIN, 0}};
  if (poll(fds, 3, timeoutMs) < 0) return 0;
  descriptorReady = descriptor >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return fds[1].revents;
}

void TerminalConsole::UpdateSize() {
  // A SIGWINCH that leaves the size as it was (a tmux or screen client attaching again, a window
  // manager's nudge) changes nothing the terminal shows: painting it all again would only flicker.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    fullRedraw_ = true;  // the size cannot be known: the screen is painted afresh to be sure
    return;
  }
  if (size.ws_row != LINES || size.ws_col != COLS) {
    resize_term(size.ws_row, size.ws_col);
    QuietCurses();
    fullRedraw_ = true;
    resized_ = true;
  }
}

void TerminalConsole::HandleSignals() {
  const terminal::CaughtSignals caught = terminal::TakeCaughtSignals();
  if (caught.hungUp) throw ProgramEnd{128 + SIGHUP, "", true};
  if (caught.terminate) throw ProgramEnd{128 + SIGTERM, "", true};
  if (caught.quit) throw ProgramEnd{128 + SIGQUIT, "", true};
  if (caught.interrupt) throw ProgramEnd{128 + SIGINT, "", true};
  if (caught.stop) {
    Suspend();
  } else if (terminal::Continues() != continuesSeen_) {
    Resume();  // continued without our own stop (kill -CONT, or a SIGSTOP from outside)
  }
  if (caught.resize) UpdateSize();
}

void TerminalConsole::QuietCurses() {
  // Takes stdscr's changes and cursor move into ncurses' next picture without sending anything;
  // that picture is never sent, as doupdate runs only on a return from the shell, after which
  // everything is drawn again anyway.
  wnoutrefresh(stdscr);
}

void TerminalConsole::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 1000);
    } else {
      return;  // the terminal is gone; the next wait finds out
    }
  }
}

ScreenSize TerminalConsole::TerminalSize() const {
  return screen_ == nullptr ? Console::TerminalSize() : ScreenSize{LINES, COLS};
}

terminal::Layout TerminalConsole::Layout() const {
  return terminal::LayoutFor(ScreenSize{LINES, COLS}, Screen().Size());
}

void TerminalConsole::BuildTooSmall() {
  const terminal::TermCell ground = looks_.Look(Cell{' ', MakeAttribute(7, 0)});
  tooSmall_.assign(static_cast<std::size_t>(LINES) * static_cast<std::size_t>(COLS), ground);
  const std::string message = terminal::TooSmallMessage(LINES, COLS);
  for (std::size_t i = 0; i < message.size() && static_cast<int>(i) < COLS && LINES > 0; ++i) {
    tooSmall_[i] = looks_.Look(Cell{static_cast<std::uint8_t>(message[i]), MakeAttribute(7, 0)});
  }
}

void TerminalConsole::Present() {
  if (screen_ == nullptr || !painter_) return;
  ScreenBuffer& buffer = Screen();
  const PresentedCursor cursor{buffer.CursorRow(), buffer.CursorCol(), buffer.Cursor()};
  if (!fullRedraw_ && !buffer.Changes().Any() && cursor == presentedCursor_) {
    Send(std::exchange(beforePicture_, std::string()));
    return;
  }
  const ScreenChanges changes = buffer.TakeChanges();
  const terminal::Layout layout = Layout();
  const bool reset = fullRedraw_ || painter_->Rows() != LINES || painter_->Cols() != COLS;
  if (reset) painter_->Reset(LINES, COLS);
  // A screen of another size (a reading window on the whole terminal, or back) stands elsewhere.
  if (reset || layout != laidOut_) {
    picture_.Lay(LINES, COLS, layout);
    laidOut_ = layout;
  }
  const terminal::Changes* cellChanges = &everyCell_;
  if (layout.tooSmall) {
    BuildTooSmall();
  } else {
    cellChanges = &picture_.Follow(buffer, changes, looks_);
  }
  const std::span<const terminal::TermCell> wanted =
      layout.tooSmall ? std::span<const terminal::TermCell>(tooSmall_) : picture_.Cells();

  const CursorShape& shape = cursor.shape;
  const int row = cursor.row;
  int visibility = 0;
  if (shape.visible && !layout.tooSmall && row <= layout.rows) {
    // Thin and underline cursors become the terminal's normal cursor, the block its very visible one.
    visibility = shape.lastLine - shape.firstLine + 1 >= 4 ? 2 : 1;
  }
  // A cursor about to go is hidden before the drawing, one about to show after it.
  if (visibility == 0 && cursorVisibility_ != 0) {
    Send(std::exchange(beforePicture_, std::string()));  // ncurses writes at once: the order kept
    curs_set(0);
    cursorVisibility_ = 0;
  }
  int cursorRow = visibility == 0 ? -1 : layout.top + row - 1;
  int cursorCol = layout.left + cursor.col - 1;
  if (visibility == 0 && !canHideCursor_ && COLS > 0) {
    // Left where the last write ended, the cursor would sit on a menu bar or a divider.
    const std::size_t place = terminal::HidingPlace(wanted);
    cursorRow = static_cast<int>(place / static_cast<std::size_t>(COLS));
    cursorCol = static_cast<int>(place % static_cast<std::size_t>(COLS));
  }
  beforePicture_ += painter_->Update(wanted, *cellChanges, cursorRow, cursorCol);
  Send(std::exchange(beforePicture_, std::string()));
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  fullRedraw_ = false;
  presentedCursor_ = cursor;
}

bool TerminalConsole::TakeInput(std::optional<Input>& taken) {
  if (!typedAhead_.empty()) {
    taken = typedAhead_.front();
    typedAhead_.pop_front();
    return true;
  }
  return TakeFromTerminal(taken);
}

bool TerminalConsole::TakeFromTerminal(std::optional<Input>& taken, bool look) {
  taken.reset();
  using Source = terminal::TerminalInputReader::Source;
  const Source source = look ? Source::kLook : keyboardHasBytes_ ? Source::kReadable : Source::kBuffered;
  const auto input = keyboard_.Next(source);
  keyboardHasBytes_ = false;
  if (!input) return false;
  idleWakeups_ = 0;
  switch (input->kind) {
    case terminal::InputKind::kKey:
    case terminal::InputKind::kMouse: {
      // A resize that came before the input may not have been taken yet: its signal is pending by
      // the time the input is read, so the size is brought up to date before it is judged.
      if (Layout().tooSmall) HandleSignals();
      const terminal::Layout layout = Layout();
      // While the screen cannot be shown input would act unseen, now or held back for later. A
      // key says so with the bell; the mouse (a wheel gives many reports) is dropped in silence,
      // and so is a report that comes when the program has not asked for one.
      if (input->kind == terminal::InputKind::kKey) {
        if (layout.tooSmall) {
          beep();
        } else {
          taken = input->key;
        }
      } else if (!layout.tooSmall && !mouseModes_.on.empty()) {
        taken = terminal::OnScreen(input->mouse, layout);
      }
      break;
    }
    case terminal::InputKind::kInterrupt: throw ProgramEnd{128 + SIGINT, "", true};
    case terminal::InputKind::kSuspend:
      terminal::AskForStop();
      Suspend();
      break;
    case terminal::InputKind::kRepaint:
      // What another program wrote over the screen is not known, nor what it did to the modes.
      MouseOn();
      fullRedraw_ = true;
      break;
    case terminal::InputKind::kIgnore: break;
  }
  return true;
}

void TerminalConsole::WatchForHangUp(short revents) {
  if (revents == 0) return;
  // A terminal that is gone reports hang-up or keeps reporting input that never comes; either
  // ends the program as SIGHUP does instead of spinning.
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || ++idleWakeups_ > 100) {
    throw ProgramEnd{128 + SIGHUP, "", true};
  }
}

int TerminalConsole::SignalDescriptor() const { return terminal::SignalDescriptor(); }

void TerminalConsole::TakeSignals() { HandleSignals(); }

Input TerminalConsole::WaitInput() {
  return *WaitInputOrReady(-1);
}

std::optional<Input> TerminalConsole::WaitInputOrReady(int descriptor) {
  return WaitInputUntil(descriptor, std::nullopt);
}

std::optional<Input> TerminalConsole::WaitInputFor(double seconds) {
  using Clock = std::chrono::steady_clock;
  if (!(seconds > 0)) seconds = 0;
  seconds = std::min(seconds, kSecondsPerDay);
  return WaitInputUntil(-1, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds)));
}

void TerminalConsole::DropMouseComeIn() {
  std::erase_if(typedAhead_, [](const Input& input) { return input.IsMouse(); });
  // What the terminal has sent by now, read without waiting: the keys kept for the waits after,
  // in order, the reports dropped. A wheel that never stops is read for a bounded while only.
  constexpr int kMostInputsRead = 4096;
  std::optional<Input> input;
  for (int read = 0; read < kMostInputsRead && typedAhead_.size() < kMostTypedAhead; ++read) {
    if (!TakeFromTerminal(input, true)) break;
    if (input && !input->IsMouse()) typedAhead_.push_back(*input);
  }
  keyboardHasBytes_ = false;
}

std::optional<Input> TerminalConsole::WaitInputUntil(
    int descriptor, std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    if (terminal::SignalArrived()) HandleSignals();
    // Told before the screen is sent, so that a screen laid out by the terminal's size is sent
    // as it is laid out again. A timed wait (a notice) is no place to lay out a screen again: the
    // next wait tells it.
    if (resized_ && !deadline) {
      resized_ = false;
      return TerminalResized{TerminalSize()};
    }
    Present();
    std::optional<Input> input;
    if (TakeInput(input)) {
      if (input) return *input;
      continue;
    }
    int timeoutMs = -1;
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
      // Rounded up, so that the wait never wakes just before its deadline and spins.
      timeoutMs = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    bool ready = false;
    const short keyboard = WaitForKeyboardOrSignal(descriptor, ready, timeoutMs);
    keyboardHasBytes_ = (keyboard & POLLIN) != 0;
    WatchForHangUp(keyboard);
    if (ready) return std::nullopt;
  }
}

void TerminalConsole::Sleep(double seconds) {
  using Clock = std::chrono::steady_clock;
  if (!(seconds > 0)) seconds = 0;
  seconds = std::min(seconds, kSecondsPerDay);
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    HandleSignals();
    Present();
    // Keys typed meanwhile are read as they come, so that Ctrl+L and Ctrl+Z act at once, and
    // kept for the next wait; while the screen cannot be shown they are dropped with the bell, as
    // any wait drops them. Past a full queue the terminal keeps them.
    const bool readKeys = typedAhead_.size() < kMostTypedAhead;
    std::optional<Input> input;
    if (readKeys && TakeFromTerminal(input)) {
      if (input) typedAhead_.push_back(*input);
      continue;
    }
    const auto now = Clock::now();
    if (now >= deadline) return;
    pollfd fds[2] = {{terminal::SignalDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const timespec timeout = ToTimespec(deadline - now);
    if (ppoll(fds, readKeys ? 2 : 1, &timeout, nullptr) < 0) continue;
    if (readKeys) {
      keyboardHasBytes_ = (fds[1].revents & POLLIN) != 0;
      WatchForHangUp(fds[1].revents);
    }
  }
}

void TerminalConsole::Tone(int /*frequencyHz*/, int /*ticks*/) {
  // A terminal has only its bell. The alert's three tones come back to back, so one ring stands
  // for every tone started within a moment of it.
  constexpr auto kCoalesce = std::chrono::milliseconds(300);
  const auto now = std::chrono::steady_clock::now();
  if (bellRung_ && now - lastBell_ < kCoalesce) return;
  bellRung_ = true;
  lastBell_ = now;
  if (screen_ != nullptr) beep();
}

double TerminalConsole::Clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec) / 1e9;
  return terminal::ToTicks(seconds);
}

}  // namespace newskit::ui
