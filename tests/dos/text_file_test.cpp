#include "dos/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

#include "dos/host_file.h"
#include "support/chunked_stream.h"
#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::InChunks;
using test::TempDir;
namespace fs = std::filesystem;

struct ReadCase {
  std::string label;
  std::string contents;
  std::vector<std::string> lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

std::vector<std::string> ReadAll(std::string_view dosName) {
  auto reader = TextFileReader::Open(dosName);
  EXPECT_TRUE(reader);
  std::vector<std::string> lines;
  if (!reader) return lines;
  std::string line;
  while (reader->ReadLine(line)) lines.push_back(line);
  EXPECT_TRUE(reader->AtEnd());
  EXPECT_FALSE(reader->Failed());
  return lines;
}

// Every line a reader gives, each after AtEnd() said more was to come.
std::vector<std::string> ReadAll(TextFileReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    if (!reader.ReadLine(line)) break;
    lines.push_back(line);
  }
  return lines;
}

class LineInput : public ::testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_P(LineInput, SplitsLinesTheBasicWay) {
  dir_.Write("section.usa", GetParam().contents);
  EXPECT_EQ(ReadAll("SECTION.USA"), GetParam().lines);
}

TEST_P(LineInput, SplitsTheSameWhereverAReadEnds) {
  // Chunks of 1 put a read's end between every two bytes: a CR LF split across two reads, a CR
  // last in one read and text first in the next, a Ctrl+Z first in a read.
  for (const std::size_t chunk : {1, 2, 3, 5, 16, 17, 4096}) {
    auto reader = TextFileReader::Adopt(InChunks(GetParam().contents, chunk));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ReadAll(*reader), GetParam().lines) << "chunks of " << chunk;
    std::string line = "left over";
    EXPECT_FALSE(reader->ReadLine(line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(reader->AtEnd());
    EXPECT_FALSE(reader->Failed());
  }
}

// A text read whole into memory (an archive's file) is cut into the same lines.
TEST_P(LineInput, SplitsTheSameHeldInMemory) {
  TextLines text(GetParam().contents);
  std::vector<std::string> lines;
  std::string_view line;
  while (text.Next(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, GetParam().lines);
  EXPECT_FALSE(text.Next(line));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LineInput,
    ::testing::Values(
        ReadCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        ReadCase{"Lf", "one\ntwo\n", {"one", "two"}}, ReadCase{"Cr", "one\rtwo\r", {"one", "two"}},
        ReadCase{"Mixed", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}},
        ReadCase{"NoFinalEnd", "one\r\ntwo", {"one", "two"}},
        ReadCase{"EmptyLines", "\r\n\r\nx\r\n", {"", "", "x"}}, ReadCase{"Empty", "", {}},
        ReadCase{"CtrlZMidLine", std::string("one\r\ntw\x1Ao\r\nthree\r\n"), {"one", "tw"}},
        ReadCase{"CtrlZAtLineStart", std::string("one\r\n\x1Atwo\r\n"), {"one"}},
        ReadCase{"CrBeforeCtrlZ", std::string("one\r\x1A"), {"one"}},
        ReadCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        ReadCase{"CtrlZLast", std::string("one\r\ntwo\x1A"), {"one", "two"}},
        ReadCase{"OnlyCtrlZ", std::string("\x1A\r\nafter\r\n"), {}},
        // Lines longer than the 16 bytes a reader may look at in one step.
        ReadCase{"LongLines",
                 std::string(20, 'a') + "\r\n" + std::string(17, 'b') + "\r" +
                     std::string(33, 'c') + "\n" + std::string(16, 'd') + "\x1A" +
                     std::string(20, 'e') + "\r\n",
                 {std::string(20, 'a'), std::string(17, 'b'), std::string(33, 'c'),
                  std::string(16, 'd')}},
        ReadCase{"NulAndHighBytes", std::string("a\0b\xB3\r\n", 6), {std::string("a\0b\xB3", 4)}}),
    [](const auto& info) { return info.param.label; });

class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(TextFiles, ALongLineKeepsItsFirst32767Bytes) {
  std::string contents(40000, 'x');
  contents[32766] = 'L';  // the last byte kept
  contents[32767] = 'C';  // the first byte dropped
  contents += "\r\nnext\r\n";
  dir_.Write("LONG.TXT", contents);
  const auto lines = ReadAll("long.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), kMaxLineLength);
  EXPECT_EQ(lines[0].back(), 'L');
  EXPECT_EQ(lines[1], "next");
}

TEST_F(TextFiles, TheLineLimitHoldsInMemoryToo) {
  for (const std::size_t length : {kMaxLineLength - 1, kMaxLineLength, kMaxLineLength + 1,
                                   std::size_t{40000}}) {
    std::string longLine;
    for (std::size_t i = 0; i < length; ++i) longLine += static_cast<char>('a' + i % 26);
    const std::string contents = longLine + "\rnext";
    TextLines text(contents);
    std::vector<std::string> lines;
    std::string_view line;
    while (text.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{longLine.substr(0, kMaxLineLength), "next"}))
        << length << " bytes";
  }
}

TEST_F(TextFiles, TheLineLimitHoldsAcrossReads) {
  // Lines just below, at and past the limit, read in pieces smaller than a line and larger.
  for (const std::size_t length : {kMaxLineLength - 1, kMaxLineLength, kMaxLineLength + 1,
                                   std::size_t{40000}}) {
    std::string longLine;
    for (std::size_t i = 0; i < length; ++i) longLine += static_cast<char>('a' + i % 26);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{1000}, std::size_t{65536}}) {
      auto reader = TextFileReader::Adopt(InChunks(longLine + "\r\nnext", chunk));
      ASSERT_TRUE(reader);
      EXPECT_EQ(ReadAll(*reader),
                (std::vector<std::string>{longLine.substr(0, kMaxLineLength), "next"}))
          << length << " bytes in chunks of " << chunk;
    }
  }
}

TEST_F(TextFiles, LineEndsAtTheBlockBoundariesOfANamedFile) {
  // A named file is read in blocks of a power of two bytes. Each file puts the same line end at
  // an offset beside every power of two from 4 KiB to 128 KiB: a CR LF whose CR is the second to
  // last byte of a block, the last, the first of the next; a lone CR or LF last in a block; a
  // Ctrl+Z first in a block, which ends the file there (so one file for each boundary).
  struct Boundary {
    std::string label;
    std::string end;
    int shift;  // where the line end begins, from the boundary
  };
  const std::vector<Boundary> cases = {
      {"CrLfWithin", "\r\n", -2}, {"CrLfAcross", "\r\n", -1}, {"CrLfAfter", "\r\n", 0},
      {"LoneCrLast", "\r", -1},   {"LfLast", "\n", -1},       {"CtrlZFirst", "\x1A", 0}};
  std::vector<std::size_t> boundaries;
  for (std::size_t boundary = 4096; boundary <= 131072; boundary *= 2) {
    boundaries.push_back(boundary);
  }
  for (const Boundary& c : cases) {
    const bool endsFile = c.end == "\x1A";
    std::vector<std::vector<std::size_t>> files;  // the boundaries each file has its line end at
    if (endsFile) {
      for (const std::size_t boundary : boundaries) files.push_back({boundary});
    } else {
      files.push_back(boundaries);
    }
    for (const std::vector<std::size_t>& at : files) {
      std::string contents;
      std::vector<std::string> lines;
      for (const std::size_t boundary : at) {
        const auto target = static_cast<std::size_t>(static_cast<long>(boundary) + c.shift);
        // Lines of 1000 bytes, then a shorter one whose end begins at the target.
        while (target - contents.size() > 1002) {
          lines.push_back(std::string(1, static_cast<char>('A' + lines.size() % 26)) +
                          std::string(999, 'x'));
          contents += lines.back() + "\r\n";
        }
        lines.push_back(std::string(target - contents.size(), 'y'));
        contents += lines.back() + c.end;
      }
      if (endsFile) contents += "hidden\r\n";
      dir_.Write("BLOCKS.TXT", contents);
      EXPECT_EQ(ReadAll("BLOCKS.TXT"), lines) << c.label << " from " << at.front();
    }
  }
}

TEST_F(TextFiles, AReadErrorKeepsTheLinesBeforeIt) {
  // The stream fails where its text ends. The line being read then is not given; a line that
  // ended in CR is, as its end was read, and the failure shows at the next read.
  struct ErrorCase {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<ErrorCase> cases = {
      {"", {}},
      {"one\r\ntwo\r\nthr", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\r\ntwo\r", {"one", "two"}},
      {"one\ntwo", {"one"}},
  };
  for (const ErrorCase& c : cases) {
    for (const std::size_t chunk : {1, 4, 4096}) {
      auto reader = TextFileReader::Adopt(InChunks(c.text, chunk, true));
      ASSERT_TRUE(reader);
      std::vector<std::string> lines;
      std::string line;
      while (reader->ReadLine(line)) lines.push_back(line);
      EXPECT_EQ(lines, c.lines) << "\"" << c.text << "\" in chunks of " << chunk;
      EXPECT_EQ(line, "");
      EXPECT_TRUE(reader->Failed());
      EXPECT_TRUE(reader->AtEnd());
    }
  }
}

TEST_F(TextFiles, AtEndAfterTheLastLineWithOrWithoutALineEnd) {
  for (const std::string& contents :
       {std::string("a\r\nb\r\n"), std::string("a\r\nb"), std::string("a\r\nb\r\n\x1A\x1A")}) {
    dir_.Write("F.TXT", contents);
    auto reader = TextFileReader::Open("F.TXT");
    ASSERT_TRUE(reader);
    std::string line;
    ASSERT_TRUE(reader->ReadLine(line));
    EXPECT_FALSE(reader->AtEnd());
    ASSERT_TRUE(reader->ReadLine(line));
    EXPECT_EQ(line, "b");
    EXPECT_TRUE(reader->AtEnd());
    EXPECT_FALSE(reader->ReadLine(line));
    EXPECT_EQ(line, "");
  }
  dir_.Write("EMPTY.TXT", "");
  auto empty = TextFileReader::Open("EMPTY.TXT");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->AtEnd());
}

TEST_F(TextFiles, OnlyRegularFilesOpen) {
  fs::create_directory(dir_.Path() / "SUB");
  ASSERT_EQ(mkfifo((dir_.Path() / "PIPE.TXT").c_str(), 0600), 0);
  EXPECT_FALSE(TextFileReader::Open("SUB"));
  EXPECT_FALSE(TextFileReader::Open("PIPE.TXT"));  // would block forever if opened plainly
  EXPECT_FALSE(TextFileReader::Open("MISSING.TXT"));
  // The reader tells no reason; the open beneath it does, for the writers of notices.
  EXPECT_EQ(OpenFileForReading("SUB").Reason(), "Is a directory");
  EXPECT_EQ(OpenFileForReading("PIPE.TXT").Reason(), "Invalid argument");
  EXPECT_EQ(OpenFileForReading("MISSING.TXT").Reason(), "No such file or directory");
  EXPECT_EQ(TextFileWriter::Open("SUB", WriteMode::kCreate).Reason(), "Is a directory");
  // A pipe nobody reads is refused by the non-blocking open itself.
  EXPECT_EQ(TextFileWriter::Open("PIPE.TXT", WriteMode::kAppend).Reason(),
            "No such device or address");
  EXPECT_EQ(TextFileWriter::Open("NODIR\\NEW.TXT", WriteMode::kCreate).Reason(),
            "No such file or directory");
}

TEST_F(TextFiles, AReadErrorIsReported) {
  // Reading the start of a process's own memory map fails with an I/O error.
  auto reader = TextFileReader::Open("C:\\proc\\self\\mem");
  if (!reader) GTEST_SKIP() << "no /proc here";
  std::string line;
  EXPECT_FALSE(reader->ReadLine(line));
  EXPECT_TRUE(reader->Failed());
}

TEST_F(TextFiles, WritingUsesCrLfAndTheNameAsSpelled) {
  auto writer = TextFileWriter::Open("NkitSave.Txt", WriteMode::kCreate);
  ASSERT_TRUE(writer.Ok());
  EXPECT_TRUE(writer->WriteLine("first").Ok());
  EXPECT_TRUE(writer->WriteLine("").Ok());
  const Result<> closed = writer->Close();
  EXPECT_TRUE(closed.Ok());
  EXPECT_EQ(closed.Reason(), "");
  EXPECT_EQ(dir_.Read("NkitSave.Txt"), "first\r\n\r\n");

  // An existing file of another case is the one appended to; no second file appears.
  auto append = TextFileWriter::Open("NKITSAVE.TXT", WriteMode::kAppend);
  ASSERT_TRUE(append.Ok());
  EXPECT_TRUE(append->WriteLine("more").Ok());
  EXPECT_TRUE(append->Close().Ok());
  EXPECT_EQ(dir_.Read("NkitSave.Txt"), "first\r\n\r\nmore\r\n");
  EXPECT_FALSE(dir_.Exists("NKITSAVE.TXT"));

  auto create = TextFileWriter::Open("nkitsave.txt", WriteMode::kCreate);
  ASSERT_TRUE(create.Ok());
  EXPECT_TRUE(create->Close().Ok());
  EXPECT_EQ(dir_.Read("NkitSave.Txt"), "");
  const Result<> late = create->WriteLine("after close");
  EXPECT_FALSE(late.Ok());
  EXPECT_EQ(late.Reason(), "The file is closed");
}

TEST_F(TextFiles, ALostWriteIsReportedAtClose) {
  // A file size limit makes the kernel refuse the buffered bytes when they are flushed.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  auto writer = TextFileWriter::Open("OUT.TXT", WriteMode::kCreate);
  ASSERT_TRUE(writer.Ok());
  rlimit tiny = saved;
  tiny.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const Result<> written = writer->WriteLine(std::string(100, 'x'));
  const Result<> closed = writer->Close();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(written.Ok());  // still in the buffer
  EXPECT_FALSE(closed.Ok());
  EXPECT_EQ(closed.Reason(), "File too large");
  // The first failure is the one told from then on.
  EXPECT_EQ(writer->WriteLine("more").Reason(), "File too large");
  EXPECT_EQ(writer->Close().Reason(), "File too large");
  EXPECT_FALSE(TextFileWriter::Open("C:\\dev\\full", WriteMode::kAppend).Ok());  // no device either
}

}  // namespace
}  // namespace newskit::dos
