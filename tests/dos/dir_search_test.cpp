/*
 * Tables drive the checks of two functions: MatchesDosPattern gets a pattern and a name, and
 * EncodeDosTimestamp gets a broken-down local time. A stamp case holds calendar values and the two
 * packed 16-bit words they must give, written as hex literals or through the helpers Date and
 * Time. The last test reuses those helpers to check that DosTimestampOf goes from a time_t through
 * the local zone.
 */
#include "dos/dir_search.h"

#include <gtest/gtest.h>

namespace newskit::dos {
namespace {

struct MatchCase {
  std::string pattern;
  std::string name;
  bool matches;
};

class DosWildcards : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DosWildcards, MatchOverPaddedNameAndExtension) {
  const auto& c = GetParam();
  EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DosWildcards,
    ::testing::Values(
        MatchCase{"*.*", "USAT0307.ZIP", true}, MatchCase{"*.*", "README", true},
        MatchCase{"*.*", "A.B", true}, MatchCase{"*.*", ".", true}, MatchCase{"*.*", "..", true},
        MatchCase{"USAT*.ZIP", "USAT0307.ZIP", true}, MatchCase{"USAT*.ZIP", "USAT.ZIP", true},
        MatchCase{"USAT*.ZIP", "usat1.zip", true}, MatchCase{"usat*.zip", "USAT1.ZIP", true},
        MatchCase{"USAT*.ZIP", "USA.ZIP", false}, MatchCase{"USAT*.ZIP", "USAT1.ZIX", false},
        MatchCase{"USAT*.ZIP", "USAT1", false}, MatchCase{"*.USA", "SPORTS.USA", true},
        MatchCase{"*.USA", "SPORTS.OLR", false}, MatchCase{"*.USA", ".", false},
        // "*" fills its own field only: a pattern without extension wants none.
        MatchCase{"*", "README", true}, MatchCase{"*", "README.TXT", false},
        MatchCase{"*", ".", true},
        // Text after "*" in its field is ignored.
        MatchCase{"US*XX.ZIP", "USAT1.ZIP", true},
        // "?" matches one character or the blank padding.
        MatchCase{"USAT?.ZIP", "USAT1.ZIP", true}, MatchCase{"USAT?.ZIP", "USAT.ZIP", true},
        MatchCase{"USAT?.ZIP", "USAT12.ZIP", false}, MatchCase{"?.?", "A", true},
        MatchCase{"????????.???", "ABCDEFGH.IJK", true}, MatchCase{"NKIT.CFG", "nkit.cfg", true},
        MatchCase{"NKIT.CFG", "NKIT.CF", false}, MatchCase{"NKIT.CFG", "NKIT1.CFG", false},
        MatchCase{"NKIT", "NKIT.CFG", false},
        // Patterns that cannot be 8.3 match nothing.
        MatchCase{"ABCDEFGHI.ZIP", "ABCDEFGH.ZIP", false}, MatchCase{"A.B.C", "A.B", false},
        MatchCase{"", "A", false}, MatchCase{".", ".", true}, MatchCase{"..", ".", false}));

struct StampCase {
  int year, month, day, hour, minute, second;
  std::uint16_t date, time;
};

class DosTimestamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(DosTimestamps, EncodeAndClamp) {
  const auto& c = GetParam();
  std::tm local{};
  // tm counts years from 1900 and months from 0, so the calendar values of the case are shifted
  // here: March 1995 becomes tm_year 95 and tm_mon 2.
  local.tm_year = c.year - 1900;
  local.tm_mon = c.month - 1;
  local.tm_mday = c.day;
  local.tm_hour = c.hour;
  local.tm_min = c.minute;
  local.tm_sec = c.second;
  const DosTimestamp stamp = EncodeDosTimestamp(local);
  EXPECT_EQ(stamp.date, c.date);
  EXPECT_EQ(stamp.time, c.time);
}

// Seven bits of years since 1980, four of month, five of day: 1995-03-07 gives 15 << 9 | 3 << 5 |
// 7 = 7783. There is no clamping here, so a case outside 1980 to 2107 must pass the limit date it
// expects.
constexpr std::uint16_t Date(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are kept in steps of two: both 26 and 27 are stored as 13.
constexpr std::uint16_t Time(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// The first and last dates of the range are hex literals, so an error shared with the helpers
// would still show: 127 << 9 | 12 << 5 | 31 is 0xFF9F.
INSTANTIATE_TEST_SUITE_P(
    Clamping, DosTimestamps,
    ::testing::Values(StampCase{1995, 3, 7, 21, 5, 27, Date(1995, 3, 7),
                                Time(21, 5, 26)},  // odd second down
                      StampCase{1980, 1, 1, 0, 0, 0, 0x0021, 0},
                      StampCase{1979, 12, 31, 23, 59, 59, Date(1980, 1, 1), 0},
                      StampCase{1970, 6, 15, 12, 0, 0, Date(1980, 1, 1), 0},
                      StampCase{2107, 12, 31, 23, 59, 58, 0xFF9F, 0xBF7D},
                      StampCase{2108, 1, 1, 0, 0, 0, Date(2107, 12, 31), Time(23, 59, 58)},
                      StampCase{2200, 7, 4, 10, 0, 0, Date(2107, 12, 31), Time(23, 59, 58)},
                      StampCase{2015, 12, 25, 13, 7, 58, Date(2015, 12, 25), Time(13, 7, 58)}));

TEST(DosTimestampOf, UsesLocalTime) {
  const std::time_t when = 1'000'000'000;  // 2001-09-09 01:46:40 UTC
  std::tm local{};
  // The expected fields come from the zone the test runs in, so the test holds in any zone.
  ASSERT_NE(localtime_r(&when, &local), nullptr);
  const DosTimestamp stamp = DosTimestampOf(when);
  EXPECT_EQ(stamp.date, Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
  EXPECT_EQ(stamp.time, Time(local.tm_hour, local.tm_min, local.tm_sec));
}

}  // namespace
}  // namespace newskit::dos
