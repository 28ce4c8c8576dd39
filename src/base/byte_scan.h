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

// FirstOfEither of two bytes that differ: sixteen bytes at a time with SSE2, else one.
inline std::size_t FirstOfTwoNear(std::string_view text, std::size_t at, char a, char b) {
  const char* const data = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  // Both comparisons at once, the lowest set bit of the mask the place.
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

// The same over a long stretch: 32 bytes at a time with AVX2 where the processor has it.
std::size_t FirstOfTwoFar(std::string_view text, std::size_t at, char a, char b);

// The place of the first byte at or after `at` that is `a` or `b`; text.size() when there is none.
inline std::size_t FirstOfEither(std::string_view text, std::size_t at, char a, char b) {
  if (a == b) {
    const void* found = at < text.size() ? std::memchr(text.data() + at, a, text.size() - at) : nullptr;
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                            : text.size();
  }
  if (at < text.size() && text.size() - at >= 512) return FirstOfTwoFar(text, at, a, b);
  return FirstOfTwoNear(text, at, a, b);
}

// The masks of the bytes of data[0, count) (count at most 4096) equal to a, b or c: bit i of
// masks[k] for byte 64 k + i, the bits past `count` clear. With AVX2 where the processor has it.
void MasksOfAnyOf(const char* data, std::size_t count, char a, char b, char c, std::uint64_t* masks);

// The places of any of three bytes through a text, one after the other, from bit masks of them
// made 4 KiB at a time: a text that holds many of them (the line ends of a text, and the Ctrl+Z
// that would end it) is looked through once, rather than once from each place found.
class AnyOfScanner {
 public:
  AnyOfScanner(std::string_view text, char a, char b, char c) : text_(text), a_(a), b_(b), c_(c) {}

  // The place of the first of the three bytes at or after `at`, or text.size(); the quicker the
  // nearer `at` is to the call before's.
  std::size_t NextFrom(std::size_t at) {
    const std::size_t size = text_.size();
    if (at >= size) return size;
    if (at < stretch_ || at - stretch_ >= kStretch) Fill(at - at % kStretch);
    std::size_t block = (at - stretch_) / 64;
    std::uint64_t found = masks_[block] & (~std::uint64_t{0} << ((at - stretch_) % 64));
    while (found == 0) {
      if (++block == kBlocks) {
        if (stretch_ + kStretch >= size) return size;
        Fill(stretch_ + kStretch);
        block = 0;
      }
      found = masks_[block];
    }
    return stretch_ + 64 * block + static_cast<std::size_t>(__builtin_ctzll(found));
  }

 private:
  static constexpr std::size_t kBlocks = 64;
  static constexpr std::size_t kStretch = 64 * kBlocks;

  void Fill(std::size_t stretch) {
    stretch_ = stretch;
    const std::size_t count = std::min(kStretch, text_.size() - stretch);
    MasksOfAnyOf(text_.data() + stretch, count, a_, b_, c_, masks_);
    for (std::size_t k = (count + 63) / 64; k < kBlocks; ++k) masks_[k] = 0;
  }

  std::string_view text_;
  char a_;
  char b_;
  char c_;
  std::size_t stretch_ = static_cast<std::size_t>(-1);  // the bytes `masks_` are of
  std::uint64_t masks_[kBlocks];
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
