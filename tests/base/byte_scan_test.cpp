// Either of two bytes, found in one pass: held to a byte-by-byte look at every start, across the
// sixteen-byte blocks the scan takes, and for bytes past 127.

#include "base/byte_scan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace newskit
