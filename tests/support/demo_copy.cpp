/*
 * Fills a directory with chosen files from the top level of another, matching upper-case
 * extensions only.
 */
#include "support/demo_copy.h"

#include <string>

namespace newskit::test {

namespace fs = std::filesystem;

void CopyDemoDocumentsAndPackets(const fs::path& demo, const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(demo)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".DOC" || extension == ".ZIP")) {
      // Without options copy_file fails when the target exists, so these names must still be free.
      fs::copy_file(entry.path(), directory / entry.path().filename());
    }
  }
}

}  // namespace newskit::test
