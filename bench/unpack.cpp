// Unpack time: the in-process pkunzip against `unzip -j -o -qq` on the same archive, each run N
// times into a fresh empty directory, the two taking turns in one run so that both see the same
// disk cache and machine load. A run of unzip includes starting the process, as a user would see.
//
// Usage: bench_unpack [runs] [archive]   (defaults 200 and the demo packet)

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dos/pkunzip.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs unzip directly, without a shell; true when it exits with status 0.
bool RunUnzip(const std::string& archive, const std::string& destination) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const char* argv[] = {"unzip", "-j", "-o", "-qq", archive.c_str(), "-d", destination.c_str(),
                          nullptr};
    execvp("unzip", const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every file of a directory with its bytes, to check that both unpackers produced the same.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::directory_iterator(dir)) {
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[item.path().filename().string()] = bytes.str();
  }
  return files;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::string archive = argc > 2 ? argv[2] : std::string(NEWSKIT_DEMO_DIR) + "/USAT1222.ZIP";
  if (runs <= 0 || !fs::is_regular_file(archive)) {
    std::fprintf(stderr, "usage: bench_unpack [runs > 0] [archive]; no archive at %s\n",
                 archive.c_str());
    return 1;
  }
  const auto scratch = newskit::bench::MakeScratchDirectory("unpack");
  if (!scratch) return 1;
  const std::string base = scratch->string();
  const fs::path inProcessDir = fs::path(base) / "in-process";
  const fs::path unzipDir = fs::path(base) / "unzip";

  Clock::duration inProcessTotal{};
  Clock::duration unzipTotal{};
  std::size_t files = 0;
  bool same = true;
  for (int run = 0; run < runs; ++run) {
    fs::create_directory(inProcessDir);
    fs::create_directory(unzipDir);

    const auto startInProcess = Clock::now();
    const newskit::dos::UnpackResult result =
        newskit::dos::UnpackArchive(archive, inProcessDir.string());
    inProcessTotal += Clock::now() - startInProcess;
    if (!result.outcome.Ok()) {
      std::fprintf(stderr, "in-process unpacking failed: %s\n", result.outcome.Reason().c_str());
      fs::remove_all(base);
      return 1;
    }

    const auto startUnzip = Clock::now();
    const bool unzipped = RunUnzip(archive, unzipDir.string());
    unzipTotal += Clock::now() - startUnzip;
    if (!unzipped) {
      std::fprintf(stderr, "unzip -j failed (is unzip installed?)\n");
      fs::remove_all(base);
      return 1;
    }

    if (run == 0) {
      files = result.files.size();
      same = Contents(inProcessDir) == Contents(unzipDir);
    }
    fs::remove_all(inProcessDir);
    fs::remove_all(unzipDir);
  }
  fs::remove_all(base);

  const double inProcessMs = Milliseconds(inProcessTotal);
  const double unzipMs = Milliseconds(unzipTotal);
  std::printf("archive: %s (%zu files, %ju bytes)\n", archive.c_str(), files,
              static_cast<std::uintmax_t>(fs::file_size(archive)));
  std::printf("runs: %d each, taking turns, each into a fresh empty directory\n", runs);
  std::printf("in-process pkunzip: %10.2f ms total, %8.3f ms per run\n", inProcessMs,
              inProcessMs / runs);
  std::printf("unzip -j -o -qq:    %10.2f ms total, %8.3f ms per run (process start included)\n",
              unzipMs, unzipMs / runs);
  std::printf("ratio in-process / unzip: %.3f\n", unzipMs > 0 ? inProcessMs / unzipMs : 0.0);
  std::printf("same files and bytes as unzip: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
