#pragma once
// Writes small ZIP archives for tests.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace newskit::test {

struct ZipMember {
  std::string name;
  std::string contents;
};

// A ZIP archive of regular files, deflated, written to `path`.
void WriteZip(const std::filesystem::path& path, const std::vector<ZipMember>& members);

}  // namespace newskit::test
