// The CP437 <-> UTF-8 conversions at the host boundary (the header lives in base/; its users, the
// DOS services, test it here).

#include "base/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace newskit::cp437 {
namespace {

struct DecodeCase {
  std::string label;
  std::string bytes;
  std::optional<char32_t> decoded;  // nothing: malformed, and only the first byte is taken
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.label; }

class TakeUtf8Cases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TakeUtf8Cases, TakesTheShortestFormOfAScalarValueOrOneByte) {
  const DecodeCase& c = GetParam();
  std::string_view text = c.bytes;
  EXPECT_EQ(TakeUtf8(text), c.decoded);
  const std::size_t taken = c.decoded ? c.bytes.size() - 1 : 1;  // each case has one byte after
  EXPECT_EQ(text, std::string_view(c.bytes).substr(taken));
}

// Every case ends in "x", a byte the decoder must leave alone.
INSTANTIATE_TEST_SUITE_P(
    Forms, TakeUtf8Cases,
    ::testing::Values(
        DecodeCase{"Ascii", "/x", U'/'}, DecodeCase{"Delete", "\x7Fx", U'\x7F'},
        DecodeCase{"LeastOfTwoBytes", "\xC2\x80x", U'\u0080'},
        DecodeCase{"MostOfTwoBytes", "\xDF\xBFx", U'\u07FF'},
        DecodeCase{"LeastOfThreeBytes", "\xE0\xA0\x80x", U'\u0800'},
        DecodeCase{"BelowTheSurrogates", "\xED\x9F\xBFx", U'\uD7FF'},
        DecodeCase{"AboveTheSurrogates", "\xEE\x80\x80x", U'\uE000'},
        DecodeCase{"LeastOfFourBytes", "\xF0\x90\x80\x80x", U'\U00010000'},
        DecodeCase{"MostOfUnicode", "\xF4\x8F\xBF\xBFx", U'\U0010FFFF'},
        // Longer forms than needed, the classic ways to smuggle a "/" or a NUL past a check.
        DecodeCase{"OverlongSlashInTwo", "\xC0\xAFx", std::nullopt},
        DecodeCase{"OverlongNulInTwo", "\xC0\x80x", std::nullopt},
        DecodeCase{"OverlongDeleteInTwo", "\xC1\xBFx", std::nullopt},
        DecodeCase{"OverlongSlashInThree", "\xE0\x80\xAFx", std::nullopt},
        DecodeCase{"OverlongInThree", "\xE0\x9F\xBFx", std::nullopt},
        DecodeCase{"OverlongSlashInFour", "\xF0\x80\x80\xAFx", std::nullopt},
        DecodeCase{"OverlongInFour", "\xF0\x8F\xBF\xBFx", std::nullopt},
        DecodeCase{"FirstSurrogate", "\xED\xA0\x80x", std::nullopt},
        DecodeCase{"LastSurrogate", "\xED\xBF\xBFx", std::nullopt},
        DecodeCase{"PastUnicode", "\xF4\x90\x80\x80x", std::nullopt},
        DecodeCase{"FarPastUnicode", "\xF7\xBF\xBF\xBFx", std::nullopt},
        DecodeCase{"FiveByteLead", "\xF8\x88\x80\x80\x80x", std::nullopt},
        DecodeCase{"StrayContinuation", "\x80x", std::nullopt},
        DecodeCase{"MissingContinuation", "\xE2\x82x", std::nullopt}),
    [](const auto& info) { return info.param.label; });

TEST(TakeUtf8, ASequenceCutByTheEndTakesOneByte) {
  std::string_view text = "\xE2\x82";
  EXPECT_EQ(TakeUtf8(text), std::nullopt);
  EXPECT_EQ(text, "\x82");
}

struct TextCase {
  std::string utf8;
  std::optional<std::string> cp437;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  for (const char byte : c.utf8) *out << "\\x" << std::hex << (static_cast<unsigned>(byte) & 0xFFu);
}

class FromUtf8Cases : public ::testing::TestWithParam<TextCase> {};

TEST_P(FromUtf8Cases, ConvertsOnlyWellFormedTextCp437CanSpell) {
  EXPECT_EQ(FromUtf8(GetParam().utf8), GetParam().cp437);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FromUtf8Cases,
    ::testing::Values(TextCase{"", ""}, TextCase{std::string("a\0b", 3), std::string("a\0b", 3)},
                      TextCase{"caf\xC3\xA9.txt", "caf\x82.txt"}, TextCase{"\xC2\xA0", "\xFF"},
                      // The glyphs of the control codes stand for the codes.
                      TextCase{"\xE2\x98\xBA", "\x01"}, TextCase{"\xE2\x8C\x82", "\x7F"},
                      TextCase{"\xE2\x82\xAC", std::nullopt},  // the euro sign: not in CP437
                      TextCase{"..\xC0\xAF", std::nullopt}, TextCase{"\xE0\x80\xAF", std::nullopt},
                      TextCase{"\xC0\x80", std::nullopt}, TextCase{"a\xC3", std::nullopt}));

TEST(Cp437Utf8, EveryCodeConvertsToUtf8AndBack) {
  for (int code = 0; code < 256; ++code) {
    const std::string text(1, static_cast<char>(code));
    const std::string utf8 = ToUtf8(text);
    // Control codes, code 0 included, stay themselves (they draw as glyphs only on the screen).
    if (code < 0x80) {
      EXPECT_EQ(utf8, text) << code;
    }
    EXPECT_EQ(FromUtf8(utf8), text) << code;
  }
  EXPECT_EQ(ToUtf8("\x82\xB3"), "\xC3\xA9\xE2\x94\x82");
}

}  // namespace
}  // namespace newskit::cp437
