#include "base/byte_scan.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define NEWSKIT_AVX2_AT_RUN_TIME 1
#endif

namespace newskit {

namespace {

void MasksPlainly(const char* data, std::size_t count, char a, char b, char c, std::uint64_t* masks) {
  std::size_t done = 0;
#if defined(__SSE2__)
  const __m128i wantA = _mm_set1_epi8(a);
  const __m128i wantB = _mm_set1_epi8(b);
  const __m128i wantC = _mm_set1_epi8(c);
  for (; done + 64 <= count; done += 64) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done + 16 * part));
      const __m128i any = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, wantA), _mm_cmpeq_epi8(bytes, wantB)),
          _mm_cmpeq_epi8(bytes, wantC));
      mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(any))) << (16 * part);
    }
    masks[done / 64] = mask;
  }
#endif
  for (; done < count; done += 64) {
    std::uint64_t mask = 0;
    const std::size_t end = std::min<std::size_t>(count - done, 64);
    for (std::size_t i = 0; i < end; ++i) {
      const char byte = data[done + i];
      if (byte == a || byte == b || byte == c) mask |= std::uint64_t{1} << i;
    }
    masks[done / 64] = mask;
  }
}

#if defined(NEWSKIT_AVX2_AT_RUN_TIME)
// The mask of 32 bytes.
__attribute__((target("avx2"))) inline std::uint64_t HalfMask(const char* data, __m256i wantA,
                                                              __m256i wantB, __m256i wantC) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
  const __m256i any = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, wantA), _mm256_cmpeq_epi8(bytes, wantB)),
      _mm256_cmpeq_epi8(bytes, wantC));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(any));
}

__attribute__((target("avx2"))) void MasksWithAvx2(const char* data, std::size_t count, char a,
                                                   char b, char c, std::uint64_t* masks) {
  const __m256i wantA = _mm256_set1_epi8(a);
  const __m256i wantB = _mm256_set1_epi8(b);
  const __m256i wantC = _mm256_set1_epi8(c);
  std::size_t done = 0;
  for (; done + 64 <= count; done += 64) {
    masks[done / 64] = HalfMask(data + done, wantA, wantB, wantC) |
                       HalfMask(data + done + 32, wantA, wantB, wantC) << 32;
  }
  if (done < count) MasksPlainly(data + done, count - done, a, b, c, masks + done / 64);
}
#endif

#if defined(NEWSKIT_AVX2_AT_RUN_TIME)
__attribute__((target("avx2"))) std::size_t FirstOfEitherWithAvx2(std::string_view text, std::size_t at,
                                                                  char a, char b) {
  const __m256i wantA = _mm256_set1_epi8(a);
  const __m256i wantB = _mm256_set1_epi8(b);
  const char* const data = text.data();
  for (; at + 32 <= text.size(); at += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i either = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, wantA), _mm256_cmpeq_epi8(bytes, wantB));
    if (const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(either)); mask != 0) {
      return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
  for (; at < text.size(); ++at) {
    if (data[at] == a || data[at] == b) return at;
  }
  return text.size();
}
#endif

using FarLook = std::size_t (*)(std::string_view, std::size_t, char, char);

FarLook ChooseFarLook() {
#if defined(NEWSKIT_AVX2_AT_RUN_TIME)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return FirstOfEitherWithAvx2;
#endif
  return FirstOfTwoNear;
}

using MaskMaker = void (*)(const char*, std::size_t, char, char, char, std::uint64_t*);

MaskMaker ChooseMaskMaker() {
#if defined(NEWSKIT_AVX2_AT_RUN_TIME)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return MasksWithAvx2;
#endif
  return MasksPlainly;
}

}  // namespace

std::size_t FirstOfTwoFar(std::string_view text, std::size_t at, char a, char b) {
  static const FarLook look = ChooseFarLook();
  return look(text, at, a, b);
}

void MasksOfAnyOf(const char* data, std::size_t count, char a, char b, char c, std::uint64_t* masks) {
  static const MaskMaker make = ChooseMaskMaker();
  make(data, count, a, b, c, masks);
}

}  // namespace newskit
