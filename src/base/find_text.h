#pragma once
// The one rule of find, for every reach of it (the text shown, the packet, every packet, the
// command line): a typed text matches without regard to letter case as code page 437 has it
// (é matches É, σ matches Σ), and each run of blanks in it matches a run of one blank or more.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace newskit {

// A code page 437 character in small letters where the code page has that small letter (a to z,
// the accented Latin letters, σ and φ); any other character as it is.
char FoldCase(char code);

struct TextSpan {
  std::size_t start = 0;   // the first byte of the hit in the line
  std::size_t length = 0;  // its bytes in the line (a blank of the text takes a whole run there)
  bool operator==(const TextSpan&) const = default;
};

class FindText {
 public:
  // The typed text (CP437); one of blanks only, or none, finds nothing.
  explicit FindText(std::string_view typed);

  // As typed, for "Not found: <text>".
  const std::string& Typed() const { return typed_; }
  bool FindsNothing() const { return pieces_.empty(); }

  // The first hit in `line` that starts at or after byte `from`; nothing when there is none.
  std::optional<TextSpan> FirstIn(std::string_view line, std::size_t from = 0) const;
  // The last hit in `line` that starts before byte `before`.
  std::optional<TextSpan> LastIn(std::string_view line, std::size_t before) const;
  // Whether the line holds a hit.
  bool IsIn(std::string_view line) const { return FirstIn(line).has_value(); }
  // For looking through many lines at once: the first place at or after `from` in `text` that
  // one of the text's letters stands at in every hit (so that a line without such a place holds
  // no hit); `from` itself when no letter serves (a text that begins with a blank), text.size()
  // when there is none.
  std::size_t NextPossibleAt(std::string_view text, std::size_t from) const;

 private:
  // The length of a hit starting at `at`, or nothing.
  std::optional<std::size_t> HitAt(std::string_view line, std::size_t at) const;
  // FirstIn trying every position.
  std::optional<TextSpan> FirstTryingEach(std::string_view line, std::size_t from) const;

  std::string typed_;
  // The folded text, each run of blanks one blank.
  std::string pieces_;
  // For finding hits quickly: the place in a hit of the rarest letter of the text's start (the
  // pieces before its first blank, which stand at fixed places in every hit), and the one or two
  // bytes that letter may be in a line; none when the text begins with a blank.
  std::size_t anchorAt_ = 0;
  std::string anchorBytes_;
};

}  // namespace newskit
