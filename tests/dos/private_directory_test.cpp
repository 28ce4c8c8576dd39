#include "dos/private_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/text_file.h"
#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

namespace fs = std::filesystem;
using test::EntryNames;
using test::TempDir;
using Names = std::vector<std::string>;

class PrivateDirectory : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  fs::path At(const std::string& name) const { return dir_.Path() / name; }
  TempDir dir_;
  TempDir elsewhere_;
};

TEST_F(PrivateDirectory, IsMadeForTheUserAloneWhateverTheUmask) {
  const mode_t previous = ::umask(0);
  const bool made = MakePrivateDirectory("USAT$$$");
  ::umask(previous);
  ASSERT_TRUE(made);
  struct stat st {};
  ASSERT_EQ(::lstat(At("USAT$$$").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700U);
  EXPECT_EQ(EnterPrivateDirectory("usat$$$"), PrivateEntry::kEntered);
  EXPECT_EQ(fs::current_path(), At("USAT$$$"));
}

struct EntryCase {
  const char* name;
  std::function<void(const fs::path& at, const fs::path& elsewhere)> make;
  PrivateEntry expected;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class PrivateEntries : public PrivateDirectory, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PrivateEntries, OnlyTheUsersOwnClosedDirectoryIsEntered) {
  GetParam().make(At("USAT$$$"), elsewhere_.Path());
  EXPECT_EQ(EnterPrivateDirectory("USAT$$$"), GetParam().expected);
  EXPECT_EQ(fs::current_path(), GetParam().expected == PrivateEntry::kEntered ? At("USAT$$$")
                                                                                : dir_.Path());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrivateEntries,
    ::testing::Values(
        EntryCase{"Nothing", [](const fs::path&, const fs::path&) {}, PrivateEntry::kNone},
        EntryCase{"ClosedDirectory",
                  [](const fs::path& at, const fs::path&) { ::mkdir(at.c_str(), 0700); },
                  PrivateEntry::kEntered},
        EntryCase{"ReadableByOthers",
                  [](const fs::path& at, const fs::path&) {
                    ::mkdir(at.c_str(), 0700);
                    ::chmod(at.c_str(), 0755);
                  },
                  PrivateEntry::kEntered},
        EntryCase{"WritableByItsGroup",
                  [](const fs::path& at, const fs::path&) {
                    ::mkdir(at.c_str(), 0700);
                    ::chmod(at.c_str(), 0770);
                  },
                  PrivateEntry::kOpenToOthers},
        EntryCase{"WritableByAll",
                  [](const fs::path& at, const fs::path&) {
                    ::mkdir(at.c_str(), 0700);
                    ::chmod(at.c_str(), 01777);
                  },
                  PrivateEntry::kOpenToOthers},
        EntryCase{"LinkToADirectory",
                  [](const fs::path& at, const fs::path& elsewhere) {
                    fs::create_directory_symlink(elsewhere, at);
                  },
                  PrivateEntry::kLink},
        EntryCase{"File", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "x"; },
                  PrivateEntry::kFile},
        EntryCase{"Pipe", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0600); },
                  PrivateEntry::kOther}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrivateDirectory, ADirectoryOfAnotherUserIsNotEntered) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
  ASSERT_EQ(::mkdir(At("USAT$$$").c_str(), 0700), 0);
  ASSERT_EQ(::chown(At("USAT$$$").c_str(), 65534, 65534), 0);
  EXPECT_EQ(EnterPrivateDirectory("USAT$$$"), PrivateEntry::kOwnedByAnother);
  EXPECT_EQ(fs::current_path(), dir_.Path());
}

TEST_F(PrivateDirectory, RemovingByPatternTakesLinksAndPipesButNeverWhatALinkLeadsTo) {
  elsewhere_.Write("theirs.usa", "theirs");
  fs::create_directory(elsewhere_.Path() / "theirs");
  dir_.Write("NEWS.USA", "x");
  dir_.Write("sports.usa", "x");
  dir_.Write("KEEP.TXT", "x");
  fs::create_directory(At("DIR.USA"));
  fs::create_symlink(elsewhere_.Path() / "theirs.usa", At("LINK.USA"));
  fs::create_symlink(elsewhere_.Path() / "gone.usa", At("DANGLING.USA"));
  fs::create_directory_symlink(elsewhere_.Path() / "theirs", At("TODIR.USA"));
  ASSERT_EQ(::mkfifo(At("PIPE.USA").c_str(), 0600), 0);
  EXPECT_EQ(RemoveMatchingEntriesHere("*.USA"), 6);
  EXPECT_EQ(EntryNames(dir_.Path()), (Names{"DIR.USA", "KEEP.TXT"}));
  EXPECT_EQ(elsewhere_.Read("theirs.usa"), "theirs");
  EXPECT_TRUE(fs::is_directory(elsewhere_.Path() / "theirs"));
  EXPECT_EQ(RemoveMatchingEntriesHere("*.OLR"), 0);
}

TEST_F(PrivateDirectory, TheUnpackersLeftoversGoAndNothingElse) {
  dir_.Write(".pkunzip-0123456789abcdef.tmp", "half a file");
  dir_.Write(".pkunzip-short.tmp", "not ours");
  dir_.Write(".pkunzip-0123456789ABCDEF.tmp", "not ours either");
  dir_.Write("NEWS.USA", "x");
  RemoveUnpackLeftoversHere();
  EXPECT_EQ(EntryNames(dir_.Path()),
            (Names{".pkunzip-0123456789ABCDEF.tmp", ".pkunzip-short.tmp", "NEWS.USA"}));
}

TEST_F(PrivateDirectory, OnlyAnEmptyRealSubdirectoryIsRemoved) {
  fs::create_directory(elsewhere_.Path() / "empty");
  fs::create_directory_symlink(elsewhere_.Path() / "empty", At("LINKED"));
  EXPECT_FALSE(RemoveSubdirectoryHere("LINKED"));
  EXPECT_TRUE(fs::is_directory(elsewhere_.Path() / "empty"));
  dir_.Write("FULL/A.TXT", "x");
  EXPECT_FALSE(RemoveSubdirectoryHere("FULL"));
  fs::create_directory(At("usat$$$"));
  EXPECT_TRUE(IsRealSubdirectory("USAT$$$"));
  EXPECT_FALSE(IsRealSubdirectory("LINKED"));
  EXPECT_TRUE(RemoveSubdirectoryHere("USAT$$$"));
  EXPECT_EQ(EntryNames(dir_.Path()), (Names{"FULL", "LINKED"}));
}

// A file written anew in the current directory: what had its name in any letter case goes
// first, a link without being followed, and the new file is created fresh.
TEST_F(PrivateDirectory, AReplacedTextFileNeverWritesThroughALink) {
  elsewhere_.Write("diary.txt", std::string(2100, 'd'));
  for (const char* name : {"STITLES.OLR", "stitles.olr"}) {
    fs::create_symlink(elsewhere_.Path() / "diary.txt", At(name));
  }
  fs::create_symlink(elsewhere_.Path() / "new.txt", At("Stitles.Olr"));
  Result<TextFileWriter> writer = TextFileWriter::Open("STITLES.OLR", WriteMode::kReplace);
  ASSERT_TRUE(writer.Ok()) << writer.Reason();
  ASSERT_TRUE(writer->WriteLine("NEWS").Ok());
  ASSERT_TRUE(writer->Close().Ok());
  EXPECT_EQ(dir_.Read("STITLES.OLR"), "NEWS\r\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(At("STITLES.OLR"))));
  EXPECT_EQ(EntryNames(dir_.Path()), Names{"STITLES.OLR"});
  EXPECT_EQ(elsewhere_.Read("diary.txt"), std::string(2100, 'd'));
  EXPECT_EQ(EntryNames(elsewhere_.Path()), Names{"diary.txt"});

  fs::create_directory(At("SUB.OLR"));
  EXPECT_EQ(TextFileWriter::Open("SUB.OLR", WriteMode::kReplace).Reason(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(At("SUB.OLR")));
}

}  // namespace
}  // namespace newskit::dos
