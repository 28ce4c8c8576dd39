/*
 * Checks the scrolling rules as plain calculation, with no console: Scroll takes a state and a key
 * and returns the next state with flags for refusal and repainting. The rows of the StepCase
 * tables pass through the single ScrollSteps body, which compares the result field by field and
 * then tests bounds that hold for all of them. There is a table for each mode: kCursor moves an
 * entry within a page, kTop moves the page itself, and kWrap goes round a list shown whole.
 * StartScroll and the mapping from scan codes to keys have their own tests at the end.
 */
#include "ui/scroll_model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui/console/keys.h"

namespace newskit::ui {
namespace {

using enum ScrollKey;
// Short names for the modes, used beside the key names that using enum ScrollKey brings into this
// namespace. A mode alias with the name of a key would not compile.
constexpr ScrollMode kCursor = ScrollMode::kCursor;
constexpr ScrollMode kTop = ScrollMode::kTop;
constexpr ScrollMode kWrap = ScrollMode::kWrap;

// What a step must give, written out by hand for each case.
struct Expect {
  // Entries count from 1. The tables fill this struct by position, so {1, 1, true} is a refusal
  // with the rest false or 0, and a field inserted before the last would shift their values.
  int top;
  int current;
  // Set when the key could not make its full move, which is not the same as doing nothing: PgDn
  // from top 8 of 25 entries in 10 rows stops at 16 instead of 18, so it moves and is refused too.
  bool refused = false;
  // In kCursor and kTop modes the page keys set this even when the page stays put, while Home and
  // End already at their goal are refused without it.
  bool redraw = false;
  // The change in top for a move of one line, 1 for Down and -1 for Up. In kCursor mode it stays 0
  // while the cursor still has rows to go inside the window. Jumps leave it 0 and set redraw.
  int scrolled = 0;
  // Marks a single cursor step in kCursor and kWrap modes, and can come together with scrolled:
  // Down from entry 10 on the last of 10 rows gives top 2, current 11, scrolled 1 and moved. In
  // kTop mode current just equals top, and this stays false.
  bool moved = false;
};

// GoogleTest needs test names that are unique within a suite and made of letters, digits and
// underscores. CaseName leaves out top, current and after, giving for example Cursor25In10AtTopUp,
// so rows that differ only in position need different text in where.
struct StepCase {
  std::string where;  // the list and the place in it
  ScrollMode mode;
  int count;
  int rows;  // of the window, after the start lowered them
  int top;
  int current;
  ScrollKey key;
  Expect after;
};

// With no default label, a compiler that warns about unhandled enumerators points here when a key
// is added. The fallback ? is not allowed in a GoogleTest name, so a case that reached it would be
// rejected.
std::string KeyName(ScrollKey key) {
  switch (key) {
    case kUp: return "Up";
    case kDown: return "Down";
    case kHome: return "Home";
    case kEnd: return "End";
    case kPgUp: return "PgUp";
    case kPgDn: return "PgDn";
    case kOther: return "Other";
  }
  return "?";
}

std::string CaseName(const StepCase& c) {
  const char* mode = c.mode == kCursor ? "Cursor" : c.mode == kTop ? "Top" : "Wrap";
  return std::string(mode) + std::to_string(c.count) + "In" + std::to_string(c.rows) + c.where +
         KeyName(c.key);
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// StepCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << CaseName(c); }

class ScrollSteps : public ::testing::TestWithParam<StepCase> {};

// In kCursor and kTop modes a page key moves top by the number of rows, holds it between 1 and
// MaxTop, and keeps the cursor on its window row. With 25 entries in 10 rows, PgUp from top 8 and
// entry 13 aims at -2, stops at 1 and lands on entry 6, still window row 6. From top 16 and entry
// 25 it reaches 6 and 15, a full page, so it is not refused.
TEST_P(ScrollSteps, MoveRefuseAndRedrawByTheRules) {
  const StepCase& c = GetParam();
  // The braces fill ScrollState by position. Four of the five values are passed as ints, so a
  // changed order of those members could still compile, and only the expectations below would show
  // it.
  const ScrollState before{c.mode, c.count, c.rows, c.top, c.current};
  const ScrollStep step = Scroll(before, c.key);
  EXPECT_EQ(step.state.top, c.after.top);
  EXPECT_EQ(step.state.current, c.after.current);
  EXPECT_EQ(step.refused, c.after.refused);
  EXPECT_EQ(step.redraw, c.after.redraw);
  EXPECT_EQ(step.scrolled, c.after.scrolled);
  EXPECT_EQ(step.moved, c.after.moved);
  // A step never changes the list or its window, and never leaves them.
  EXPECT_EQ(step.state.mode, c.mode);
  EXPECT_EQ(step.state.count, c.count);
  EXPECT_EQ(step.state.visibleRows, c.rows);
  // Row is the cursor's place in the window, current - top + 1: entry 13 with top 8 stands on row
  // 6.
  EXPECT_GE(step.state.Row(), 1);
  EXPECT_LE(step.state.Row(), c.rows);
  // MaxTop is the top of the last page: 25 - 10 + 1 = 16 for the long list, and 1 for a list that
  // just fills its window.
  EXPECT_LE(step.state.top, step.state.MaxTop());
}

// The pick list: 25 entries in 10 rows (longer than the window), 10 in 10 (equal), 4 in a window
// asked for 10 (shorter: lowered to 4), each at its first entry, in the middle and at its last.
INSTANTIATE_TEST_SUITE_P(
    Cursor, ScrollSteps,
    ::testing::Values(
        // Longer, at the top.
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kUp, {1, 1, true}},
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kDown, {1, 2, false, false, 0, true}},
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kHome, {1, 1, true}},
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kEnd, {16, 25, false, true}},
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kPgUp, {1, 1, true, true}},
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kPgDn, {11, 11, false, true}},
        StepCase{"AtTop", kCursor, 25, 10, 1, 1, kOther, {1, 1, true}},
        // Longer, in the middle: entry 13 on window row 6.
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kUp, {8, 12, false, false, 0, true}},
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kDown, {8, 14, false, false, 0, true}},
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kHome, {1, 1, false, true}},
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kEnd, {16, 25, false, true}},
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kPgUp, {1, 6, true, true}},
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kPgDn, {16, 21, true, true}},
        StepCase{"InTheMiddle", kCursor, 25, 10, 8, 13, kOther, {8, 13, true}},
        // Longer, at the window's edges: the page follows by one row.
        StepCase{"OnTheLastRow", kCursor, 25, 10, 1, 10, kDown, {2, 11, false, false, 1, true}},
        StepCase{"OnTheFirstRow", kCursor, 25, 10, 11, 11, kUp, {10, 10, false, false, -1, true}},
        StepCase{"OnTheFirstRow", kCursor, 25, 10, 11, 11, kPgUp, {1, 1, false, true}},
        // Longer, at the end.
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kUp, {16, 24, false, false, 0, true}},
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kDown, {16, 25, true}},
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kHome, {1, 1, false, true}},
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kEnd, {16, 25, true}},
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kPgUp, {6, 15, false, true}},
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kPgDn, {16, 25, true, true}},
        StepCase{"AtTheEnd", kCursor, 25, 10, 16, 25, kOther, {16, 25, true}},
        // Equal to the window.
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kUp, {1, 1, true}},
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kDown, {1, 2, false, false, 0, true}},
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kHome, {1, 1, true}},
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kEnd, {1, 10, false, true}},
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kPgUp, {1, 1, true, true}},
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kPgDn, {1, 1, true, true}},
        StepCase{"AtTop", kCursor, 10, 10, 1, 1, kOther, {1, 1, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kUp, {1, 4, false, false, 0, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kDown, {1, 6, false, false, 0, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kHome, {1, 1, false, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kEnd, {1, 10, false, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kPgUp, {1, 5, true, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kPgDn, {1, 5, true, true}},
        StepCase{"InTheMiddle", kCursor, 10, 10, 1, 5, kOther, {1, 5, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kUp, {1, 9, false, false, 0, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kDown, {1, 10, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kHome, {1, 1, false, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kEnd, {1, 10, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kPgUp, {1, 10, true, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kPgDn, {1, 10, true, true}},
        StepCase{"AtTheEnd", kCursor, 10, 10, 1, 10, kOther, {1, 10, true}},
        // Shorter than the window asked for: 4 rows.
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kUp, {1, 1, true}},
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kDown, {1, 2, false, false, 0, true}},
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kHome, {1, 1, true}},
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kEnd, {1, 4, false, true}},
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kPgUp, {1, 1, true, true}},
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kPgDn, {1, 1, true, true}},
        StepCase{"AtTop", kCursor, 4, 4, 1, 1, kOther, {1, 1, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kUp, {1, 1, false, false, 0, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kDown, {1, 3, false, false, 0, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kHome, {1, 1, false, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kEnd, {1, 4, false, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kPgUp, {1, 2, true, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kPgDn, {1, 2, true, true}},
        StepCase{"InTheMiddle", kCursor, 4, 4, 1, 2, kOther, {1, 2, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kUp, {1, 3, false, false, 0, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kDown, {1, 4, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kHome, {1, 1, false, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kEnd, {1, 4, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kPgUp, {1, 4, true, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kPgDn, {1, 4, true, true}},
        StepCase{"AtTheEnd", kCursor, 4, 4, 1, 4, kOther, {1, 4, true}}),
    [](const auto& info) { return CaseName(info.param); });

// The text viewer: 25 lines in 10 rows (last top 16); a text of 10 lines in 10 rows and one of 4
// lines in a window lowered to 4 have one page only, so their top, middle and end are the same.
INSTANTIATE_TEST_SUITE_P(
    Top, ScrollSteps,
    ::testing::Values(
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kUp, {1, 1, true}},
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kDown, {2, 2, false, false, 1}},
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kHome, {1, 1, true}},
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kEnd, {16, 16, false, true}},
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kPgUp, {1, 1, true, true}},
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kPgDn, {11, 11, false, true}},
        StepCase{"AtTop", kTop, 25, 10, 1, 1, kOther, {1, 1, true}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kUp, {7, 7, false, false, -1}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kDown, {9, 9, false, false, 1}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kHome, {1, 1, false, true}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kEnd, {16, 16, false, true}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kPgUp, {1, 1, true, true}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kPgDn, {16, 16, true, true}},
        StepCase{"InTheMiddle", kTop, 25, 10, 8, 8, kOther, {8, 8, true}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kUp, {15, 15, false, false, -1}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kDown, {16, 16, true}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kHome, {1, 1, false, true}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kEnd, {16, 16, true}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kPgUp, {6, 6, false, true}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kPgDn, {16, 16, true, true}},
        StepCase{"AtTheEnd", kTop, 25, 10, 16, 16, kOther, {16, 16, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kUp, {1, 1, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kDown, {1, 1, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kHome, {1, 1, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kEnd, {1, 1, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kPgUp, {1, 1, true, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kPgDn, {1, 1, true, true}},
        StepCase{"OnePage", kTop, 10, 10, 1, 1, kOther, {1, 1, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kUp, {1, 1, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kDown, {1, 1, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kHome, {1, 1, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kEnd, {1, 1, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kPgUp, {1, 1, true, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kPgDn, {1, 1, true, true}},
        StepCase{"OnePage", kTop, 4, 4, 1, 1, kOther, {1, 1, true}}),
    [](const auto& info) { return CaseName(info.param); });

// The choice dialog: nine entries shown whole; Up and Down go round, nothing else moves.
INSTANTIATE_TEST_SUITE_P(
    Wrap, ScrollSteps,
    ::testing::Values(StepCase{"AtTop", kWrap, 9, 9, 1, 1, kUp, {1, 9, false, false, 0, true}},
                      StepCase{"AtTop", kWrap, 9, 9, 1, 1, kDown, {1, 2, false, false, 0, true}},
                      StepCase{"InTheMiddle", kWrap, 9, 9, 1, 5, kUp, {1, 4, false, false, 0, true}},
                      StepCase{"AtTheEnd", kWrap, 9, 9, 1, 9, kDown, {1, 1, false, false, 0, true}},
                      StepCase{"AtTheEnd", kWrap, 9, 9, 1, 9, kHome, {1, 9, true}},
                      StepCase{"InTheMiddle", kWrap, 9, 9, 1, 5, kEnd, {1, 5, true}},
                      StepCase{"InTheMiddle", kWrap, 9, 9, 1, 5, kPgUp, {1, 5, true}},
                      StepCase{"InTheMiddle", kWrap, 9, 9, 1, 5, kPgDn, {1, 5, true}},
                      StepCase{"AtTop", kWrap, 9, 9, 1, 1, kOther, {1, 1, true}},
                      StepCase{"Alone", kWrap, 1, 1, 1, 1, kDown, {1, 1, false, false, 0, true}}),
    [](const auto& info) { return CaseName(info.param); });

struct StartCase {
  ScrollMode mode;
  int count;
  int asked;
  // The height expected is the smaller of asked and count, but at least 1, so 100 lines with 0
  // asked give 1. kWrap ignores the request and shows the whole list: 3 asked for 9 entries gives
  // 9.
  int rows;
};

class ScrollStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ScrollStart, LowersTheWindowToTheListAndStartsAtTheFirstEntry) {
  const StartCase& c = GetParam();
  const ScrollState state = StartScroll(c.mode, c.count, c.asked);
  // The lowering keeps the last top from falling below 1: 3 entries left in 10 rows would make
  // count - rows + 1 equal -6.
  EXPECT_EQ(state.visibleRows, c.rows);
  EXPECT_EQ(state.top, 1);
  EXPECT_EQ(state.current, 1);
  EXPECT_EQ(state.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollStart,
                         ::testing::Values(StartCase{kCursor, 3, 10, 3}, StartCase{kCursor, 25, 10, 10},
                                           StartCase{kTop, 5, 10, 5}, StartCase{kTop, 100, 17, 17},
                                           StartCase{kTop, 100, 0, 1}, StartCase{kWrap, 9, 3, 9}));

TEST(ScrollKeys, TheCursorKeysScanCodesAreTheMovementKeysAndNothingElseIs) {
  EXPECT_EQ(ScrollKeyFor(keys::kScanUp), kUp);
  EXPECT_EQ(ScrollKeyFor(keys::kScanDown), kDown);
  EXPECT_EQ(ScrollKeyFor(keys::kScanHome), kHome);
  EXPECT_EQ(ScrollKeyFor(keys::kScanEnd), kEnd);
  EXPECT_EQ(ScrollKeyFor(keys::kScanPgUp), kPgUp);
  EXPECT_EQ(ScrollKeyFor(keys::kScanPgDn), kPgDn);
  // Left, Right, Ins and Del have scan codes too, yet they give kOther, which Scroll refuses
  // without changing the state. The braced list needs values of one type, so a key constant that
  // is not an int would stop this from compiling.
  for (int code : {0, keys::kScanLeft, keys::kScanRight, keys::kScanIns, keys::kScanDel, 13, 27, 32}) {
    EXPECT_EQ(ScrollKeyFor(code), kOther) << code;
  }
}

}  // namespace
}  // namespace newskit::ui
