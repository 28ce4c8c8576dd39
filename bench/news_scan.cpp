// Reading a packet's largest files: ExtractSectionTitles over a HEADLINE.USA of 16 MiB (the
// largest entry the unpacking lets through), ScanArticleTitles over a section file of 16 MiB, and
// the text reader alone over the same section file, each against `grep -c ':'` on the same file.
// grep runs as a process of its own, so its time includes starting it. All of them take turns
// over the repetitions of one run; the medians are compared as ratios.
//
// Then the peak memory of each scan: it runs in a forked child, whose ru_maxrss comes from wait4,
// over the 16 MiB files and over files of 1 MiB, so that a peak growing with the file shows.
//
// The files are written by this bench into a temporary directory, removed at the end: section
// files of articles (a blank line, a title ending in ":", a few indented text lines of 60 to 72
// characters) and a headline file of section headers, each with its indented headlines.
//
// Usage: bench_news_scan [repetitions]   (default 15)

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "news/packet_files.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLargeFile = 16u << 20;
constexpr std::size_t kSmallFile = 1u << 20;
// The most a scan's peak may grow from the 1 MiB to the 16 MiB file and still count as not
// growing with the file: far above the page-sized noise of a peak, far below a copy of the file.
constexpr long kFlatGrowthKiB = 256;

// A deterministic stream of words, so every run writes the same files.
class Words {
 public:
  const char* Next() {
    seed_ = seed_ * 1103515245u + 12345u;
    return kWords[(seed_ >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  unsigned Below(unsigned n) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) % n;
  }

 private:
  static constexpr const char* kWords[] = {
      "board",   "packet",  "reader",   "weather", "county", "market",  "harbour",  "council",
      "school",  "bridge",  "festival", "orchard", "railway", "ferry", "senate",  "budget",
      "airline", "rates",   "quarter",  "farmers", "league", "coach",   "season",   "profits",
      "storm",   "tickets", "hospital", "doctors", "trade",  "exports", "election", "voters"};
  unsigned seed_ = 20240601u;
};

std::string Capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// An indented line of words whose length, indent included, is between `low` and `high`.
std::string IndentedLine(Words& words, std::size_t indent, std::size_t low, std::size_t high) {
  const std::size_t length = low + words.Below(static_cast<unsigned>(high - low + 1));
  std::string line(indent, ' ');
  while (line.size() < length) {
    if (line.size() > indent) line += ' ';
    line += words.Next();
  }
  line.resize(length);
  if (line.back() == ' ') line.back() = '.';
  return line;
}

struct Written {
  std::size_t bytes = 0;
  std::size_t lines = 0;
  std::size_t longest = 0;  // the longest line, its line end left out
  std::size_t titles = 0;   // what the scan of this file should find
};

// Appends a line with CR LF to the block being written and counts it.
void Put(std::string& block, Written& written, const std::string& line) {
  block += line;
  block += "\r\n";
  ++written.lines;
  written.longest = std::max(written.longest, line.size());
}

// Writes blocks made by `next` while the file stays within `limit` bytes; each block is written as
// soon as it is made, so the bench never holds a file in memory.
template <typename Next>
std::optional<Written> WriteFile(const fs::path& path, std::size_t limit, Next next) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::nullopt;
  Written written;
  while (true) {
    std::string block;
    Written counts;
    next(block, counts);
    if (written.bytes + block.size() > limit) break;
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) break;
    written.bytes += block.size();
    written.lines += counts.lines;
    written.titles += counts.titles;
    written.longest = std::max(written.longest, counts.longest);
  }
  if (std::fclose(file) != 0) return std::nullopt;
  return written;
}

// A section file: articles, each a blank line, its title and a few indented text lines.
std::optional<Written> WriteSectionFile(const fs::path& path, std::size_t limit) {
  Words words;
  int article = 0;
  return WriteFile(path, limit, [&](std::string& block, Written& counts) {
    Put(block, counts, "");
    std::string title;
    for (unsigned n = 2 + words.Below(4); n > 0; --n) {
      if (!title.empty()) title += ' ';
      title += words.Next();
    }
    Put(block, counts, Capitals(title) + ":");
    ++counts.titles;
    for (unsigned n = 3 + words.Below(6); n > 0; --n) {
      std::string line = IndentedLine(words, 3, 60, 72);
      // Now and then a time of day, so that grep meets colons in the text too.
      if (++article % 7 == 0 && n == 1) line.replace(10, 9, " at 10:30");
      Put(block, counts, line);
    }
  });
}

// A headline file: four header lines, then the sections over and over, each a header and its
// indented headlines, a blank line after them. WEATHER and SNAPSHOTS are not listed.
std::optional<Written> WriteHeadlineFile(const fs::path& path, std::size_t limit) {
  static const char* const kHeaders[] = {"NEWS", "BANKING & ECONOMY", "SPORTS", "WEATHER",
                                         "HEALTH", "TECHNOLOGY", "SNAPSHOTS", "TRAVEL"};
  Words words;
  bool first = true;
  std::size_t section = 0;
  return WriteFile(path, limit, [&](std::string& block, Written& counts) {
    if (first) {
      for (const char* line : {"USA TODAY", "NEWS PACKET FOR THE DAY", "HEADLINES", ""}) {
        Put(block, counts, line);
      }
      first = false;
    }
    const std::string header = kHeaders[section++ % (sizeof kHeaders / sizeof *kHeaders)];
    Put(block, counts, header);
    if (header != "WEATHER" && header != "SNAPSHOTS") ++counts.titles;
    for (unsigned n = 10 + words.Below(20); n > 0; --n) {
      Put(block, counts, IndentedLine(words, 1, 40, 70));
    }
    Put(block, counts, "");
  });
}

// grep's full path on PATH, or nothing.
std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/bin:/usr/bin";
  while (true) {
    const auto colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
    if (colon == std::string::npos) return std::nullopt;
    rest.erase(0, colon + 1);
  }
}

// User and system time, in ms, from a rusage.
double CpuMs(const rusage& usage) {
  return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) / 1e3;
}

double OwnCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return CpuMs(usage);
}

// Runs `grep -c : file` directly, without a shell; the count it printed, or nothing. grep exits
// with 1 when no line matched. `cpuMs` gets the CPU time the process used.
std::optional<long> RunGrep(const std::string& grep, const fs::path& file,
                            double* cpuMs = nullptr) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const char* argv[] = {grep.c_str(), "-c", ":", file.c_str(), nullptr};
    ::execv(grep.c_str(), const_cast<char* const*>(argv));
    _exit(127);
  }
  ::close(out[1]);
  std::string printed;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno != EINTR) break;
    if (n > 0) printed.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (cpuMs != nullptr) *cpuMs = CpuMs(usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
  return std::strtol(printed.c_str(), nullptr, 10);
}

// The lines of a file as the reader reads them, one at a time; 0 when it failed.
std::size_t CountLines(const char* dosName) {
  auto reader = newskit::dos::TextFileReader::Open(dosName);
  if (!reader) return 0;
  std::size_t lines = 0;
  std::string line;
  while (reader->ReadLine(line)) ++lines;
  return reader->Failed() ? 0 : lines;
}

// The bytes a list of titles holds: the vector's room and every title longer than fits inside
// its string object.
std::size_t HeldBytes(const std::vector<std::string>& titles) {
  std::size_t bytes = titles.capacity() * sizeof(std::string);
  for (const std::string& title : titles) {
    if (title.capacity() > std::string().capacity()) bytes += title.capacity() + 1;
  }
  return bytes;
}

// The scans measured. Each answers what it found: titles or lines, or for ExtractSectionTitles,
// which keeps nothing, 1 when it succeeded; what it wrote is counted apart, untimed.
std::size_t ExtractTitles() { return newskit::news::ExtractSectionTitles().Ok() ? 1 : 0; }
std::size_t WrittenTitles() { return CountLines("STITLES.OLR"); }
std::size_t ScanTitles() { return newskit::news::ScanArticleTitles("NEWS.USA").size(); }
std::size_t ReadEveryLine() { return CountLines("NEWS.USA"); }

// The bytes held by what ScanArticleTitles returns: the part of its peak that is its answer.
std::size_t ScanAnswerBytes() { return HeldBytes(newskit::news::ScanArticleTitles("NEWS.USA")); }

struct Scan {
  const char* name;
  const char* file;  // the file it reads and grep is run on
  std::size_t (*run)();
  std::size_t (*found)();  // what it found, after a run; null: what `run` answered
  bool findsTitles;  // false: it counts lines
  std::size_t (*answerBytes)();  // null when it keeps no answer in memory
};

const Scan kScans[] = {
    {"ExtractSectionTitles", "HEADLINE.USA", ExtractTitles, WrittenTitles, true, nullptr},
    {"ScanArticleTitles", "NEWS.USA", ScanTitles, nullptr, true, ScanAnswerBytes},
    {"TextFileReader, every line", "NEWS.USA", ReadEveryLine, nullptr, false, nullptr},
};

// The peak resident memory (KiB) of a forked child that runs `run` in `dir`; -1 when it failed.
long PeakOfChild(const fs::path& dir, std::size_t (*run)()) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(1);
    _exit(run == nullptr || run() > 0 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 15;
  if (repetitions <= 0) {
    std::fprintf(stderr, "usage: bench_news_scan [repetitions > 0]\n");
    return 1;
  }
  const auto scratch = newskit::bench::MakeScratchDirectory("news");
  if (!scratch) return 1;
  const fs::path base = *scratch;
  const fs::path large = base / "large";
  const fs::path small = base / "small";
  const fs::path start = fs::current_path();
  auto finish = [&](int status) {
    std::error_code ignored;
    fs::current_path(start, ignored);
    fs::remove_all(base, ignored);
    return status;
  };
  fs::create_directory(large);
  fs::create_directory(small);
  const auto headline = WriteHeadlineFile(large / "HEADLINE.USA", kLargeFile);
  const auto section = WriteSectionFile(large / "NEWS.USA", kLargeFile);
  const auto smallHeadline = WriteHeadlineFile(small / "HEADLINE.USA", kSmallFile);
  const auto smallSection = WriteSectionFile(small / "NEWS.USA", kSmallFile);
  if (!headline || !section || !smallHeadline || !smallSection) {
    std::fprintf(stderr, "could not write the files in %s\n", base.c_str());
    return finish(1);
  }
  const Written* writtenFor[] = {&*headline, &*section, &*section};

  std::printf("files written by this bench (CR LF lines), removed at the end:\n");
  std::printf("  HEADLINE.USA %9zu bytes, %7zu lines, longest %zu bytes, %zu listed headers\n",
              headline->bytes, headline->lines, headline->longest, headline->titles);
  std::printf("  NEWS.USA     %9zu bytes, %7zu lines, longest %zu bytes, %zu articles\n",
              section->bytes, section->lines, section->longest, section->titles);
  std::printf("  and the same of at most %zu bytes for the memory comparison\n", kSmallFile);

  // Memory first, while this process is still small: a child starts with its parent's pages.
  const long idlePeak = PeakOfChild(large, nullptr);
  long peaks[3][2] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    peaks[i][0] = PeakOfChild(small, kScans[i].run);
    peaks[i][1] = PeakOfChild(large, kScans[i].run);
    if (peaks[i][0] < 0 || peaks[i][1] < 0) {
      std::fprintf(stderr, "%s failed in a child\n", kScans[i].name);
      return finish(1);
    }
  }

  // What each scan returns, measured in this process once the children are done.
  long answerKiB[3][2] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    if (kScans[i].answerBytes == nullptr) continue;
    fs::current_path(small);
    answerKiB[i][0] = static_cast<long>(kScans[i].answerBytes() / 1024);
    fs::current_path(large);
    answerKiB[i][1] = static_cast<long>(kScans[i].answerBytes() / 1024);
  }

  const std::optional<std::string> grep = FindOnPath("grep");
  fs::current_path(large);
  // One round unmeasured, so that every file is in the page cache for everyone.
  std::size_t ran[3] = {};
  std::size_t found[3] = {};
  std::optional<long> grepCount[3];
  for (std::size_t i = 0; i < 3; ++i) {
    ran[i] = kScans[i].run();
    found[i] = kScans[i].found != nullptr ? kScans[i].found() : ran[i];
    if (grep) grepCount[i] = RunGrep(*grep, kScans[i].file);
  }
  bool right = true;
  for (std::size_t i = 0; i < 3; ++i) {
    const Written& written = *writtenFor[i];
    const std::size_t expected = kScans[i].findsTitles ? written.titles : written.lines;
    if (found[i] != expected) {
      std::fprintf(stderr, "%s found %zu, the file holds %zu\n", kScans[i].name, found[i],
                   expected);
      right = false;
    }
  }
  const bool grepRuns = grep && grepCount[0] && grepCount[1];
  if (grep && !grepRuns) std::printf("grep at %s did not run as expected\n", grep->c_str());

  // Wall-clock time, which the goal is about, and CPU time, which a busy machine disturbs less.
  std::vector<double> times[3], grepTimes[3], cpu[3], grepCpu[3];
  for (int r = 0; r < repetitions; ++r) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (grepRuns) {
        double cpuMs = 0;
        const auto t0 = Clock::now();
        if (!RunGrep(*grep, kScans[i].file, &cpuMs)) right = false;
        grepTimes[i].push_back(Milliseconds(Clock::now() - t0));
        grepCpu[i].push_back(cpuMs);
      }
      const double cpu0 = OwnCpuMs();
      const auto t0 = Clock::now();
      if (kScans[i].run() != ran[i]) right = false;
      times[i].push_back(Milliseconds(Clock::now() - t0));
      cpu[i].push_back(OwnCpuMs() - cpu0);
    }
  }

  std::printf("\ntime: %d repetitions, taking turns, medians in ms", repetitions);
  std::printf(grepRuns ? "; grep -c ':' runs as a process, its start included\n"
                       : "; grep not found on PATH: its column and the 2x goal are skipped\n");
  std::printf("  %-28s %-13s %8s %8s %7s   %8s %8s %7s\n", "", "", "wall", "", "", "CPU", "", "");
  std::printf("  %-28s %-13s %8s %8s %7s   %8s %8s %7s\n", "scan", "file", "ms", "grep ms", "ratio",
              "ms", "grep ms", "ratio");
  double ratios[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    const double ours = Median(times[i]);
    const double oursCpu = Median(cpu[i]);
    if (grepRuns) {
      const double theirs = Median(grepTimes[i]);
      const double theirsCpu = Median(grepCpu[i]);
      ratios[i] = theirs > 0 ? ours / theirs : 0;
      std::printf("  %-28s %-13s %8.2f %8.2f %7.2f   %8.2f %8.2f %7.2f\n", kScans[i].name,
                  kScans[i].file, ours, theirs, ratios[i], oursCpu, theirsCpu,
                  theirsCpu > 0 ? oursCpu / theirsCpu : 0.0);
    } else {
      std::printf("  %-28s %-13s %8.2f %8s %7s   %8.2f %8s %7s\n", kScans[i].name, kScans[i].file,
                  ours, "-", "-", oursCpu, "-", "-");
    }
  }
  if (grepRuns) {
    std::printf("  (lines with a colon, counted by grep: %ld in HEADLINE.USA, %ld in NEWS.USA)\n",
                *grepCount[0], *grepCount[1]);
  }

  std::printf("\npeak memory: ru_maxrss of a forked child, KiB (a child that does nothing: %ld)\n",
              idlePeak);
  std::printf("  %-28s %12s %12s %10s   %s\n", "scan", "1 MiB file", "16 MiB file", "growth",
              "of which the answer it returns");
  for (std::size_t i = 0; i < 3; ++i) {
    std::printf("  %-28s %12ld %12ld %10ld   %ld\n", kScans[i].name, peaks[i][0], peaks[i][1],
                peaks[i][1] - peaks[i][0], answerKiB[i][1] - answerKiB[i][0]);
  }

  std::printf("\ngoals:\n");
  for (std::size_t i = 0; i < 3; ++i) {
    if (grepRuns) {
      std::printf("  %s at most 2x grep -c ':' (wall clock): %s (%.2fx)\n", kScans[i].name,
                  ratios[i] <= 2.0 ? "yes" : "no", ratios[i]);
    } else {
      std::printf("  %s at most 2x grep -c ':': not measured, no grep\n", kScans[i].name);
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const long growth = peaks[i][1] - peaks[i][0];
    std::printf("  %s peak memory bounded by the longest line, not the file size: %s "
                "(grew %ld KiB from the 1 MiB to the 16 MiB file; up to %ld KiB counts as flat)\n",
                kScans[i].name, growth <= kFlatGrowthKiB ? "yes" : "no", growth, kFlatGrowthKiB);
    const long answerGrowth = answerKiB[i][1] - answerKiB[i][0];
    if (answerGrowth > 0) {
      std::printf("    leaving out the answer it returns (%ld KiB more for the larger file): %s\n",
                  answerGrowth, growth - answerGrowth <= kFlatGrowthKiB ? "yes" : "no");
    }
  }
  if (!right) std::printf("a scan found other titles or lines than the files hold: NO\n");
  return finish(right ? 0 : 1);
}
