// Any bytes as a packet archive: unpacking either fails with a reason that fits the notice line or
// succeeds with a file, and afterwards the work directory holds only regular files with valid 8.3
// names (in CP437, which the host name spells in UTF-8), each listed in the result, and nothing
// else was written.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
  return 0;
}
