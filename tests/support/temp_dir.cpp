/*
 * Gives a test its own directory tree, with file helpers that resolve names below it. The
 * constructor creates the directory, Enter optionally makes it current, and the destructor goes
 * back before deleting it.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace newskit::test {

namespace fs = std::filesystem;

std::vector<std::string> EntryNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so it needs a writable string.
  std::string pattern = (fs::temp_directory_path() / "newskit-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
  if (entered_) {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  // Errors are swallowed from here on, as a destructor must not throw.
  std::error_code ignored;
  // Tests may leave read-only entries behind; make everything writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::DosPath() const {
  // Only the drive and the slashes change, not the case: /tmp/a gives C:\tmp\a here.
  std::string dos = "C:";
  for (char c : path_.string()) dos += c == '/' ? '\\' : c;
  return dos;
}

void TempDir::Enter() {
  // Saved on the first call only; a second would record the temporary directory itself.
  if (!entered_) previous_ = fs::current_path();
  fs::current_path(path_);
  entered_ = true;
}

fs::path TempDir::Write(std::string_view relativePath, std::string_view contents) const {
  // The name must be relative, since joining an absolute path discards path_.
  const fs::path file = path_ / fs::path(relativePath);
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return file;
}

std::string TempDir::Read(std::string_view relativePath) const {
  std::ifstream in(path_ / fs::path(relativePath), std::ios::binary);
  std::ostringstream contents;
  // A file that cannot be opened reads as an empty string; Exists tells the two apart.
  contents << in.rdbuf();
  return contents.str();
}

bool TempDir::Exists(std::string_view relativePath) const {
  return fs::exists(path_ / fs::path(relativePath));
}

}  // namespace newskit::test
