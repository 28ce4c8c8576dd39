#pragma once
// A fresh temporary directory for one test, removed with everything in it afterwards. While it is
// entered it is the process's current directory; the previous one comes back on leaving.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace newskit::test {

// The names of the entries of a directory, in sorted order.
std::vector<std::string> EntryNames(const std::filesystem::path& directory);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The directory in the DOS form the program uses ("C:\TMP\NEWSKIT-AB12").
  std::string DosPath() const;

  // Makes it the current directory until the TempDir ends.
  void Enter();

  // Writes a file below the directory (parent directories made as needed), byte for byte.
  std::filesystem::path Write(std::string_view relativePath, std::string_view contents) const;
  std::string Read(std::string_view relativePath) const;
  bool Exists(std::string_view relativePath) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

}  // namespace newskit::test
