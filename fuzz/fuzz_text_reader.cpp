// Any bytes as a text file, read by the text reader and by a plain reading of the same bytes
// written here from the rules of LINE INPUT: both must give the same lines, the same end and the
// same failure; the lines of the same bytes held in memory (TextLines) must be the same too. The reader reads the file by its DOS name, and the same bytes through a stream
// that hands them out in pieces of a size the input chooses, so that the reader's buffer ends
// anywhere, and that may fail with a read error where the bytes end.
//
// Input: byte 0 chooses the piece size (1 to 64) and whether the stream fails at the end; the rest
// is the file.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"

#include "line_rules.h"
#include "scratch.h"

namespace {

using newskit::dos::TextFileReader;
using newskit::fuzz::Expected;
using newskit::fuzz::ReadByTheRules;

struct Pieces {
  std::string bytes;
  std::size_t piece;
  bool failAtEnd;
  std::size_t at = 0;
};

std::FILE* InPieces(std::string bytes, std::size_t piece, bool failAtEnd) {
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto* source = static_cast<Pieces*>(cookie);
    if (source->at == source->bytes.size() && source->failAtEnd) {
      errno = EIO;
      return -1;
    }
    const std::size_t n = std::min({size, source->piece, source->bytes.size() - source->at});
    source->bytes.copy(buffer, n, source->at);
    source->at += n;
    return static_cast<ssize_t>(n);
  };
  io.close = [](void* cookie) {
    delete static_cast<Pieces*>(cookie);
    return 0;
  };
  return fopencookie(new Pieces{std::move(bytes), piece, failAtEnd}, "rb", io);
}

// Reads every line, asking AtEnd before each, and checks all against the rules.
void Check(TextFileReader& reader, const Expected& expected) {
  std::string line;
  for (const std::string& wanted : expected.lines) {
    if (reader.AtEnd() || reader.Failed()) std::abort();
    if (!reader.ReadLine(line) || line != wanted) std::abort();
  }
  line = "left over";
  if (reader.ReadLine(line) || !line.empty()) std::abort();
  if (!reader.AtEnd() || reader.Failed() != expected.failed) std::abort();
  if (reader.ReadLine(line)) std::abort();  // the end stays the end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string directory = newskit::fuzz::ScratchDirectory().string();
  // The same file by its DOS name: the drive, then the host path with backslashes.
  static const std::string dosName = [] {
    std::string name = "C:" + directory + "/INPUT.TXT";
    for (char& c : name) c = c == '/' ? '\\' : c;
    return name;
  }();
  const std::size_t piece = 1 + data[0] % 64;
  const bool failAtEnd = (data[0] & 0x40) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  newskit::fuzz::WriteFile(directory + "/INPUT.TXT", bytes);
  auto named = TextFileReader::Open(dosName);
  if (!named) std::abort();
  Check(*named, ReadByTheRules(bytes, false));

  auto inPieces = TextFileReader::Adopt(InPieces(bytes, piece, failAtEnd));
  if (!inPieces) std::abort();
  Check(*inPieces, ReadByTheRules(bytes, failAtEnd));

  newskit::dos::TextLines inMemory(bytes);
  std::vector<std::string> lines;
  for (std::string_view line; inMemory.Next(line);) lines.emplace_back(line);
  if (lines != ReadByTheRules(bytes, false).lines) std::abort();
  return 0;
}
