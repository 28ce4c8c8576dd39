/*
 * Checks the three calls that manage USAT$$$ on a real file system: EnterWorkDirectory makes or
 * empties it and moves into it, LeaveWorkDirectory deletes the packet files and goes back, and
 * RemoveStaleWorkDirectory clears away what an earlier run left. Entering takes no argument and
 * works below the current directory, while the other two are given the claimed start directory. So
 * the tests set the current directory with care and check it after each call. The rest covers what
 * must stay untouched: other people's files, links, pipes, and directories others may write in.
 */
#include "packets/work_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/start_directory.h"
#include "support/temp_dir.h"
#include "ui/notice.h"

namespace newskit::packets {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class WorkDirectoryTest : public ::testing::Test {
 protected:
  // Enter comes first, since ClaimHere claims whatever directory is current at that moment.
  void SetUp() override {
    dir.Enter();
    start = test::ClaimHere();
  }
  TempDir dir;
  dos::StartDirectory start;
};

// The first call has to make the directory, the second finds it filled. KEEP.TXT is not a packet
// file and survives the emptying.
TEST_F(WorkDirectoryTest, EnterMakesEntersAndEmptiesIt) {
  ASSERT_TRUE(EnterWorkDirectory().Ok());
  EXPECT_EQ(fs::current_path(), dir.Path() / "USAT$$$");
  dir.Write("USAT$$$/NEWS.USA", "x");
  dir.Write("USAT$$$/STITLES.OLR", "x");
  dir.Write("USAT$$$/KEEP.TXT", "x");
  // Back to the start directory before the second call, because entering looks for USAT$$$ below
  // the current directory and would otherwise nest a second one inside the first.
  fs::current_path(dir.Path());
  ASSERT_TRUE(EnterWorkDirectory().Ok());
  EXPECT_FALSE(dir.Exists("USAT$$$/NEWS.USA"));
  EXPECT_FALSE(dir.Exists("USAT$$$/STITLES.OLR"));
  EXPECT_TRUE(dir.Exists("USAT$$$/KEEP.TXT"));
}

TEST_F(WorkDirectoryTest, WorksBelowADirectoryWhoseNameCp437CannotSpell) {
  // The DOS form of such a directory has "?" in it and names nothing; the work directory is
  // still found by its own name, and the way back is the directory itself.
  const fs::path startHere = dir.Path() / "\u65B0\u805E";
  fs::create_directory(startHere);
  fs::current_path(startHere);
  const dos::StartDirectory held = test::ClaimHere();
  // The first pass makes the work directory and the second finds it there already, so both ways in
  // are tried below this name.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(EnterWorkDirectory().Ok()) << pass;
    EXPECT_EQ(fs::current_path(), startHere / "USAT$$$");
    std::ofstream(startHere / "USAT$$$" / "NEWS.USA") << "x";
    LeaveWorkDirectory(held);
    EXPECT_EQ(fs::current_path(), startHere) << pass;
    EXPECT_FALSE(fs::exists(startHere / "USAT$$$" / "NEWS.USA")) << pass;
  }
  std::ofstream(startHere / "USAT$$$" / "NEWS.USA") << "x";
  RemoveStaleWorkDirectory(held);
  EXPECT_FALSE(fs::exists(startHere / "USAT$$$"));
}

// A plain file of that name is reported and left as it is, and the failed call does not move the
// current directory.
TEST_F(WorkDirectoryTest, EnterFailsWhenTheNameIsTakenByAFile) {
  dir.Write("USAT$$$", "not a directory");
  EXPECT_EQ(EnterWorkDirectory().Reason(), "USAT$$$ cannot be made: a file has its name");
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_EQ(dir.Read("USAT$$$"), "not a directory");
}

TEST_F(WorkDirectoryTest, APipeOfItsNameIsNamedASpecialFileAndNeverOpened) {
  // The pipe's name is in small letters and must still count as the work directory's name. Opening
  // a pipe for reading waits until somebody writes to it, so code that opened this one could hang
  // the test.
  ASSERT_EQ(::mkfifo((dir.Path() / "usat$$$").c_str(), 0644), 0);
  EXPECT_EQ(EnterWorkDirectory().Reason(), "USAT$$$ cannot be made: a special file is there");
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_TRUE(fs::is_fifo(dir.Path() / "usat$$$"));
}

// Permission cases: root may write and enter every directory, so they run as an ordinary user.
TEST_F(WorkDirectoryTest, AStartDirectoryWithoutWritePermissionIsNamedAsTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every directory";
  // Read and execute still let the user list and enter the directory, but nothing can be created
  // in it.
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  const Result<> entered = EnterWorkDirectory();
  // The permissions are given back before any check, so that the directory is usable again
  // whatever the checks find.
  fs::permissions(dir.Path(), fs::perms::owner_all);
  EXPECT_EQ(entered.Reason(), "USAT$$$ cannot be made: no write permission here");
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_FALSE(dir.Exists("USAT$$$"));
}

TEST_F(WorkDirectoryTest, AWorkDirectoryThatRefusesEntryIsNamedAsTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may enter every directory";
  dir.Write("USAT$$$/MINE.TXT", "mine");
  // Without any permission the directory exists but cannot be entered, which must give a different
  // reason from one that cannot be made.
  fs::permissions(dir.Path() / "USAT$$$", fs::perms::none);
  const Result<> entered = EnterWorkDirectory();
  fs::permissions(dir.Path() / "USAT$$$", fs::perms::owner_all);
  EXPECT_EQ(entered.Reason(), "USAT$$$ cannot be entered: no permission");
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_EQ(dir.Read("USAT$$$/MINE.TXT"), "mine");
}

// The files put into USAT$$$ and the names expected there after LeaveWorkDirectory, in the order
// EntryNames lists them.
struct LeaveCase {
  std::vector<std::string> files;
  std::vector<std::string> remaining;
};

class LeaveWorkDirectoryCases : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveWorkDirectoryCases, DeletesPacketFilesFromInsideOrFromTheStartDirectory) {
  // Leaving must work the same whether the process is in USAT$$$ or already back in the start
  // directory. Each round has its own temporary directory, so the second does not see what the
  // first deleted.
  for (bool fromInside : {true, false}) {
    TempDir dir;
    dir.Enter();
    const dos::StartDirectory start = test::ClaimHere();
    fs::create_directory(dir.Path() / "USAT$$$");
    for (const auto& name : GetParam().files) dir.Write("USAT$$$/" + name, "x");
    if (fromInside) fs::current_path(dir.Path() / "USAT$$$");
    LeaveWorkDirectory(start);
    EXPECT_EQ(fs::current_path(), dir.Path()) << fromInside;
    EXPECT_EQ(test::EntryNames(dir.Path() / "USAT$$$"), GetParam().remaining) << fromInside;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveWorkDirectoryCases,
    ::testing::Values(LeaveCase{{"NEWS.USA", "SPORTS.USA", "STITLES.OLR", "NOTE.TXT"}, {"NOTE.TXT"}},
                      // Title files go only together with section files.
                      LeaveCase{{"STITLES.OLR"}, {"STITLES.OLR"}},
                      LeaveCase{{}, {}}));

// With no USAT$$$ there, leaving must neither fail nor create one.
TEST_F(WorkDirectoryTest, LeaveWithoutAWorkDirectoryChangesNothing) {
  LeaveWorkDirectory(start);
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_FALSE(dir.Exists("USAT$$$"));
}

TEST_F(WorkDirectoryTest, AStaleWorkDirectoryOfPacketFilesIsRemoved) {
  dir.Write("USAT$$$/NEWS.USA", "x");
  dir.Write("USAT$$$/STITLES.OLR", "x");
  RemoveStaleWorkDirectory(start);
  EXPECT_FALSE(dir.Exists("USAT$$$"));
  EXPECT_EQ(fs::current_path(), dir.Path());
}

// One file that is not the packet's is enough to keep the directory; the packet files around it
// still go.
TEST_F(WorkDirectoryTest, AStaleWorkDirectoryWithAnotherFileKeepsOnlyThatFile) {
  dir.Write("USAT$$$/NEWS.USA", "x");
  dir.Write("USAT$$$/STITLES.OLR", "x");
  dir.Write("USAT$$$/MINE.TXT", "keep");
  RemoveStaleWorkDirectory(start);
  EXPECT_EQ(test::EntryNames(dir.Path() / "USAT$$$"), std::vector<std::string>{"MINE.TXT"});
  EXPECT_EQ(fs::current_path(), dir.Path());
}

TEST_F(WorkDirectoryTest, IsMadeForTheUserAloneWhateverTheUmask) {
  // With a umask of 0 the mode given when the directory is made is not narrowed, so a wider mode
  // would show in the check below.
  const mode_t previous = ::umask(0);
  const Result<> entered = EnterWorkDirectory();
  ::umask(previous);
  // The umask belongs to the whole process and is already restored here, because a failing ASSERT
  // returns at once and would otherwise pass it on to later tests.
  ASSERT_TRUE(entered.Ok()) << entered.Reason();
  EXPECT_EQ(fs::status(dir.Path() / "USAT$$$").permissions(), fs::perms::owner_all);
}

TEST_F(WorkDirectoryTest, WhatAKilledUnpackingLeftIsRemovedWithThePacketFiles) {
  dir.Write("USAT$$$/.pkunzip-0123456789abcdef.tmp", std::string(200000, 'x'));
  dir.Write("USAT$$$/NEWS.USA", "x");
  // Set outright so that the umask of the test run has no say: a directory others may write in is
  // not emptied at all.
  ASSERT_EQ(::chmod((dir.Path() / "USAT$$$").c_str(), 0700), 0);
  RemoveStaleWorkDirectory(start);
  EXPECT_FALSE(dir.Exists("USAT$$$"));

  dir.Write("USAT$$$/.pkunzip-0123456789abcdef.tmp", "x");
  ASSERT_EQ(::chmod((dir.Path() / "USAT$$$").c_str(), 0700), 0);
  // The same leftover must also go when the directory is entered without a clean-up before it.
  ASSERT_TRUE(EnterWorkDirectory().Ok());
  EXPECT_EQ(test::EntryNames(dir.Path() / "USAT$$$"), std::vector<std::string>{});
}

TEST_F(WorkDirectoryTest, OneOthersMayWriteToIsNeitherUsedNorEmptiedNorRemoved) {
  dir.Write("USAT$$$/NEWS.USA", "planted");
  // Mode 0777 lets anyone add files here, so none of the three calls may touch the directory. All
  // three run before the file is checked, and it must still read "planted".
  ASSERT_EQ(::chmod((dir.Path() / "USAT$$$").c_str(), 0777), 0);
  RemoveStaleWorkDirectory(start);
  LeaveWorkDirectory(start);
  const Result<> entered = EnterWorkDirectory();
  EXPECT_EQ(entered.Reason(), "USAT$$$ is not used: others may write in it");
  EXPECT_LE(entered.Reason().size(), static_cast<std::size_t>(ui::kNoticeWidth));
  EXPECT_EQ(fs::current_path(), dir.Path());
  EXPECT_EQ(dir.Read("USAT$$$/NEWS.USA"), "planted");
}

TEST_F(WorkDirectoryTest, AStartDirectoryNamedLikeTheWorkDirectoryIsAnOrdinaryOne) {
  // Only the directory below the start directory is the work directory: a start directory of
  // that name keeps its files, and the run stays in it.
  dir.Write("USAT$$$/NEWS.USA", "mine");
  dir.Write("USAT$$$/USAT$$$/NEWS.USA", "stale");
  fs::current_path(dir.Path() / "USAT$$$");
  // Claimed after the change of directory, so the start directory is the outer USAT$$$ and its
  // work directory is the one nested inside it.
  const dos::StartDirectory inner = test::ClaimHere();
  RemoveStaleWorkDirectory(inner);
  EXPECT_EQ(fs::current_path(), dir.Path() / "USAT$$$");
  EXPECT_EQ(dir.Read("USAT$$$/NEWS.USA"), "mine");
  EXPECT_FALSE(dir.Exists("USAT$$$/USAT$$$"));
}

// Something else of the work directory's name: a link to a directory elsewhere, a link to
// nothing, a file. It is never entered, emptied or removed, and the run stays where it started.
enum class InTheWay { kLinkToADirectory, kDanglingLink, kFile };

// What EnterWorkDirectory says of it: the notice line, which holds 49 characters.
std::string ReasonFor(InTheWay inTheWay) {
  // Both kinds of link get the same words, so the answer depends on the entry itself and not on
  // whether its target exists.
  return inTheWay == InTheWay::kFile ? "USAT$$$ cannot be made: a file has its name"
                                     : "USAT$$$ cannot be made: a link has its name";
}

// Takes its parameter through WithParamInterface because the fixture it extends is already a Test;
// TestWithParam would bring in a second Test base.
class SomethingElseOfItsName : public WorkDirectoryTest,
                               public ::testing::WithParamInterface<InTheWay> {
 protected:
  void SetUp() override {
    // The base has to run first: it enters the temporary directory and claims it as the start
    // directory.
    WorkDirectoryTest::SetUp();
    // These are packet file names, so a call that followed the link would delete them and be
    // caught.
    elsewhere.Write("NEWS.USA", "theirs");
    elsewhere.Write("STITLES.OLR", "theirs");
    switch (GetParam()) {
      case InTheWay::kLinkToADirectory:
        fs::create_directory_symlink(elsewhere.Path(), dir.Path() / "USAT$$$");
        break;
      case InTheWay::kDanglingLink:
        fs::create_directory_symlink(dir.Path() / "gone", dir.Path() / "USAT$$$");
        break;
      case InTheWay::kFile:
        dir.Write("USAT$$$", "a file");
        break;
    }
  }

  void ExpectUntouched() const {
    EXPECT_EQ(fs::current_path(), dir.Path());
    EXPECT_EQ(elsewhere.Read("NEWS.USA"), "theirs");
    EXPECT_EQ(elsewhere.Read("STITLES.OLR"), "theirs");
    // Asks about the entry itself. A plain exists follows links and would say no for the dangling
    // one even while it is still there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir.Path() / "USAT$$$")));
  }

  TempDir elsewhere;
};

// The clean-up, the leaving and the entering run one after another on the same entry, with a check
// after each, so a failure shows which call did the damage.
TEST_P(SomethingElseOfItsName, IsNeitherRemovedNorEmptiedNorEntered) {
  RemoveStaleWorkDirectory(start);
  ExpectUntouched();
  LeaveWorkDirectory(start);
  ExpectUntouched();
  const Result<> entered = EnterWorkDirectory();
  EXPECT_EQ(entered.Reason(), ReasonFor(GetParam()));
  EXPECT_LE(entered.Reason().size(), static_cast<std::size_t>(ui::kNoticeWidth));
  ExpectUntouched();
}

TEST_P(SomethingElseOfItsName, LeavingFromElsewhereComesBackToTheStartDirectory) {
  // The current directory now holds packet files but is not the work directory. Leaving has to go
  // back to the start without deleting them.
  fs::current_path(elsewhere.Path());
  LeaveWorkDirectory(start);
  ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SomethingElseOfItsName,
                         ::testing::Values(InTheWay::kLinkToADirectory, InTheWay::kDanglingLink,
                                           InTheWay::kFile),
                         [](const auto& info) {
                           switch (info.param) {
                             case InTheWay::kLinkToADirectory: return "LinkToADirectory";
                             case InTheWay::kDanglingLink: return "DanglingLink";
                             case InTheWay::kFile: return "File";
                           }
                           return "";
                         });

}  // namespace
}  // namespace newskit::packets
