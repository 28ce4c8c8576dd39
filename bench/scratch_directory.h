#pragma once
// A fresh private directory under the system's temporary directory for one benchmark run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace newskit::bench {

// Named newskit-bench-<what>-XXXXXX; nothing when it cannot be made (the reason on stderr).
inline std::optional<std::filesystem::path> MakeScratchDirectory(const std::string& what) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("newskit-bench-" + what + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return std::nullopt;
  }
  return std::filesystem::path(pattern);
}

}  // namespace newskit::bench
