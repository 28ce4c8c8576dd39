// Either of two bytes, found in one pass: held to a byte-by-byte look at every start, across the
// sixteen-byte blocks the scan takes, and for bytes past 127.

#include "base/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace newskit {
namespace {

std::size_t Plainly(std::string_view text, std::size_t at, char a, char b) {
  for (; at < text.size(); ++at) {
    if (text[at] == a || text[at] == b) return at;
  }
  return text.size();
}

TEST(FirstOfEither, FindsTheFirstOfTheTwoFromEveryStartWhereverTheBlocksFall) {
  struct Pair {
    char a;
    char b;
  };
  for (const Pair pair : {Pair{'z', 'Z'}, Pair{'\x82', '\x90'}, Pair{'\r', '\n'}, Pair{'q', 'q'}}) {
    for (std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 64, 100}) {
      // One of either byte at each place in turn, and none at all.
      for (std::size_t place = 0; place <= size; ++place) {
        for (const char put : {pair.a, pair.b}) {
          std::string text(size, '.');
          if (place < size) text[place] = put;
          for (std::size_t from = 0; from <= size + 1; ++from) {
            ASSERT_EQ(FirstOfEither(text, from, pair.a, pair.b), Plainly(text, from, pair.a, pair.b))
                << "size " << size << ", byte at " << place << ", from " << from;
          }
        }
      }
    }
  }
}

TEST(FirstOfEither, AgreesWithAPlainLookOverRandomTexts) {
  std::mt19937 random(20270105);
  const std::string alphabet = "zZ\x82\x90\xff.";
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
    ASSERT_EQ(FirstOfEither(text, from, 'z', 'Z'), Plainly(text, from, 'z', 'Z')) << text;
    ASSERT_EQ(FirstOfEither(text, from, '\x82', '\xff'), Plainly(text, from, '\x82', '\xff')) << text;
  }
}

TEST(FirstOfEither, FindsTheFirstOfTheTwoThroughLongTexts) {
  // Long enough to be looked through 32 bytes at a time where the processor can: one byte of the
  // two at each place in turn near the blocks' edges and the end, looked for from before it.
  for (const std::size_t size : {511, 512, 513, 700, 2100}) {
    for (std::size_t place = 0; place <= size; place += (place % 32 < 2 || place % 32 > 29) ? 1 : 7) {
      for (const char put : {'z', 'Z'}) {
        std::string text(size, 'a');
        if (place < size) text[place] = put;
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{31}, place, place + 1}) {
          ASSERT_EQ(FirstOfEither(text, from, 'z', 'Z'), Plainly(text, from, 'z', 'Z'))
              << "size " << size << ", byte at " << place << ", from " << from;
        }
      }
    }
  }
  std::mt19937 random(512);
  for (int round = 0; round < 300; ++round) {
    std::string text(512 + random() % 3000, '.');
    for (char& c : text) {
      if (random() % 700 == 0) c = random() % 2 == 0 ? '\x82' : '\x90';
    }
    const std::size_t from = random() % 200;
    ASSERT_EQ(FirstOfEither(text, from, '\x82', '\x90'), Plainly(text, from, '\x82', '\x90'));
  }
}

TEST(AnyOfScanner, GivesWhatALookFromEachPlaceGivesCallAfterCall) {
  std::mt19937 random(64);
  for (int round = 0; round < 3000; ++round) {
    // Texts of up to a few blocks, or of a few of the 4 KiB stretches the masks are made for,
    // dense or sparse in the bytes (none at all in a stretch, now and then).
    const bool long_ = round % 4 == 0;
    const std::size_t size = random() % (long_ ? 13000 : 300);
    const unsigned every = 1 + random() % (long_ && round % 8 == 0 ? 6000 : 40);
    std::string text(size, 'x');
    for (char& c : text) {
      if (random() % every == 0) c = "\r\n\x1a"[random() % 3];
    }
    AnyOfScanner scanner(text, '\r', '\n', '\x1a');
    // As a cutter of lines asks: from just past each place found, with a jump now and then.
    for (std::size_t at = random() % 3; at <= size + 1;) {
      const std::size_t found = scanner.NextFrom(at);
      ASSERT_EQ(found, std::min(Plainly(text, at, '\r', '\n'), Plainly(text, at, '\x1a', '\x1a')))
          << "round " << round << ", from " << at;
      at = found + 1 + (random() % 8 == 0 ? random() % (long_ ? 5000 : 130) : 0);
    }
  }
}

TEST(AnyOfScanner, GoesOnAcrossTheStretchesItsMasksAreMadeFor) {
  // The bytes at and around the edges of the 4 KiB stretches, each set alone and in runs, walked
  // from just past each place found, as the line cut walks them.
  for (const std::size_t edge : {4096, 8192}) {
    for (std::size_t first = edge - 3; first <= edge + 2; ++first) {
      for (std::size_t run = 1; run <= 3; ++run) {
        std::string text(edge + 300, 'x');
        for (std::size_t i = first; i < first + run; ++i) text[i] = '\n';
        text[10] = '\r';
        AnyOfScanner scanner(text, '\r', '\n', '\x1a');
        for (std::size_t at = 0; at <= text.size();) {
          const std::size_t found = scanner.NextFrom(at);
          ASSERT_EQ(found, Plainly(text, at, '\r', '\n')) << "edge " << edge << ", first " << first
                                                             << ", run " << run << ", from " << at;
          at = found + 1;
        }
      }
    }
  }
}

TEST(MasksOfAnyOf, MarkEveryByteOfTheThreeAndNoOtherWhateverTheCount) {
  std::mt19937 random(4096);
  for (int round = 0; round < 500; ++round) {
    const std::size_t count = random() % 4097;
    std::string text(count + 64, 'x');  // bytes past the count that must not be marked
    for (char& c : text) c = "xyz\r\n\x1a"[random() % 6];
    std::uint64_t masks[64];
    for (std::uint64_t& mask : masks) mask = ~std::uint64_t{0};
    MasksOfAnyOf(text.data(), count, '\r', '\n', '\x1a', masks);
    for (std::size_t i = 0; i < 64 * ((count + 63) / 64); ++i) {
      const bool marked = (masks[i / 64] >> (i % 64) & 1) != 0;
      const bool wanted = i < count && (text[i] == '\r' || text[i] == '\n' || text[i] == '\x1a');
      ASSERT_EQ(marked, wanted) << "byte " << i << " of " << count;
    }
  }
}

std::size_t PlainlyPrintable(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at) {
    const auto code = static_cast<unsigned char>(text[at]);
    if (code < 32 || code > 126) return at;
  }
  return text.size();
}

TEST(EndOfPrintableAscii, StopsAtTheFirstByteOutsideSpaceToTildeWhereverTheBlocksFall) {
  // The edges of the range and bytes on both sides of it, each at every place of texts around
  // the block size.
  for (const char odd : {'\x1f', '\x7f', '\x80', '\xff', '\0', '\t', '\x1b'}) {
    for (std::size_t size : {0, 1, 15, 16, 17, 32, 33, 50}) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) text += i % 2 == 0 ? ' ' : '~';
        if (place < size) text[place] = odd;
        for (std::size_t from = 0; from <= size; ++from) {
          ASSERT_EQ(EndOfPrintableAscii(text, from), PlainlyPrintable(text, from))
              << "byte " << int(static_cast<unsigned char>(odd)) << " at " << place << " of " << size
              << ", from " << from;
        }
      }
    }
  }
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 32 + random() % 95);
    ASSERT_EQ(EndOfPrintableAscii(text, 0), PlainlyPrintable(text, 0));
  }
}

}  // namespace
}  // namespace newskit
