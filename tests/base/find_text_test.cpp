#include "base/find_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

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

TEST(FoldCase, KeepsWhatIsNoLetter) {
  for (const char c : {'1', ' ', ':', '\xB3', '\xDB', '\x00'}) EXPECT_EQ(FoldCase(c), c);
  EXPECT_EQ(FoldCase('Q'), 'q');
  EXPECT_EQ(FoldCase('\x80'), '\x87');  // Ç, ç
  EXPECT_EQ(FoldCase('\x92'), '\x91');  // Æ, æ
}

}  // namespace
}  // namespace newskit
