// The terminal's codes as the output step sends them: expanded from the description, with and
// without parameters, inside and beyond the size they were expanded for.

#include "ui/console/terminal_capabilities.h"

#include <gtest/gtest.h>
#include <ncurses.h>

#include <optional>
#include <string>

#include "test_terminal.h"

// Last: its capability names are macros (lines, bell, hangup, ...).
#include <term.h>

namespace newskit::ui::terminal {
namespace {

TEST(Expand, FillsInParametersAndLeavesOutPadding) {
  EXPECT_EQ(Printable(Expand("\x1b[%i%p1%d;%p2%dH", 3, 10)), Printable("\x1b[4;11H"));
  EXPECT_EQ(Printable(Expand("\x1b[H\x1b[J$<50>")), Printable("\x1b[H\x1b[J"));
  EXPECT_EQ(Expand(""), "");
}

// Every capability with parameters of the descriptions people use, filled in by the plain
// formatter where it takes the capability, against tiparm.
TEST(ExpandPlain, GivesTiparmsBytesForTheDescriptionsCapabilities) {
  const char* const terms[] = {"xterm",       "xterm-256color", "xterm-direct", "screen",  "screen-256color",
                               "tmux-256color", "linux",        "vt100",        "vt220",   "rxvt-unicode",
                               "ansi",        "putty",          "konsole",      "st-256color", "cons25"};
  const int values[] = {0, 1, 7, 8, 9, 15, 16, 24, 79, 99, 100, 255, 256, 1000};
  int taken = 0;
  int terminals = 0;
  for (const char* term : terms) {
    const std::optional<Capabilities> caps = CapabilitiesOf(term);
    if (!caps) continue;
    ++terminals;
    for (const std::string* capability : {&caps->cup, &caps->hpa, &caps->vpa, &caps->cuf, &caps->ech, &caps->indn,
                                          &caps->rin, &caps->csr, &caps->setaf, &caps->setab, &caps->setf, &caps->setb}) {
      if (capability->find('%') == std::string::npos) continue;
      for (const int p1 : values) {
        for (const int p2 : values) {
          const std::optional<std::string> plain = ExpandPlain(*capability, p1, p2);
          if (!plain) continue;
          ++taken;
          const char* byTiparm = tiparm(capability->c_str(), p1, p2);
          ASSERT_NE(byTiparm, nullptr);
          ASSERT_EQ(Printable(*plain), Printable(byTiparm))
              << term << ": " << Printable(*capability) << " with " << p1 << ", " << p2;
        }
      }
    }
  }
  if (terminals == 0) GTEST_SKIP() << "no terminfo entry for any of the terminals";
  EXPECT_GT(taken, 0);
}

TEST(ExpandPlain, TakesTheCommonFormsAndLeavesTheRestToTiparm) {
  EXPECT_EQ(ExpandPlain("\x1b[%i%p1%d;%p2%dH", 3, 10), "\x1b[4;11H");
  EXPECT_EQ(ExpandPlain("\x1b[%p1%dX", 12, 0), "\x1b[12X");
  EXPECT_EQ(ExpandPlain("\x1b[%p2%d;%p1%dr", 1, 2), "\x1b[2;1r");
  EXPECT_EQ(ExpandPlain("100%%%p1%d", 5, 0), "100%5");
  EXPECT_EQ(ExpandPlain("\x1b[%p1%d$<5>", 7, 0), "\x1b[7$<5>") << "padding is Expand's to leave out";
  // Conditions, arithmetic, characters, a third parameter, no parameter pushed at all: tiparm's.
  EXPECT_FALSE(ExpandPlain("\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", 3, 0).has_value());
  EXPECT_FALSE(ExpandPlain("\x1b=%p1%' '%+%c%p2%' '%+%c", 3, 4).has_value());
  EXPECT_FALSE(ExpandPlain("\x1b[%p3%dm", 1, 2).has_value());
  EXPECT_FALSE(ExpandPlain("\x1b[%i%d;%dH", 1, 2).has_value());
  EXPECT_FALSE(ExpandPlain("\x1b[%d", 1, 2).has_value());
  EXPECT_FALSE(ExpandPlain("\x1b[%", 1, 2).has_value());
}

TEST(CapabilitiesOf, ReadsANamedDescriptionAndNothingForAnUnknownOne) {
  const std::optional<Capabilities> vt100 = CapabilitiesOf("vt100");
  if (!vt100) GTEST_SKIP() << "no terminfo entry for vt100";
  EXPECT_EQ(Printable(vt100->csr), Printable("\x1b[%i%p1%d;%p2%dr"));
  EXPECT_TRUE(vt100->am);
  EXPECT_FALSE(vt100->bce);
  EXPECT_EQ(vt100->colors, 0);
  EXPECT_FALSE(CapabilitiesOf("no-such-terminal-type").has_value());
}

TEST(TerminalCodes, AreTheDescriptionsCodesForEverySize) {
  const std::optional<Capabilities> caps = CapabilitiesOf("xterm-256color");
  if (!caps) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  TerminalCodes codes(*caps);
  EXPECT_EQ(Printable(codes.sgr0), Printable("\x1b(B\x1b[m"));
  EXPECT_TRUE(codes.sgr0EndsLineDrawing);
  EXPECT_EQ(Printable(codes.foreground[9]), Printable("\x1b[91m"));
  EXPECT_EQ(Printable(codes.background[4]), Printable("\x1b[44m"));
  codes.Size(25, 80);
  EXPECT_EQ(Printable(codes.Cup(3, 10)), Printable("\x1b[4;11H"));
  EXPECT_EQ(Printable(codes.Cup(30, 100)), Printable("\x1b[31;101H")) << "beyond the size";
  EXPECT_EQ(Printable(codes.Csr(3, 19)), Printable("\x1b[4;20r"));
  EXPECT_EQ(Printable(codes.Ech(9)), Printable("\x1b[9X"));
  EXPECT_EQ(Printable(std::string(codes.Cuf1Times(3))), Printable("\x1b[C\x1b[C\x1b[C"));
  EXPECT_EQ(Printable(std::string(codes.Cuu1Times(2))), Printable("\x1b[A\x1b[A"));
  // A new size: the codes expanded before are not those of the old one.
  codes.Size(40, 120);
  EXPECT_EQ(Printable(codes.Cup(30, 100)), Printable("\x1b[31;101H"));
  EXPECT_EQ(Printable(codes.Csr(3, 39)), Printable("\x1b[4;40r"));
  EXPECT_EQ(codes.Cuf1Times(100).size(), codes.cuf1.size() * 100) << "the steps run across the new width";
}

TEST(TerminalCodes, ThePcOrderedColoursOfADescriptionWithoutAnsiColoursAreTheAnsiOnes) {
  // setf and setb number blue 1 and red 4: ANSI colour 1 (red) is sent as setf 4.
  Capabilities caps;
  caps.setf = "\x1b[3%p1%dm";
  caps.setb = "\x1b[4%p1%dm";
  const TerminalCodes codes(caps);
  EXPECT_EQ(Printable(codes.foreground[1]), Printable("\x1b[34m"));
  EXPECT_EQ(Printable(codes.background[4]), Printable("\x1b[41m"));
  EXPECT_EQ(Printable(codes.foreground[2]), Printable("\x1b[32m"));
}

}  // namespace
}  // namespace newskit::ui::terminal
