// Any bytes as a packet archive: unpacking either fails with a reason that fits the notice line or
// succeeds with a file, and afterwards the work directory holds only regular files with valid 8.3
// names, each listed in the result, and nothing else was written.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/host_path.h"
#include "dos/pkunzip.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = [] {
    char pattern[] = "/tmp/newskit-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  const fs::path archive = root / "USAT0000.ZIP";
  const fs::path work = root / "USAT$$$";
  fs::remove_all(work);
  fs::create_directory(work);
  std::FILE* file = std::fopen(archive.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  const auto result = newskit::dos::UnpackArchive(archive.string(), work.string());
  if (result.outcome.Ok() ? result.files.empty()
                          : result.outcome.Reason().size() > newskit::dos::kMaxReasonLength) {
    std::abort();
  }
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != archive && entry.path() != work) std::abort();
  }
  for (const auto& entry : fs::directory_iterator(work)) {
    if (!entry.is_regular_file() || entry.is_symlink()) std::abort();
    const std::string name = entry.path().filename().string();
    if (!newskit::dos::IsValidDosName(name)) std::abort();
    // Whatever stays behind, after a failure too, is a file the result lists.
    if (std::find(result.files.begin(), result.files.end(), name) == result.files.end()) {
      std::abort();
    }
  }
  return 0;
}
