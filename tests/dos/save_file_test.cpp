#include "dos/save_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/posix.h"
#include "support/file_size_limit.h"
#include "support/start_directory.h"
#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::EntryNames;
using test::TempDir;
using test::UnderFileSizeLimit;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// CP437: box characters (C9 CD BB), "café" (82) and an empty line, kept byte for byte.
const std::vector<std::string> kArticle = {"\xC9\xCD\xBB Box", "caf\x82", ""};
const std::string kArticleRecord = "\xC9\xCD\xBB Box\r\ncaf\x82\r\n\r\n\r\n\r\n";

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(SaveFile, EachSaveAppendsOneRecord) {
  fs::create_directories(dir_.Path() / "home" / "ann");
  // Upper case all the way, as the settings spell the home directory; the new file as spelled.
  const std::string path = DosUpper(dir_.DosPath()) + "\\HOME\\ANN\\NKITSAVE.TXT";
  ASSERT_TRUE(AppendToSaveFile(path, kArticle).Ok());
  EXPECT_EQ(dir_.Read("home/ann/NKITSAVE.TXT"), kArticleRecord);
  ASSERT_TRUE(AppendToSaveFile(path, kArticle).Ok());
  ASSERT_TRUE(AppendToSaveFile(path, {"third"}).Ok());
  EXPECT_EQ(dir_.Read("home/ann/NKITSAVE.TXT"),
            kArticleRecord + kArticleRecord + "third\r\n\r\n\r\n");
  EXPECT_EQ(EntryNames(dir_.Path() / "home" / "ann"), Names{"NKITSAVE.TXT"});
}

TEST_F(SaveFile, AnEmptyRecordIsTwoEmptyLines) {
  ASSERT_TRUE(AppendToSaveFile("NKITSAVE.TXT", {}).Ok());
  EXPECT_EQ(dir_.Read("NKITSAVE.TXT"), "\r\n\r\n");

  // An existing file of another letter case is the one added to, its last line end or not.
  dir_.Write("other/nkitsave.txt", "old\r\nno line end");
  ASSERT_TRUE(AppendToSaveFile("OTHER\\NKITSAVE.TXT", {}).Ok());
  EXPECT_EQ(dir_.Read("other/nkitsave.txt"), "old\r\nno line end\r\n\r\n");
  EXPECT_EQ(EntryNames(dir_.Path() / "other"), Names{"nkitsave.txt"});
}

struct FailureCase {
  std::string label;
  std::function<void(const fs::path&)> prepare;
  std::string dosPath;
  std::string reason;
  Names entriesAfter;  // of the directory: nothing made, nothing lost
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }
};

class SaveFileFailures : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_P(SaveFileFailures, TellTheReasonAndMakeNothing) {
  GetParam().prepare(dir_.Path());
  const Result<> saved = AppendToSaveFile(GetParam().dosPath, kArticle);
  EXPECT_FALSE(saved.Ok());
  EXPECT_EQ(saved.Reason(), GetParam().reason);
  EXPECT_EQ(EntryNames(dir_.Path()), GetParam().entriesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFileFailures,
    ::testing::Values(
        FailureCase{"ADirectory",
                    [](const fs::path& dir) { fs::create_directory(dir / "NKITSAVE.TXT"); },
                    "NKITSAVE.TXT", "Is a directory", {"NKITSAVE.TXT"}},
        FailureCase{"InAMissingDirectory", [](const fs::path&) {}, "HOME\\NKITSAVE.TXT",
                    "No such file or directory", {}},
        // Relative, so that a drive taken for C: would put the file here.
        FailureCase{"OnAnotherDrive", [](const fs::path&) {}, "D:NKITSAVE.TXT",
                    "No such file or directory", {}},
        FailureCase{"APipe",
                    [](const fs::path& dir) {
                      ASSERT_EQ(mkfifo((dir / "NKITSAVE.TXT").c_str(), 0600), 0);
                    },
                    "NKITSAVE.TXT", "No such device or address", {"NKITSAVE.TXT"}}),
    [](const auto& info) { return info.param.label; });

TEST_F(SaveFile, ARecordCutShortLeavesTheFileAsItWas) {
  const std::string before = "first article\r\n\r\n\r\n";
  const std::vector<std::string> lines(3, std::string(40, 'x'));
  const std::string record = std::string(40, 'x') + "\r\n" + std::string(40, 'x') + "\r\n" +
                             std::string(40, 'x') + "\r\n\r\n\r\n";
  // No room at all; room for part of the first line (the write is cut short in the middle of the
  // record); room for all but its last byte.
  for (const std::size_t room : {std::size_t{0}, std::size_t{20}, record.size() - 1}) {
    dir_.Write("NKITSAVE.TXT", before);
    const Result<> saved = UnderFileSizeLimit(before.size() + room, [&lines] {
      return AppendToSaveFile("NKITSAVE.TXT", lines);
    });
    EXPECT_EQ(saved.Reason(), "File too large") << "room for " << room;
    EXPECT_EQ(dir_.Read("NKITSAVE.TXT"), before) << "room for " << room;
  }
  // The next save goes right after the old end.
  ASSERT_TRUE(AppendToSaveFile("NKITSAVE.TXT", lines).Ok());
  EXPECT_EQ(dir_.Read("NKITSAVE.TXT"), before + record);
}

TEST_F(SaveFile, AReadOnlySaveFileInAReadOnlyDirectoryIsLeftAsItWas) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write every file";
  const std::string before = "kept\r\n\r\n\r\n";
  dir_.Write("home/NKITSAVE.TXT", before);
  fs::permissions(dir_.Path() / "home" / "NKITSAVE.TXT", fs::perms::owner_read);
  fs::permissions(dir_.Path() / "home", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(AppendToSaveFile("HOME\\NKITSAVE.TXT", kArticle).Reason(), "Permission denied");
  EXPECT_EQ(dir_.Read("home/NKITSAVE.TXT"), before);
  // Nor is a new save file made there.
  EXPECT_EQ(AppendToSaveFile("HOME\\SAVED.TXT", kArticle).Reason(), "Permission denied");
  EXPECT_EQ(EntryNames(dir_.Path() / "home"), Names{"NKITSAVE.TXT"});
}

// Another reader's save holds the file's lock; this one waits for it, then appends after what the
// other wrote, so that a roll-back of either never cuts the other's record.
TEST_F(SaveFile, ASaveWaitsWhileAnotherHoldsTheLockThenAppendsAfterIt) {
  const std::string before = "first\r\n\r\n\r\n";
  const std::string others = "the other reader's record\r\n\r\n\r\n";
  dir_.Write("NKITSAVE.TXT", before);
  FileDescriptor other(::open((dir_.Path() / "NKITSAVE.TXT").c_str(), O_WRONLY | O_APPEND));
  ASSERT_TRUE(other.Valid());
  ASSERT_EQ(::flock(other.Get(), LOCK_EX), 0);

  std::future<Result<>> saving = std::async(std::launch::async, [] {
    return AppendToSaveFile("NKITSAVE.TXT", kArticle);
  });
  // While the lock is held nothing of this save reaches the file.
  EXPECT_EQ(saving.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(dir_.Read("NKITSAVE.TXT"), before);
  ASSERT_EQ(WriteAll(other.Get(), others), 0);
  ASSERT_EQ(::flock(other.Get(), LOCK_UN), 0);

  EXPECT_TRUE(saving.get().Ok());
  EXPECT_EQ(dir_.Read("NKITSAVE.TXT"), before + others + kArticleRecord);
}

TEST_F(SaveFile, ALockHeldPastThePatienceFailsTheSaveAndChangesNothing) {
  const std::string before = "first\r\n\r\n\r\n";
  dir_.Write("NKITSAVE.TXT", before);
  const FileDescriptor other(::open((dir_.Path() / "NKITSAVE.TXT").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(other.Get(), LOCK_EX), 0);
  EXPECT_EQ(AppendToSaveFile("NKITSAVE.TXT", kArticle, std::chrono::milliseconds(100)).Reason(),
            "the file is locked by another program");
  EXPECT_EQ(dir_.Read("NKITSAVE.TXT"), before);
}

// The start directory's own save file through the directory held, whatever its path: here the
// directory has been renamed since it was claimed, so its old path names nothing.
TEST_F(SaveFile, TheStartDirectorysSaveFileIsReachedThroughTheHeldDirectory) {
  fs::create_directory(dir_.Path() / "start");
  const StartDirectory start = test::ClaimIn(dir_.Path() / "start");
  fs::rename(dir_.Path() / "start", dir_.Path() / "moved");
  dir_.Write("moved/nkitsave.txt", "kept\r\n");
  ASSERT_TRUE(AppendToSaveFile(start, "NKITSAVE.TXT", kArticle).Ok());
  EXPECT_EQ(dir_.Read("moved/nkitsave.txt"), "kept\r\n" + kArticleRecord);
  ASSERT_TRUE(AppendToSaveFile(start, "SAVED.TXT", kArticle).Ok());
  EXPECT_EQ(EntryNames(dir_.Path() / "moved"), (Names{"SAVED.TXT", "nkitsave.txt"}));
}

}  // namespace
}  // namespace newskit::dos
