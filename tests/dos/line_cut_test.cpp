// The cutting of text into lines, in memory (TextLines) and from a stream (TextFileReader), held
// against the rule said byte by byte, over texts whose line ends fall on every side of the 16-byte
// blocks the cutters look at in one step.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"
#include "support/chunked_stream.h"

namespace newskit::dos {
namespace {

constexpr char kCtrlZ = '\x1A';

// The rule as plainly as it can be said, one byte at a time: a line ends at CR LF, LF or CR; a
// Ctrl+Z ends the text; a line keeps its first kMaxLineLength bytes.
std::vector<std::string> CutByteByByte(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun that no line end has ended yet
  for (std::size_t i = 0; i < text.size() && text[i] != kCtrlZ; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      if (line.size() < kMaxLineLength) line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

std::vector<std::string> CutInMemory(std::string_view text) {
  TextLines cut(text);
  std::vector<std::string> lines;
  std::string_view line;
  while (cut.Next(line)) {
    EXPECT_GE(line.data(), text.data());  // a part of the bytes, not a copy
    EXPECT_LE(line.data() + line.size(), text.data() + text.size());
    lines.emplace_back(line);
  }
  EXPECT_FALSE(cut.Next(line)) << "a line after the end";
  return lines;
}

std::vector<std::string> CutFromStream(const std::string& text, std::size_t chunk) {
  auto reader = TextFileReader::Adopt(test::InChunks(text, chunk));
  EXPECT_TRUE(reader);
  std::vector<std::string> lines;
  if (!reader) return lines;
  std::string line;
  while (reader->ReadLine(line)) lines.push_back(line);
  EXPECT_TRUE(reader->AtEnd());
  EXPECT_FALSE(reader->Failed());
  return lines;
}

// Shows the bytes that end lines, so a failure says which text it was.
std::string Visible(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') {
      shown += "<CR>";
    } else if (c == '\n') {
      shown += "<LF>";
    } else if (c == kCtrlZ) {
      shown += "<^Z>";
    } else {
      shown += c;
    }
  }
  return shown.size() > 300 ? shown.substr(0, 300) + "..." : shown;
}

// Both cutters against the rule; the stream read in pieces that end inside a block, at its end
// and past it.
void ExpectCutByTheRule(const std::string& text, bool everyChunk = true) {
  const std::vector<std::string> expected = CutByteByByte(text);
  EXPECT_EQ(CutInMemory(text), expected) << Visible(text);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65536}}) {
    if (!everyChunk && chunk < 64) continue;
    EXPECT_EQ(CutFromStream(text, chunk), expected) << Visible(text) << " in chunks of " << chunk;
  }
}

TEST(LineCut, TheRuleItselfCutsAsTheFilesOfTheEraWereRead) {
  // The reference is checked too, on texts whose lines are known.
  EXPECT_EQ(CutByteByByte("a\r\nb\nc\rd\n\re\r\r\nf\x1Ag\r\n"),
            (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "f"}));
  EXPECT_EQ(CutByteByByte(""), std::vector<std::string>{});
  EXPECT_EQ(CutByteByByte("\x1A" "a\r\n"), std::vector<std::string>{});
  EXPECT_EQ(CutByteByByte("a\r"), std::vector<std::string>{"a"});
}

TEST(LineCut, EveryLineEndAtEveryOffsetAroundTheBlocks) {
  // Each line end put at every offset from 0 to 140 (across the 16, 32, 64 and 128-byte marks)
  // and around the 1,024 and 2,048-byte marks, after it a second line whose own end falls
  // elsewhere in the block, then text with no end.
  const std::vector<std::string> ends = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\r\r", "\n\n",
                                         "\x1A", "\r\x1A", "\r\n\x1A"};
  std::vector<std::size_t> offsets;
  for (std::size_t at = 0; at <= 140; ++at) offsets.push_back(at);
  for (std::size_t at = 1010; at <= 1030; ++at) offsets.push_back(at);
  for (std::size_t at = 2040; at <= 2050; ++at) offsets.push_back(at);
  for (const std::string& end : ends) {
    for (const std::size_t at : offsets) {
      const std::string text = std::string(at, 'a') + end + std::string(at % 19, 'b') + end + "c";
      ExpectCutByTheRule(text, at % 8 == 0);
    }
  }
}

TEST(LineCut, TextsOfEveryShortLength) {
  // No line end at all, and one last, for every length over four blocks: the last block of the
  // bytes is a part of one.
  for (std::size_t size = 0; size <= 260; ++size) {
    ExpectCutByTheRule(std::string(size, 'a'), false);
    ExpectCutByTheRule(std::string(size, 'a') + "\r", false);
    ExpectCutByTheRule(std::string(size, ' ') + "\x1A", false);
  }
}

TEST(LineCut, LinesAtAndPastTheLimit) {
  for (const std::size_t length : {std::size_t{32766}, std::size_t{32767}, std::size_t{32768},
                                   std::size_t{70000}}) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    for (const std::string end : {"\r\n", "\r", "\n", "\x1A", ""}) {
      const std::string text = line + end + "next\r\n" + line;
      ExpectCutByTheRule(text, false);
      // With no end between them the line runs on into "next".
      const std::size_t first = end.empty() ? length + 4 : length;
      EXPECT_EQ(CutInMemory(text).front().size(), std::min(first, kMaxLineLength));
    }
  }
}

TEST(LineCut, RandomTextsOfLineEnds) {
  // Texts over a small alphabet dense in line ends, most of up to 300 bytes, from fixed seeds; a
  // Ctrl+Z is rare enough that most texts run on past several blocks.
  for (const std::uint32_t seed : {1u, 2u, 3u, 17u, 2027u}) {
    std::mt19937 random(seed);
    for (int round = 0; round < 400; ++round) {
      // Some run to a few thousand bytes.
      const std::size_t size = round % 20 == 0 ? random() % 5000 : random() % 301;
      std::string text;
      for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t pick = random() % 1000;
        text += pick < 500 ? 'a' : pick < 650 ? ' ' : pick < 820 ? '\r' : pick < 995 ? '\n' : kCtrlZ;
      }
      ExpectCutByTheRule(text, round % 10 == 0);
    }
  }
}

}  // namespace
}  // namespace newskit::dos
