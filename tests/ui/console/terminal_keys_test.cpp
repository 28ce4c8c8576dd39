// The key decoding of the terminal console, on real terminal descriptions: an ncurses screen reads
// from a pipe what each terminal sends for each key, through the console's own key set-up.

#include "ui/console/terminal_keys.h"

#include <ncurses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/console/keys.h"

namespace newskit::ui::terminal {

std::string Printable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

void PrintTo(const TerminalInput& input, std::ostream* out) {
  static const char* const kKinds[] = {"key", "ignore", "interrupt", "suspend"};
  *out << kKinds[static_cast<int>(input.kind)] << " \"" << Printable(input.key.KeyString()) << "\"";
}

namespace {

struct KeyCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

struct TerminalCase {
  const char* term;
  std::vector<KeyCase> keys;  // what this terminal sends in keypad-transmit mode
};

void PrintTo(const TerminalCase& terminal, std::ostream* out) { *out << terminal.term; }

// Keys every terminal sends alike.
std::vector<KeyCase> CommonKeys() {
  return {
      {"Enter", "\r", keys::kEnter},
      {"Enter as line feed", "\n", keys::kEnter},
      {"Esc", "\033", keys::kEsc},
      {"Space", " ", keys::kSpace},
      {"Backspace", "\x7f", keys::kBackspace},
      {"Ctrl+H", "\b", keys::kBackspace},
      {"Ctrl+D", "\x04", std::string(1, keys::kCtrlDCode)},
      {"Ctrl+T", "\x14", std::string(1, keys::kCtrlTCode)},
      {"Tab", "\t", "\t"},
      {"letter", "M", "M"},
      {"e acute typed as UTF-8", "\xC3\xA9", std::string(1, '\x82')},
      {"box character typed as UTF-8", "\xE2\x95\x90", std::string(1, '\xCD')},
      {"euro sign, which CP437 lacks", "\xE2\x82\xAC", keys::kUnknown},
      {"house sign, whose code is the DEL byte", "\xE2\x8C\x82", keys::kUnknown},
      {"Ctrl+Space", std::string(1, '\0'), keys::kUnknown},
  };
}

std::vector<TerminalCase> Terminals() {
  return {
      {"xterm",
       {
           {"Home", "\033OH", keys::kHome},          {"Up", "\033OA", keys::kUp},
           {"PgUp", "\033[5~", keys::kPgUp},         {"Left", "\033OD", keys::kLeft},
           {"Right", "\033OC", keys::kRight},        {"End", "\033OF", keys::kEnd},
           {"Down", "\033OB", keys::kDown},          {"PgDn", "\033[6~", keys::kPgDn},
           {"Ins", "\033[2~", keys::kIns},           {"Del", "\033[3~", keys::kDel},
           {"Ctrl+Left", "\033[1;5D", keys::kCtrlLeft},
           {"Ctrl+Right", "\033[1;5C", keys::kCtrlRight},
           // Before keypad-transmit mode takes effect xterm sends the normal-mode forms.
           {"Up, normal mode", "\033[A", keys::kUp}, {"Home, normal mode", "\033[H", keys::kHome},
           {"End, normal mode", "\033[F", keys::kEnd},
           {"keypad Enter", "\033OM", keys::kEnter},
           {"F1", "\033OP", keys::kUnknown},         {"Shift+Up", "\033[1;2A", keys::kUnknown},
       }},
      {"xterm-256color",
       {
           {"Home", "\033OH", keys::kHome},          {"End", "\033OF", keys::kEnd},
           {"Up", "\033OA", keys::kUp},              {"Down", "\033OB", keys::kDown},
           {"Ctrl+Left", "\033[1;5D", keys::kCtrlLeft},
           {"Ctrl+Right", "\033[1;5C", keys::kCtrlRight},
       }},
      {"tmux-256color",
       {
           {"Home", "\033[1~", keys::kHome},         {"Up", "\033OA", keys::kUp},
           {"PgUp", "\033[5~", keys::kPgUp},         {"Left", "\033OD", keys::kLeft},
           {"Right", "\033OC", keys::kRight},        {"End", "\033[4~", keys::kEnd},
           {"Down", "\033OB", keys::kDown},          {"PgDn", "\033[6~", keys::kPgDn},
           {"Ins", "\033[2~", keys::kIns},           {"Del", "\033[3~", keys::kDel},
           {"Ctrl+Left", "\033[1;5D", keys::kCtrlLeft},
           {"Ctrl+Right", "\033[1;5C", keys::kCtrlRight},
           {"F1", "\033OP", keys::kUnknown},         {"Shift+Up", "\033[1;2A", keys::kUnknown},
       }},
      {"screen",
       {
           {"Home", "\033[1~", keys::kHome},         {"End", "\033[4~", keys::kEnd},
           {"Up", "\033OA", keys::kUp},              {"Left", "\033OD", keys::kLeft},
           // screen passes on what the terminal around it sends for Ctrl+arrows.
           {"Ctrl+Left", "\033[1;5D", keys::kCtrlLeft},
           {"Ctrl+Right", "\033[1;5C", keys::kCtrlRight},
       }},
      {"rxvt-unicode",
       {
           {"Home", "\033[7~", keys::kHome},         {"Up", "\033[A", keys::kUp},
           {"PgUp", "\033[5~", keys::kPgUp},         {"Left", "\033[D", keys::kLeft},
           {"Right", "\033[C", keys::kRight},        {"End", "\033[8~", keys::kEnd},
           {"Down", "\033[B", keys::kDown},          {"PgDn", "\033[6~", keys::kPgDn},
           {"Ins", "\033[2~", keys::kIns},           {"Del", "\033[3~", keys::kDel},
           {"Ctrl+Left", "\033Od", keys::kCtrlLeft}, {"Ctrl+Right", "\033Oc", keys::kCtrlRight},
           {"F1", "\033[11~", keys::kUnknown},
       }},
      {"rxvt",
       {
           {"Home", "\033[7~", keys::kHome},         {"End", "\033[8~", keys::kEnd},
           {"Up", "\033[A", keys::kUp},
           {"Ctrl+Left", "\033Od", keys::kCtrlLeft}, {"Ctrl+Right", "\033Oc", keys::kCtrlRight},
       }},
      {"linux",
       {
           {"Home", "\033[1~", keys::kHome},         {"Up", "\033[A", keys::kUp},
           {"PgUp", "\033[5~", keys::kPgUp},         {"Left", "\033[D", keys::kLeft},
           {"Right", "\033[C", keys::kRight},        {"End", "\033[4~", keys::kEnd},
           {"Down", "\033[B", keys::kDown},          {"PgDn", "\033[6~", keys::kPgDn},
           {"Ins", "\033[2~", keys::kIns},           {"Del", "\033[3~", keys::kDel},
           // The Linux console's default keymap sends plain Left and Right for the Ctrl forms;
           // a keymap with the xterm forms reaches us as those.
           {"Ctrl+Left (default keymap)", "\033[D", keys::kLeft},
           {"Ctrl+Left (xterm keymap)", "\033[1;5D", keys::kCtrlLeft},
           {"Ctrl+Right (xterm keymap)", "\033[1;5C", keys::kCtrlRight},
           {"F1", "\033[[A", keys::kUnknown},
       }},
  };
}

// An ncurses screen of a given terminal type that reads its keys from a pipe.
class PipeScreen {
 public:
  explicit PipeScreen(const char* term) {
    if (pipe(fds_) != 0) return;
    input_ = fdopen(fds_[0], "r");
    output_ = std::fopen("/dev/null", "w");
    screen_ = newterm(term, output_, input_);
    if (screen_ == nullptr) return;
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    SetUpTerminalKeys();
  }
  ~PipeScreen() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (input_ != nullptr) std::fclose(input_);
    if (output_ != nullptr) std::fclose(output_);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  bool Ok() const { return screen_ != nullptr; }

  // Feeds the bytes of one key and returns every input decoded from them.
  std::vector<TerminalInput> Type(const std::string& bytes) {
    std::vector<TerminalInput> inputs;
    if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return inputs;
    while (auto input = ReadTerminalInput()) inputs.push_back(*input);
    return inputs;
  }

 private:
  int fds_[2] = {-1, -1};
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  SCREEN* screen_ = nullptr;
};

class TerminalKeysTest : public ::testing::TestWithParam<TerminalCase> {
 protected:
  static void SetUpTestSuite() {
    // Typed text arrives as UTF-8, as in the locales the program runs in.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "the C.UTF-8 locale is missing";
  }
};

TEST_P(TerminalKeysTest, EveryKeyDecodesToItsDosKeyString) {
  const TerminalCase& terminal = GetParam();
  PipeScreen screen(terminal.term);
  ASSERT_TRUE(screen.Ok()) << "no terminfo entry for " << terminal.term
                           << "; scripts/install-deps installs ncurses-base and ncurses-term";
  std::vector<KeyCase> cases = CommonKeys();
  cases.insert(cases.end(), terminal.keys.begin(), terminal.keys.end());
  for (const KeyCase& key : cases) {
    const std::vector<TerminalInput> inputs = screen.Type(key.bytes);
    const std::vector<TerminalInput> expected = {{InputKind::kKey, key.expected}};
    EXPECT_EQ(inputs, expected) << terminal.term << ", " << key.name << " (" << Printable(key.bytes)
                                << ") should give " << Printable(key.expected);
  }
}

TEST_P(TerminalKeysTest, CtrlCAndCtrlZAsBytesInterruptAndSuspend) {
  PipeScreen screen(GetParam().term);
  ASSERT_TRUE(screen.Ok()) << "no terminfo entry for " << GetParam().term;
  EXPECT_EQ(screen.Type("\x03"), (std::vector<TerminalInput>{{InputKind::kInterrupt, ""}}));
  EXPECT_EQ(screen.Type("\x1a"), (std::vector<TerminalInput>{{InputKind::kSuspend, ""}}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest, ::testing::ValuesIn(Terminals()),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                           std::string name = info.param.term;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(TerminalInputTest, ResizeAndMouseAreNoKeys) {
  for (int code : {KEY_RESIZE, KEY_MOUSE}) {
    EXPECT_EQ(DecodeTerminalInput(true, static_cast<std::uint32_t>(code)).kind, InputKind::kIgnore);
  }
}

}  // namespace
}  // namespace newskit::ui::terminal
