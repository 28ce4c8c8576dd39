// Any bytes as a text file: every line is read without line-end bytes, none is longer than the
// line cap, and reading always ends.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string directory = [] {
    char pattern[] = "/tmp/newskit-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  // The same file by its DOS name: the drive, then the host path with backslashes.
  static const std::string dosName = [] {
    std::string name = "C:" + directory + "/INPUT.TXT";
    for (char& c : name) c = c == '/' ? '\\' : c;
    return name;
  }();
  std::FILE* file = std::fopen((directory + "/INPUT.TXT").c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  auto reader = newskit::dos::TextFileReader::Open(dosName);
  if (!reader) std::abort();
  std::string line;
  std::size_t lines = 0;
  while (reader->ReadLine(line)) {
    if (line.size() > newskit::dos::kMaxLineLength) std::abort();
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (++lines > size + 1) std::abort();
  }
  if (!reader->AtEnd() && !reader->Failed()) std::abort();
  return 0;
}
