// Launch to the first screen: newskit until its credits screen shows whole (its last line), against less until the first
// line of a text file shows, each started afresh in an 80 x 25 pseudo-terminal, taking turns in
// one run; the median of each, their ratio, and the shared objects each process maps once its
// screen is up (from /proc/<pid>/maps). The wall-clock time a busy machine stretches; the CPU
// time each has used when its screen is up (the scheduler's count) it does not, so both are told,
// and the median of the ratios of each pair of launches, which a load that changes during the run
// moves less.
//
// Usage: bench_launch [runs] [newskit binary]   (default 100 and the one built here)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "process_cpu.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using newskit::e2e::PtySession;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The shared objects a process maps, by file name.
std::set<std::string> SharedObjects(pid_t pid) {
  std::set<std::string> objects;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t path = line.find('/');
    if (path == std::string::npos) continue;
    const std::string name = fs::path(line.substr(path)).filename().string();
    if (name.find(".so") != std::string::npos) objects.insert(name);
  }
  return objects;
}

struct Launch {
  double milliseconds = -1;
  double cpuMilliseconds = -1;
  std::set<std::string> objects;
};

Launch Measure(const PtySession::Options& options, const std::string& shown) {
  Launch launch;
  const auto start = Clock::now();
  PtySession session(options);
  if (!session.Started() || !session.WaitForText(shown, 15s)) {
    std::fprintf(stderr, "did not see \"%s\":\n%s", shown.c_str(), session.ScreenDump().c_str());
    return launch;
  }
  launch.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (const auto cpu = newskit::bench::ProcessCpu(session.Pid())) launch.cpuMilliseconds = cpu->seconds * 1e3;
  launch.objects = SharedObjects(session.Pid());
  return launch;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void List(const char* name, const std::set<std::string>& objects) {
  std::printf("%s maps %zu shared objects:", name, objects.size());
  for (const std::string& object : objects) std::printf(" %s", object.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const auto scratch = newskit::bench::MakeScratchDirectory("launch");
  if (!scratch) return 1;
  const fs::path dir = *scratch;
  {
    std::ofstream text(dir / "lines.txt");
    for (int i = 1; i <= 200; ++i) text << "A line of text to page through, number " << i << "\n";
  }
  PtySession::Options newskit;
  newskit.workingDirectory = dir / "newskit";
  fs::create_directory(newskit.workingDirectory);
  newskit.argv = {argc > 2 ? argv[2] : NEWSKIT_BINARY};
  PtySession::Options less;
  less.workingDirectory = dir;
  less.argv = {"less", "lines.txt"};
  less.environment = {{"LESS", std::nullopt}, {"LESSOPEN", std::nullopt}};

  std::vector<double> newskitTimes;
  std::vector<double> lessTimes;
  std::vector<double> newskitCpu;
  std::vector<double> lessCpu;
  Launch newskitLaunch;
  Launch lessLaunch;
  for (int run = 0; run < runs; ++run) {
    newskitLaunch = Measure(newskit, "Your telephone number here");
    lessLaunch = Measure(less, "A line of text to page through, number 1");
    if (newskitLaunch.milliseconds < 0 || lessLaunch.milliseconds < 0) return 1;
    newskitTimes.push_back(newskitLaunch.milliseconds);
    lessTimes.push_back(lessLaunch.milliseconds);
    newskitCpu.push_back(newskitLaunch.cpuMilliseconds);
    lessCpu.push_back(lessLaunch.cpuMilliseconds);
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);

  const double newskitMedian = Median(newskitTimes);
  const double lessMedian = Median(lessTimes);
  std::printf("launch to the first screen, median of %d runs each, taking turns:\n", runs);
  std::printf("  newskit (credits) %8.2f ms   less (first line) %8.2f ms   ratio %.3f (goal at most 1.2)\n",
              newskitMedian, lessMedian, newskitMedian / lessMedian);
  std::printf("  CPU used by then:   newskit %8.2f ms   less %8.2f ms   ratio %.3f\n", Median(newskitCpu),
              Median(lessCpu), Median(newskitCpu) / Median(lessCpu));
  // Each launch against the one of less right after it: a machine whose load changes during the
  // run moves both alike, where the two medians above may each be taken from another stretch.
  std::vector<double> wallRatios;
  std::vector<double> cpuRatios;
  for (std::size_t i = 0; i < newskitTimes.size(); ++i) {
    wallRatios.push_back(newskitTimes[i] / lessTimes[i]);
    cpuRatios.push_back(newskitCpu[i] / lessCpu[i]);
  }
  std::printf("  median of the ratios of each pair taken in turn: wall %.3f, CPU %.3f\n", Median(wallRatios),
              Median(cpuRatios));
  List("  newskit", newskitLaunch.objects);
  List("  less   ", lessLaunch.objects);
  return 0;
}
