#pragma once
// The lines of a text file by the rules of LINE INPUT alone, one byte at a time, for the fuzz
// targets to hold the readers to: a Ctrl+Z ends the file; a line ends at CR LF, LF or CR; it keeps
// its first kMaxLineLength bytes.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"
#include "oracle.h"

namespace newskit::fuzz {

struct Expected {
  std::vector<std::string> lines;
  bool failed = false;
};

// `failAtEnd`: a read error follows the last byte, so a last line that has not ended is lost (a
// line that ended in CR is kept: its end was read before the error) and the reading ends failed,
// unless a Ctrl+Z came first.
NEWSKIT_FUZZ_ORACLE inline Expected ReadByTheRules(std::string_view bytes, bool failAtEnd = false) {
  Expected expected;
  const std::size_t ctrlZ = bytes.find('\x1A');
  expected.failed = failAtEnd && ctrlZ == std::string_view::npos;
  bytes = bytes.substr(0, ctrlZ);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t start = i;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    const std::string line(bytes.substr(start, std::min(i - start, dos::kMaxLineLength)));
    if (i == bytes.size() && expected.failed) break;  // no line end before the error
    if (i < bytes.size()) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++i;
    }
    expected.lines.push_back(line);
  }
  return expected;
}

}  // namespace newskit::fuzz
