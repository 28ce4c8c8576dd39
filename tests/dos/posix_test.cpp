#include "dos/posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace newskit::dos {
namespace {

// What a stand-in for write(2) was handed, and how it answers: it takes at most `takes` bytes of
// a call, and answers the first calls with the failures listed (-1 with that errno, or 0 for a
// write that takes nothing).
struct WriteScript {
  std::size_t takes = static_cast<std::size_t>(-1);
  std::vector<int> failures;  // errno values; 0 for a write that takes nothing
  std::vector<std::size_t> offered;
  std::string written;
};
WriteScript script;

ssize_t ScriptedWrite(int, const void* bytes, std::size_t count) {
  script.offered.push_back(count);
  if (script.offered.size() <= script.failures.size()) {
    const int failure = script.failures[script.offered.size() - 1];
    if (failure == 0) return 0;
    errno = failure;
    return -1;
  }
  const std::size_t taken = std::min(count, script.takes);
  script.written.append(static_cast<const char*>(bytes), taken);
  return static_cast<ssize_t>(taken);
}

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

struct PieceCase {
  const char* what;
  std::size_t size;
  std::size_t takes;
  std::vector<std::size_t> offered;
};

void PrintTo(const PieceCase& piece, std::ostream* out) { *out << piece.what; }

class WriteAllPieces : public ::testing::TestWithParam<PieceCase> {};

// Every byte arrives once and in order, and no call is handed more than kMostBytesAWrite: a
// buffer of many MiB goes in pieces, a short write is taken up where it stopped.
TEST_P(WriteAllPieces, HandsOverEveryByteInPiecesOfAtMostTheMost) {
  const PieceCase& piece = GetParam();
  script = WriteScript{.takes = piece.takes};
  const std::string bytes = Bytes(piece.size);
  EXPECT_EQ(WriteAll(3, bytes, ScriptedWrite), 0);
  EXPECT_EQ(script.written, bytes);
  EXPECT_EQ(script.offered, piece.offered);
}

constexpr std::size_t kMost = kMostBytesAWrite;

std::vector<std::size_t> FullPiecesThen(std::size_t full, std::size_t last) {
  std::vector<std::size_t> pieces(full, kMost);
  pieces.push_back(last);
  return pieces;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WriteAllPieces,
    ::testing::Values(PieceCase{"nothing", 0, kMost, {}}, PieceCase{"one byte", 1, kMost, {1}},
                      PieceCase{"the most", kMost, kMost, {kMost}},
                      PieceCase{"one past the most", kMost + 1, kMost, {kMost, 1}},
                      PieceCase{"five MiB and three", 5 * 1024 * 1024 + 3, kMost, FullPiecesThen(20, 3)},
                      PieceCase{"short writes", 2500, 1000, {2500, 1500, 500}},
                      PieceCase{"short writes of a large buffer", kMost + 10, kMost - 5,
                                {kMost, 15}}),
    [](const ::testing::TestParamInfo<PieceCase>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// An interrupted write is tried again; a failure ends the writing with its errno; a write that
// takes nothing and says no error means no room is left.
TEST(WriteAll, RetriesAnInterruptionAndTellsAFailure) {
  struct Case {
    std::vector<int> failures;
    int result;
    std::size_t written;
  };
  for (const Case& c : {Case{{EINTR, EINTR}, 0, 10}, Case{{EFBIG}, EFBIG, 0},
                        Case{{EINTR, ENOSPC}, ENOSPC, 0}, Case{{0}, ENOSPC, 0}}) {
    script = WriteScript{.failures = c.failures};
    EXPECT_EQ(WriteAll(3, Bytes(10), ScriptedWrite), c.result) << c.failures.front();
    EXPECT_EQ(script.written.size(), c.written) << c.failures.front();
  }
}

}  // namespace
}  // namespace newskit::dos
