#pragma once
// Looking through a text sixteen bytes at a time: for either of two bytes (memchr looks for one),
// a letter in both its cases as find looks for the rarest letter of its text, or for any of
// three, CR, LF and the Ctrl+Z that ends a text; and
// for the end of a run of printable ASCII, which text shown elsewhere copies as it stands.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace newskit {

// The place of the first byte at or after `at` that is `a` or `b`; text.size() when there is none.
inline std::size_t FirstOfEither(std::string_view text, std::size_t at, char a, char b) {
  if (a == b) {
    const void* found = at < text.size() ? std::memchr(text.data() + at, a, text.size() - at) : nullptr;
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                            : text.size();
  }
  const char* const data = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: both comparisons at once, the lowest set bit of the mask the place.
  const __m128i wantA = _mm_set1_epi8(a);
  const __m128i wantB = _mm_set1_epi8(b);
  for (; at + 16 <= size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i either = _mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB));
    if (const int mask = _mm_movemask_epi8(either); mask != 0) {
      return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; at < size; ++at) {
    if (data[at] == a || data[at] == b) return at;
  }
  return size;
}

// The places of any of three bytes through a text, one after the other, from a bit mask of them
// for each 64 bytes: a text that holds many of them (the line ends of a text, and the Ctrl+Z that
// would end it) is looked through once, rather than once from each place found.
class AnyOfScanner {
 public:
  AnyOfScanner(std::string_view text, char a, char b, char c) : text_(text), a_(a), b_(b), c_(c) {}

  // The place of the first of the three bytes at or after `at`, or text.size(); the quicker the
  // nearer `at` is to the call before's.
  std::size_t NextFrom(std::size_t at) {
    const std::size_t size = text_.size();
    if (at >= size) return size;
    if (const std::size_t block = at - at % 64; block != block_) {
      block_ = block;
      mask_ = MaskAt(block);
    }
    std::uint64_t found = mask_ & (~std::uint64_t{0} << (at - block_));
    while (found == 0) {
      block_ += 64;
      if (block_ >= size) return size;
      mask_ = MaskAt(block_);
      found = mask_;
    }
    return block_ + static_cast<std::size_t>(__builtin_ctzll(found));
  }

 private:
  // Bit i for the byte at block + i.
  std::uint64_t MaskAt(std::size_t block) const {
    const char* const data = text_.data() + block;
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    if (block + 64 <= text_.size()) {
      const __m128i wantA = _mm_set1_epi8(a_);
      const __m128i wantB = _mm_set1_epi8(b_);
      const __m128i wantC = _mm_set1_epi8(c_);
      for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wantA), _mm_cmpeq_epi8(bytes, wantB)),
            _mm_cmpeq_epi8(bytes, wantC));
        mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(any))) << (16 * part);
      }
      return mask;
    }
#endif
    const std::size_t count = std::min<std::size_t>(64, text_.size() - block);
    for (std::size_t i = 0; i < count; ++i) {
      if (data[i] == a_ || data[i] == b_ || data[i] == c_) mask |= std::uint64_t{1} << i;
    }
    return mask;
  }

  std::string_view text_;
  char a_;
  char b_;
  char c_;
  std::size_t block_ = static_cast<std::size_t>(-1);  // the 64 bytes `mask_` is of
  std::uint64_t mask_ = 0;
};

// The place of the first byte at or after `at` that is not printable ASCII (code 32 to 126);
// text.size() when there is none.
inline std::size_t EndOfPrintableAscii(std::string_view text, std::size_t at) {
  const char* const data = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  // As signed bytes, those past 127 are below 32 too.
  const __m128i belowSpace = _mm_set1_epi8(0x1F);
  const __m128i delete_ = _mm_set1_epi8(0x7F);
  for (; at + 16 <= size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(block, belowSpace), _mm_cmplt_epi8(block, delete_));
    if (const int mask = _mm_movemask_epi8(printable); mask != 0xFFFF) {
      return at + static_cast<std::size_t>(__builtin_ctz(~static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; at < size; ++at) {
    const auto code = static_cast<unsigned char>(data[at]);
    if (code < 0x20 || code > 0x7E) return at;
  }
  return size;
}

}  // namespace newskit
