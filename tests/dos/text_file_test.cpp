#include "dos/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "dos/host_file.h"
#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

struct ReadCase {
  std::string label;
  std::string contents;
  std::vector<std::string> lines;
};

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

class LineInput : public ::testing::TestWithParam<ReadCase> {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_P(LineInput, SplitsLinesTheBasicWay) {
  dir_.Write("section.usa", GetParam().contents);
  EXPECT_EQ(ReadAll("SECTION.USA"), GetParam().lines);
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
