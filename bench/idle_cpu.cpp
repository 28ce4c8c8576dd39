// CPU used while idle: newskit waiting at its main menu against less waiting on a text file, each
// in an 80 x 25 pseudo-terminal for the same time, one after the other in one run.
//
// Usage: bench_idle_cpu [seconds]   (default 10)

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "harness/pty_session.h"
#include "process_cpu.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using newskit::e2e::PtySession;
using newskit::bench::ProcessCpu;
using namespace std::chrono_literals;

struct IdleResult {
  bool ok = false;
  double cpuSeconds = 0;
  double cpuBeforeIdle = 0;  // start-up and first frame, to show the measure sees real work
  bool precise = false;
  std::size_t bytesWhileIdle = 0;
};

// Waits until the program shows `readyText`, lets the first frame settle, then measures its CPU
// over `idle` while reading (and counting) whatever it still writes.
IdleResult MeasureIdle(PtySession& session, const std::string& readyText, std::chrono::seconds idle) {
  IdleResult result;
  if (!session.Started() || !session.WaitForText(readyText, 15s)) {
    std::fprintf(stderr, "did not see \"%s\":\n%s", readyText.c_str(), session.ScreenDump().c_str());
    return result;
  }
  session.WaitForQuiet(500ms, 5s);
  const auto before = ProcessCpu(session.Pid());
  const std::size_t bytesBefore = session.BytesReceived();
  session.Pump(idle);
  const auto after = ProcessCpu(session.Pid());
  if (!before || !after || !session.Running()) {
    std::fprintf(stderr, "could not read the CPU time of process %d\n", static_cast<int>(session.Pid()));
    return result;
  }
  result.ok = true;
  result.cpuSeconds = after->seconds - before->seconds;
  result.cpuBeforeIdle = before->seconds;
  result.precise = after->precise;
  result.bytesWhileIdle = session.BytesReceived() - bytesBefore;
  return result;
}

void Report(const char* name, const IdleResult& r, std::chrono::seconds idle) {
  std::printf("%-8s idle CPU over %lld s: %.9f s (%s), %zu bytes written while idle; "
              "CPU before going idle: %.6f s\n",
              name, static_cast<long long>(idle.count()), r.cpuSeconds,
              r.precise ? "scheduler ns" : "clock ticks", r.bytesWhileIdle, r.cpuBeforeIdle);
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds idle(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);

  const auto scratch = newskit::bench::MakeScratchDirectory("idle");
  if (!scratch) return 1;
  const fs::path dir = *scratch;
  {
    std::ofstream text(dir / "lines.txt");
    for (int i = 1; i <= 200; ++i) text << "An idle line of text, number " << i << "\n";
  }

  PtySession::Options options;
  options.workingDirectory = dir / "newskit";
  fs::create_directory(options.workingDirectory);
  options.argv = {NEWSKIT_BINARY};
  IdleResult newskit;
  {
    PtySession session(options);
    newskit = MeasureIdle(session, "NEWSKIT: Main Menu", idle);
  }

  options.workingDirectory = dir;
  options.argv = {"less", "lines.txt"};
  options.environment = {{"LESS", std::nullopt}, {"LESSOPEN", std::nullopt}};
  IdleResult less;
  {
    PtySession session(options);
    less = MeasureIdle(session, "An idle line of text, number 1", idle);
  }

  std::error_code ignored;
  fs::remove_all(dir, ignored);

  if (!newskit.ok || !less.ok) return 1;
  Report("newskit", newskit, idle);
  Report("less", less, idle);
  std::printf("newskit idle CPU <= less idle CPU: %s\n",
              newskit.cpuSeconds <= less.cpuSeconds ? "yes" : "no");
  return 0;
}
