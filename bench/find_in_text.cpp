// Find in the text shown and in the packet on the largest section file the unpacking lets
// through (16 MiB): how long one answer takes, against the 16 ms of a frame. The file is read
// once (as the section list does) and timed apart; then find in the packet over it, for a word
// found nowhere (every line looked at) and for one found in every article (the list's cap of
// places reached), and find in the text shown, line by line as n goes, for the word found nowhere.
// Medians over the repetitions of one run.
//
// Usage: bench_find_in_text [repetitions]   (default 9)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/find_text.h"
#include "news/packet_search.h"
#include "news/section_file.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 16u << 20;

const char* const kWords[] = {"board", "packet", "harbour", "council", "school", "bridge",
                              "festival", "orchard", "railway", "ferry", "senate", "budget",
                              "airline", "rates", "quarter", "farmers", "league", "coach"};

// Articles of news-like lines: a blank line, a title ending in ":", indented lines of text.
std::string SectionText() {
  std::string text = "NEWS\r\n";
  unsigned seed = 7;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % (sizeof kWords / sizeof *kWords);
  };
  int article = 0;
  while (text.size() < kFileBytes) {
    text += "\r\nSTORY NUMBER " + std::to_string(++article) + ":\r\n";
    for (int line = 0; line < 8; ++line) {
      std::string row = " ";
      while (row.size() < 66) row += std::string(kWords[next()]) + " ";
      text += row + "\r\n";
    }
  }
  return text;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Run>
double MedianMs(int repetitions, Run run) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const auto scratch = newskit::bench::MakeScratchDirectory("find-in-text");
  if (!scratch) return 1;
  const fs::path dir = *scratch;
  std::ofstream(dir / "NEWS.USA", std::ios::binary) << SectionText();
  if (::chdir(dir.c_str()) != 0) return 1;

  newskit::news::SectionFile file;
  const double readMs = MedianMs(repetitions, [&] { file = newskit::news::SectionFile::Read("NEWS.USA"); });
  std::vector<newskit::news::PacketSection> packet;
  packet.push_back({10, file});
  const newskit::FindText nowhere("thunderstorm");
  const newskit::FindText everywhere("story number");
  std::size_t found = 0;
  const double packetNowhereMs = MedianMs(repetitions, [&] {
    found = newskit::news::FindInPacket(packet, nowhere).hits.size();
  });
  const double packetEverywhereMs = MedianMs(repetitions, [&] {
    found += newskit::news::FindInPacket(packet, everywhere).hits.size();
  });
  std::size_t lineHits = 0;
  const double textNowhereMs = MedianMs(repetitions, [&] {
    for (std::size_t i = 0; i < file.LineCount(); ++i) lineHits += nowhere.IsIn(file.Line(i)) ? 1 : 0;
  });

  std::printf("find_in_text: a section file of %.1f MiB, %zu lines, %zu articles, median of %d\n",
              static_cast<double>(kFileBytes) / (1 << 20), file.LineCount(), file.Articles().size(),
              repetitions);
  std::printf("  reading it once (the section list)               %8.2f ms\n", readMs);
  std::printf("  find in the packet, a word found nowhere         %8.2f ms  (%.2f of a 16 ms frame)\n",
              packetNowhereMs, packetNowhereMs / 16.0);
  std::printf("  find in the packet, a place in every article     %8.2f ms  (%.2f of a frame; the cap of %zu places)\n",
              packetEverywhereMs, packetEverywhereMs / 16.0, newskit::news::kMaxHitsKept);
  std::printf("  find in the text shown, every line, found nowhere %7.2f ms  (%.2f of a frame)\n",
              textNowhereMs, textNowhereMs / 16.0);
  if (found + lineHits == 0) std::printf("  (nothing was found where something should be)\n");
  fs::remove_all(dir);
  return 0;
}
