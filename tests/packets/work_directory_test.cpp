#include "packets/work_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dos/biosutil.h"
#include "support/temp_dir.h"

namespace newskit::packets {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class WorkDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Enter(); }
  TempDir dir;
};

TEST_F(WorkDirectoryTest, RecognisesTheWorkDirectoryByItsLastSevenCharacters) {
  EXPECT_TRUE(IsWorkDirectory("C:\\NEWS\\USAT$$$"));
  EXPECT_TRUE(IsWorkDirectory("USAT$$$"));
  EXPECT_FALSE(IsWorkDirectory("C:\\NEWS"));
  EXPECT_FALSE(IsWorkDirectory("SAT$$$"));
}

TEST_F(WorkDirectoryTest, EnterMakesEntersAndEmptiesIt) {
  ASSERT_TRUE(EnterWorkDirectory());
  EXPECT_EQ(fs::current_path(), dir.Path() / "USAT$$$");
  dir.Write("USAT$$$/NEWS.USA", "x");
  dir.Write("USAT$$$/STITLES.OLR", "x");
  dir.Write("USAT$$$/KEEP.TXT", "x");
  fs::current_path(dir.Path());
  ASSERT_TRUE(EnterWorkDirectory());
  EXPECT_FALSE(dir.Exists("USAT$$$/NEWS.USA"));
  EXPECT_FALSE(dir.Exists("USAT$$$/STITLES.OLR"));
  EXPECT_TRUE(dir.Exists("USAT$$$/KEEP.TXT"));
}

TEST_F(WorkDirectoryTest, WorksBelowADirectoryWhoseNameCp437CannotSpell) {
  // The DOS form of such a directory has "?" in it and names nothing; the work directory is
  // still found by its own name.
  const fs::path start = dir.Path() / "\u65B0\u805E";
  fs::create_directory(start);
  fs::current_path(start);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(EnterWorkDirectory()) << pass;
    EXPECT_EQ(fs::current_path(), start / "USAT$$$");
    std::ofstream(start / "USAT$$$" / "NEWS.USA") << "x";
    LeaveWorkDirectory();
    EXPECT_EQ(fs::current_path(), start) << pass;
    EXPECT_FALSE(fs::exists(start / "USAT$$$" / "NEWS.USA")) << pass;
  }
  std::ofstream(start / "USAT$$$" / "NEWS.USA") << "x";
  RemoveStaleWorkDirectory(dos::QueryCurrentDirectory());
  EXPECT_FALSE(fs::exists(start / "USAT$$$"));
}

TEST_F(WorkDirectoryTest, EnterFailsWhenTheNameIsTakenByAFile) {
  dir.Write("USAT$$$", "not a directory");
  EXPECT_FALSE(EnterWorkDirectory());
  EXPECT_EQ(fs::current_path(), dir.Path());
}

struct LeaveCase {
  std::vector<std::string> files;
  std::vector<std::string> remaining;
};

class LeaveWorkDirectoryCases : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveWorkDirectoryCases, DeletesPacketFilesFromInsideOrFromItsParent) {
  for (bool fromInside : {true, false}) {
    TempDir dir;
    dir.Enter();
    fs::create_directory(dir.Path() / "USAT$$$");
    for (const auto& name : GetParam().files) dir.Write("USAT$$$/" + name, "x");
    if (fromInside) fs::current_path(dir.Path() / "USAT$$$");
    LeaveWorkDirectory();
    EXPECT_EQ(fs::current_path(), dir.Path()) << fromInside;
    std::vector<std::string> remaining;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "USAT$$$")) {
      remaining.push_back(entry.path().filename().string());
    }
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, GetParam().remaining) << fromInside;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveWorkDirectoryCases,
    ::testing::Values(LeaveCase{{"NEWS.USA", "SPORTS.USA", "STITLES.OLR", "NOTE.TXT"}, {"NOTE.TXT"}},
                      // Title files go only together with section files.
                      LeaveCase{{"STITLES.OLR"}, {"STITLES.OLR"}},
                      LeaveCase{{}, {}}));

TEST_F(WorkDirectoryTest, LeaveWithoutAWorkDirectoryChangesNothing) {
  LeaveWorkDirectory();
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_FALSE(dir.Exists("USAT$$$"));
}

TEST_F(WorkDirectoryTest, AStaleWorkDirectoryOfPacketFilesIsRemoved) {
  dir.Write("USAT$$$/NEWS.USA", "x");
  dir.Write("USAT$$$/STITLES.OLR", "x");
  RemoveStaleWorkDirectory(dir.DosPath());
  EXPECT_FALSE(dir.Exists("USAT$$$"));
  EXPECT_EQ(fs::current_path(), dir.Path());
}

TEST_F(WorkDirectoryTest, AStaleWorkDirectoryWithAnotherFileKeepsOnlyThatFile) {
  dir.Write("USAT$$$/NEWS.USA", "x");
  dir.Write("USAT$$$/STITLES.OLR", "x");
  dir.Write("USAT$$$/MINE.TXT", "keep");
  RemoveStaleWorkDirectory(dir.DosPath());
  EXPECT_TRUE(dir.Exists("USAT$$$/MINE.TXT"));
  EXPECT_FALSE(dir.Exists("USAT$$$/NEWS.USA"));
  EXPECT_FALSE(dir.Exists("USAT$$$/STITLES.OLR"));
  EXPECT_EQ(fs::current_path(), dir.Path());
}

TEST_F(WorkDirectoryTest, StartedInsideAWorkDirectoryItIsEmptiedAndRemoved) {
  dir.Write("USAT$$$/NEWS.USA", "x");
  fs::current_path(dir.Path() / "USAT$$$");
  RemoveStaleWorkDirectory(dir.DosPath() + "\\USAT$$$");
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_FALSE(dir.Exists("USAT$$$"));
}

}  // namespace
}  // namespace newskit::packets
