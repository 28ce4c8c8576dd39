#pragma once
// A scratch directory of the fuzz target's own, made on first use and removed when the process
// exits normally, and a way to write and read a file there byte for byte.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace newskit::fuzz {

inline const std::filesystem::path& ScratchDirectory() {
  // Never destroyed, so that the removal at exit still has it.
  static const std::filesystem::path* const directory = [] {
    // In memory where the system has such a place: the targets write files at every input.
    std::string pattern = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/newskit-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return new std::filesystem::path(pattern);
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*directory, ignored);
  }) == 0;
  (void)removedAtExit;
  return *directory;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::abort();
  std::string bytes;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
  if (std::ferror(file) != 0) std::abort();
  std::fclose(file);
  return bytes;
}

}  // namespace newskit::fuzz
