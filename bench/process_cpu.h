#pragma once
// The CPU time a process has used so far, as the kernel counts it.

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace newskit::bench {

struct CpuSample {
  double seconds = 0;  // user + system time of the process
  bool precise = false;  // from the scheduler's nanosecond count rather than clock ticks
};

// The scheduler's own count of time on the CPU (nanoseconds) when the kernel offers it, else
// utime + stime in clock ticks.
inline std::optional<CpuSample> ProcessCpu(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  {
    std::ifstream schedstat(proc + "/schedstat");
    unsigned long long runNs = 0;
    if (schedstat >> runNs) return CpuSample{static_cast<double>(runNs) / 1e9, true};
  }
  std::ifstream statFile(proc + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold blanks.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return CpuSample{static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK)),
                   false};
}

}  // namespace newskit::bench
