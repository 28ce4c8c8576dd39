#include "base/find_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace newskit {
namespace {

struct FindCase {
  const char* name;
  std::string typed;
  std::string line;
  std::optional<TextSpan> first;
};

void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

class FindTextCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextCases, FindsTheFirstHit) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindText(c.typed).FirstIn(c.line), c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, FindTextCases,
    ::testing::Values(
        FindCase{"Plain", "storm", "A storm is on its way.", TextSpan{2, 5}},
        FindCase{"CapitalsMatchSmallLetters", "STORM", "A storm is on its way.", TextSpan{2, 5}},
        FindCase{"SmallLettersMatchCapitals", "winter storm", "WINTER STORM:", TextSpan{0, 12}},
        // é (82h) and É (90h), ü (81h) and Ü (9Ah), ñ (A4h) and Ñ (A5h), σ (E5h) and Σ (E4h).
        FindCase{"AccentedLettersOfCodePage437", "caf\x90", "a caf\x82 au lait", TextSpan{2, 4}},
        FindCase{"UmlautAndTilde", "\x9A" "ber \xA5", "\x81" "ber \xA4" "and", TextSpan{0, 6}},
        FindCase{"Greek", "\xE4", "sum \xE5", TextSpan{4, 1}},
        // Γ (E2h) has no small letter in the code page: it matches itself only.
        FindCase{"ACapitalWithoutItsSmallLetter", "\xE2", "\xE2", TextSpan{0, 1}},
        FindCase{"ARunOfTypedBlanksIsOneBlank", "winter    storm", "WINTER STORM:", TextSpan{0, 12}},
        FindCase{"OneBlankTakesARunOfBlanks", "winter storm", "winter    storm", TextSpan{0, 15}},
        FindCase{"ABlankMustStandThere", "winter storm", "winterstorm", std::nullopt},
        FindCase{"AtTheEndOfTheLine", "way.", "on its way.", TextSpan{7, 4}},
        FindCase{"LongerThanTheLine", "storms ahead", "storms", std::nullopt},
        FindCase{"NoHit", "flood", "A storm is on its way.", std::nullopt},
        FindCase{"BlanksAloneFindNothing", "   ", "a   b", std::nullopt},
        FindCase{"NothingFindsNothing", "", "anything", std::nullopt},
        FindCase{"AnEmptyLine", "a", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindText, NextAndPreviousHitsInALine) {
  const FindText find("ab");
  const std::string line = "ab xAB ab";
  EXPECT_EQ(find.FirstIn(line, 1), (TextSpan{4, 2}));
  EXPECT_EQ(find.FirstIn(line, 5), (TextSpan{7, 2}));
  EXPECT_EQ(find.FirstIn(line, 8), std::nullopt);
  EXPECT_EQ(find.LastIn(line, line.size()), (TextSpan{7, 2}));
  EXPECT_EQ(find.LastIn(line, 7), (TextSpan{4, 2}));
  EXPECT_EQ(find.LastIn(line, 0), std::nullopt);
  EXPECT_TRUE(find.IsIn(line));
  EXPECT_EQ(find.Typed(), "ab");
}

// The first hit at or after `from` by the rule alone: the leftmost start whose last hit before
// start + 1 starts there (LastIn tries every place).
std::optional<TextSpan> FirstByTheRule(const FindText& find, std::string_view line, std::size_t from) {
  for (std::size_t before = from + 1; before <= line.size(); ++before) {
    const auto last = find.LastIn(line, before);
    if (last && last->start >= from) return last;
  }
  return std::nullopt;
}

// FirstIn looks only where the rarest letter of the text's start can stand; it must find what
// trying every place finds: texts whose rare letter stands first, inside, last, before a blank;
// texts that begin or end with blanks; capitals and accented letters of both cases; lines full of
// near misses, hits at the very start and end, and starts past the first hits.
TEST(FindText, FindsWhatTryingEveryPlaceFinds) {
  const std::vector<std::string> texts = {
      "z", "zebra", "blizzard", "Quiz", "jazz band", "  storm", "storm  ", "x y", "caf\x90",
      "\x90t\x90", "e", "ee", "see", "a.b", "4\xF8", "\xE4igma", "ab ab", "Q  q", "tea zone", "tea  zone  "};
  const std::vector<std::string> lines = {
      "", "z", "Z", "zebra", "a zebra, a ZEBRA and zebras", "blizzar blizzard BLIZZARD",
      "quiz QUIZ Quiz qu iz", "jazz  band jazz band jazzband", "   storm   storm  ", "x y x  y xy",
      "caf\x82 CAF\x90 caf\x90", "\x82t\x82 \x90T\x90", "eeeeee", "seesee sEe", "a.b a,b A.B",
      "4\xF8 4\xF8", "\xE5igma \xE4IGMA", "ab ab  ab abab", "q Q  q  Q", "tea zone tea   zone teazone TEA ZONE",
      std::string(300, 'z')};
  for (const std::string& typed : texts) {
    const FindText find(typed);
    for (const std::string& line : lines) {
      for (std::size_t from = 0; from <= line.size() + 1; ++from) {
        const auto first = find.FirstIn(line, from);
        EXPECT_EQ(first, FirstByTheRule(find, line, from))
            << "'" << typed << "' in '" << line << "' from " << from;
        // Where no letter of a hit can stand from `from` on, no hit starts there.
        const std::size_t possible = find.NextPossibleAt(line, from);
        EXPECT_GE(possible, std::min(from, line.size()));
        EXPECT_LE(possible, line.size());
        if (possible == line.size()) {
          EXPECT_EQ(first, std::nullopt) << "'" << typed << "' in '" << line << "' from " << from;
        }
      }
    }
  }
}

TEST(FoldCase, KeepsWhatIsNoLetter) {
  for (const char c : {'1', ' ', ':', '\xB3', '\xDB', '\x00'}) EXPECT_EQ(FoldCase(c), c);
  EXPECT_EQ(FoldCase('Q'), 'q');
  EXPECT_EQ(FoldCase('\x80'), '\x87');  // Ç, ç
  EXPECT_EQ(FoldCase('\x92'), '\x91');  // Æ, æ
}

}  // namespace
}  // namespace newskit
