// Any bytes as a packet archive: unpacking either fails with a reason that fits the notice line or
// succeeds with a file, and afterwards the work directory holds only regular files with valid 8.3
// names (in CP437, which the host name spells in UTF-8), each listed in the result, and nothing
// else was written. Read into memory, the same bytes give the same outcome in the same words and,
// on success, the files the work directory holds, byte for byte.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "dos/host_path.h"
#include "dos/pkunzip.h"

#include "scratch.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = newskit::fuzz::ScratchDirectory();
  const fs::path archive = root / "USAT0000.ZIP";
  const fs::path work = root / "USAT$$$";
  fs::remove_all(work);
  fs::create_directory(work);
  newskit::fuzz::WriteFile(archive, std::string_view(reinterpret_cast<const char*>(data), size));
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
    // The host spells the DOS name in UTF-8: a name of eight CP437 letters may take 24 bytes.
    const std::string name = entry.path().filename().string();
    const auto dosName = newskit::cp437::FromUtf8(name);
    if (!dosName || !newskit::dos::IsValidDosName(*dosName)) std::abort();
    // Whatever stays behind, after a failure too, is a file the result lists.
    if (std::find(result.files.begin(), result.files.end(), name) == result.files.end()) {
      std::abort();
    }
  }

  static const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const auto read = newskit::dos::ReadArchive(rootFd, archive.filename().string(),
                                              [](std::string_view) { return true; });
  if (read.outcome.Ok() != result.outcome.Ok() || read.outcome.Reason() != result.outcome.Reason()) {
    std::abort();
  }
  std::map<std::string, std::string> inMemory;
  for (const auto& file : read.files) {
    if (!inMemory.emplace(newskit::cp437::ToUtf8(file.dosName), file.bytes).second) std::abort();
  }
  if (!result.outcome.Ok()) {
    if (!inMemory.empty()) std::abort();
    return 0;
  }
  std::map<std::string, std::string> onDisk;
  for (const auto& entry : fs::directory_iterator(work)) {
    onDisk.emplace(entry.path().filename().string(), newskit::fuzz::ReadFile(entry.path()));
  }
  if (inMemory != onDisk) std::abort();
  return 0;
}
