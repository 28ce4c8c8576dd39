#include "base/find_text.h"

#include <cstring>

#include "base/byte_scan.h"
#include "base/cp437.h"

namespace newskit {

namespace {

constexpr char kBlank = ' ';

// The small letter of a Unicode capital, for the capitals code page 437 holds: Latin (A to Z, and
// the Latin-1 capitals À to Þ but ×) and Greek (Α to Ω); any other character as it is.
constexpr char32_t SmallLetter(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return ch + 0x20;
  if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return ch + 0x20;
  if (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2) return ch + 0x20;
  return ch;
}

struct FoldTable {
  std::array<char, 256> folded{};
  FoldTable() {
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<std::uint8_t>(code);
      const char32_t ch = cp437::ToUnicode(byte);
      const auto small = SmallLetter(ch) == ch ? std::nullopt : cp437::FromUnicode(SmallLetter(ch));
      // A capital whose small letter the code page lacks (Γ, Θ, Ω) stays itself.
      folded[byte] = static_cast<char>(small.value_or(byte));
    }
  }
};

const FoldTable& Folds() {
  static const FoldTable table;
  return table;
}

// How common a folded character is in English text, for picking the one whose rare places in a
// line are the quickest to find: the letters from e (most) to z (least); blanks and punctuation
// as common as the most common letters, digits and the other characters rarer than any letter.
int Commonness(char folded) {
  constexpr std::string_view kLettersByUse = "zqxjkvbpygfwmucldrhsnioate";
  if (const std::size_t at = kLettersByUse.find(folded); at != std::string_view::npos) {
    return static_cast<int>(at) + 1;
  }
  if (folded == kBlank || folded == '.' || folded == ',' || folded == '-' || folded == '\'') return 26;
  return 0;
}

}  // namespace

char FoldCase(char code) { return Folds().folded[static_cast<std::uint8_t>(code)]; }

FindText::FindText(std::string_view typed) : typed_(typed) {
  const std::size_t first = typed.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return;  // blanks alone find nothing
  for (const char c : typed) {
    if (c == kBlank) {
      if (pieces_.empty() || pieces_.back() != kBlank) pieces_ += kBlank;
    } else {
      pieces_ += FoldCase(c);
    }
  }
  if (pieces_.front() == kBlank) return;
  const std::size_t start = std::min(pieces_.find(kBlank), pieces_.size());
  for (std::size_t i = 1; i < start; ++i) {
    if (Commonness(pieces_[i]) < Commonness(pieces_[anchorAt_])) anchorAt_ = i;
  }
  const auto& folded = Folds().folded;
  for (int code = 0; code < 256; ++code) {
    if (folded[static_cast<std::size_t>(code)] == pieces_[anchorAt_]) anchorBytes_ += static_cast<char>(code);
  }
}

std::optional<std::size_t> FindText::HitAt(std::string_view line, std::size_t at) const {
  const auto& folded = Folds().folded;
  std::size_t i = at;
  for (const char want : pieces_) {
    if (want == kBlank) {
      if (i >= line.size() || line[i] != kBlank) return std::nullopt;
      while (i < line.size() && line[i] == kBlank) ++i;
    } else {
      if (i >= line.size() || folded[static_cast<std::uint8_t>(line[i])] != want) return std::nullopt;
      ++i;
    }
  }
  return i - at;
}

std::optional<TextSpan> FindText::FirstTryingEach(std::string_view line, std::size_t from) const {
  for (std::size_t at = from; at < line.size(); ++at) {
    if (const auto length = HitAt(line, at)) return TextSpan{at, *length};
  }
  return std::nullopt;
}

std::size_t FindText::NextPossibleAt(std::string_view text, std::size_t from) const {
  if (from >= text.size()) return text.size();
  if (anchorBytes_.empty() || anchorBytes_.size() > 2) return from;
  return FirstOfEither(text, from, anchorBytes_.front(), anchorBytes_.back());
}

std::optional<TextSpan> FindText::FirstIn(std::string_view line, std::size_t from) const {
  if (pieces_.empty()) return std::nullopt;
  if (anchorBytes_.empty() || anchorBytes_.size() > 2) return FirstTryingEach(line, from);
  // A hit that starts at `s` has one of the anchor's bytes at s + anchorAt_: the places of those
  // bytes, found in increasing order, give every start worth trying, the first first.
  const std::size_t size = line.size();
  if (from >= size || size - from <= anchorAt_) return std::nullopt;
  for (std::size_t at = from + anchorAt_;; ++at) {
    at = FirstOfEither(line, at, anchorBytes_.front(), anchorBytes_.back());
    if (at >= size) return std::nullopt;
    const std::size_t start = at - anchorAt_;
    if (const auto length = HitAt(line, start)) return TextSpan{start, *length};
  }
}

std::optional<TextSpan> FindText::LastIn(std::string_view line, std::size_t before) const {
  if (pieces_.empty()) return std::nullopt;
  for (std::size_t at = std::min(before, line.size()); at-- > 0;) {
    if (const auto length = HitAt(line, at)) return TextSpan{at, *length};
  }
  return std::nullopt;
}

}  // namespace newskit
