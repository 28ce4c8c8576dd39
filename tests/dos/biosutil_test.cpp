/*
 * Runs the DOS file, directory and printer services against real files in a temporary directory. A
 * search travels in a string buffer: FindFirstEntry fills it, FindNextEntry moves it on, and small
 * helpers read the name, date words and size back from fixed byte offsets. The DosServices fixture
 * enters its temporary directory before each test, so relative names and patterns resolve there.
 * PATH belongs to the whole process, so the printer fixture saves it and puts it back.
 */
#include "dos/biosutil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Building the string from a char pointer stops at the first NUL, so bytes left behind the name
// don't reach a comparison. The buffer must hold at least 30 bytes, as it does after a successful
// search.
std::string EntryName(const std::string& buffer) {
  return std::string(buffer.c_str() + 30);  // NUL-terminated at byte 30
}

// Low byte first: bytes 21h 00h give 0x0021. Without the casts a byte from 80h up could be
// sign-extended where char is signed and spoil the upper bits.
unsigned Word(const std::string& buffer, std::size_t at) {
  return static_cast<unsigned char>(buffer[at]) | (static_cast<unsigned char>(buffer[at + 1]) << 8);
}

// Four bytes from 26 on, lowest first: 1234 is stored as D2h 04h 00h 00h, and 210 + 4 * 256 gives
// 1234 again.
std::uint32_t SizeField(const std::string& buffer) {
  std::uint32_t size = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Widened to 32 unsigned bits before the shift, since the last byte moves up by 24 and could
    // reach the sign bit of an int.
    size |= std::uint32_t{static_cast<unsigned char>(buffer[26 + i])} << (8 * i);
  }
  return size;
}

// Every name a search returns, in order.
std::vector<std::string> SearchNames(std::string_view pattern, int mask) {
  std::vector<std::string> names;
  std::string buffer;
  // Anything but kFound ends the loop, so a failed search and one without matches both give an
  // empty list.
  for (int status = FindFirstEntry(pattern, buffer, mask); status == kFound;
       status = FindNextEntry(buffer)) {
    names.push_back(EntryName(buffer));
  }
  return names;
}

// Makes another directory current for one test and brings the old one back.
class CurrentDirectory {
 public:
  // The old directory is read in the initializer, before the body leaves it.
  explicit CurrentDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~CurrentDirectory() {
    // The overload with an error code doesn't throw when the old directory can't be entered, which
    // a destructor must not do.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }

 private:
  fs::path previous_;
};

// GoogleTest makes a new fixture object for each test, so each test has its own TempDir and sees
// no files of another.
class DosServices : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

// The files are written out of order and in mixed case, yet come back sorted and in capitals.
// "usat-long-name.zip" fits the pattern but not an 8.3 name, so it is left out.
TEST_F(DosServices, SearchReturnsEntriesInNameOrderThenEnds) {
  for (const char* name : {"usat0309.zip", "USAT0307.ZIP", "Usat0308.Zip", "USAT.TXT",
                           "usat-long-name.zip", "other.zip"}) {
    dir_.Write(name, "data");
  }
  EXPECT_EQ(SearchNames("USAT*.ZIP", kMaskEverything),
            (std::vector<std::string>{"USAT0307.ZIP", "USAT0308.ZIP", "USAT0309.ZIP"}));

  // Asking again after the end gives the same answer; the search doesn't start over.
  std::string buffer;
  ASSERT_EQ(FindFirstEntry("other.zip", buffer, kMaskEverything), kFound);
  EXPECT_EQ(buffer.size(), kFindBufferSize);
  EXPECT_EQ(FindNextEntry(buffer), kNoMoreEntries);
  EXPECT_EQ(FindNextEntry(buffer), kNoMoreEntries);

  // Buffers shorter than a find buffer are refused, and the refused one keeps its bytes.
  std::string empty;
  EXPECT_EQ(FindNextEntry(empty), kBadBuffer);
  std::string shortBuffer(42, ' ');
  EXPECT_EQ(FindNextEntry(shortBuffer), kBadBuffer);
  EXPECT_EQ(shortBuffer, std::string(42, ' '));

  // A first search without a match still leaves a buffer of full size, filled with blanks.
  // FindNextEntry takes that as a finished search, not as a bad buffer.
  EXPECT_EQ(FindFirstEntry("NOTHERE.*", buffer, kMaskEverything), kNoMoreEntries);
  EXPECT_EQ(buffer, std::string(kFindBufferSize, ' '));
  EXPECT_EQ(FindNextEntry(buffer), kNoMoreEntries);
}

// Two searches take turns. Were the place kept once for the whole process, a step in one would
// move or end the other, and the alternating order below would break.
TEST_F(DosServices, InterleavedSearchesKeepTheirOwnPlace) {
  for (const char* name : {"A1.USA", "A2.USA", "A3.USA", "B1.OLR", "B2.OLR", "B3.OLR"}) {
    dir_.Write(name, "");
  }
  std::string a;
  std::string b;
  ASSERT_EQ(FindFirstEntry("*.USA", a, kMaskFilesAndDirectories), kFound);
  ASSERT_EQ(FindFirstEntry("*.OLR", b, kMaskFilesAndDirectories), kFound);
  std::vector<std::string> seen{EntryName(a), EntryName(b)};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(FindNextEntry(a), kFound);
    seen.push_back(EntryName(a));
    ASSERT_EQ(FindNextEntry(b), kFound);
    seen.push_back(EntryName(b));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"A1.USA", "B1.OLR", "A2.USA", "B2.OLR", "A3.USA", "B3.OLR"}));
  EXPECT_EQ(FindNextEntry(a), kNoMoreEntries);
  EXPECT_EQ(FindNextEntry(b), kNoMoreEntries);
}

// The copy is made while the search stands at A1.USA. Advancing the original must not drag the
// copy along, so each reaches A2.USA by its own step.
TEST_F(DosServices, ACopiedBufferContinuesFromItsOwnPlace) {
  for (const char* name : {"A1.USA", "A2.USA", "A3.USA"}) dir_.Write(name, "");
  std::string a;
  ASSERT_EQ(FindFirstEntry("*.USA", a, kMaskEverything), kFound);
  std::string copy = a;
  ASSERT_EQ(FindNextEntry(a), kFound);
  ASSERT_EQ(FindNextEntry(copy), kFound);
  EXPECT_EQ(EntryName(copy), "A2.USA");
  EXPECT_EQ(EntryName(a), "A2.USA");
}

// B.USA goes after the search has begun, so the next step has to pass over it instead of returning
// a name that no longer exists.
TEST_F(DosServices, EntriesDeletedDuringASearchAreSkipped) {
  for (const char* name : {"A.USA", "B.USA", "C.USA"}) dir_.Write(name, "");
  std::string buffer;
  ASSERT_EQ(FindFirstEntry("*.USA", buffer, kMaskEverything), kFound);
  fs::remove(dir_.Path() / "B.USA");
  ASSERT_EQ(FindNextEntry(buffer), kFound);
  EXPECT_EQ(EntryName(buffer), "C.USA");
}

TEST_F(DosServices, ManyAbandonedSearchesLeaveALiveOneWorking) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) dir_.Write(name, "");
  std::string live;
  ASSERT_EQ(FindFirstEntry("*.TXT", live, kMaskEverything), kFound);
  std::string abandoned;
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(FindFirstEntry("*.TXT", abandoned, kMaskEverything), kFound);
  // Ten newer searches haven't pushed this one out: it goes on from A.TXT to B.TXT.
  ASSERT_EQ(FindNextEntry(live), kFound);
  EXPECT_EQ(EntryName(live), "B.TXT");
  // Far more abandoned searches than the registry holds: the oldest give way, nothing grows.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(FindFirstEntry("*.TXT", abandoned, kMaskEverything), kFound);
  // C.TXT was still to come, so this answer shows that the search lost its place. A dropped search
  // looks like a finished one to its caller.
  EXPECT_EQ(FindNextEntry(live), kNoMoreEntries);
  // The newest search is among those kept, so it still moves on.
  ASSERT_EQ(FindNextEntry(abandoned), kFound);
  EXPECT_EQ(EntryName(abandoned), "B.TXT");
}

TEST_F(DosServices, EntryFieldsFollowTheFindBufferLayout) {
  dir_.Write("Report.txt", std::string(1234, 'x'));
  fs::create_directory(dir_.Path() / "Sub");
  std::string buffer;
  ASSERT_EQ(FindFirstEntry("REPORT.TXT", buffer, kMaskEverything), kFound);
  EXPECT_EQ(EntryName(buffer), "REPORT.TXT");
  // "REPORT.TXT" has ten characters, so its NUL stands at byte 40.
  EXPECT_EQ(buffer[30 + 10], '\0');
  EXPECT_EQ(static_cast<unsigned char>(buffer[21]), kAttrArchive);
  EXPECT_EQ(SizeField(buffer), 1234u);

  // The pattern matches without regard to case, and the entry is reported in capitals although the
  // directory is spelled "Sub".
  ASSERT_EQ(FindFirstEntry("sub", buffer, kMaskFilesAndDirectories), kFound);
  EXPECT_EQ(EntryName(buffer), "SUB");
  EXPECT_EQ(static_cast<unsigned char>(buffer[21]) & kAttrDirectory, kAttrDirectory);
  EXPECT_EQ(SizeField(buffer), 0u);
  EXPECT_EQ(FindFirstEntry("sub", buffer, 0), kNoMoreEntries);  // a mask without directories
}

TEST_F(DosServices, ReadOnlyFilesCarryTheReadOnlyBit) {
  // Permission bits don't stop root from writing, so the read-only bit couldn't be expected there.
  if (geteuid() == 0) GTEST_SKIP() << "root may write every file";
  dir_.Write("LOCKED.TXT", "x");
  fs::permissions(dir_.Path() / "LOCKED.TXT", fs::perms::owner_read);
  std::string buffer;
  ASSERT_EQ(FindFirstEntry("LOCKED.TXT", buffer, kMaskEverything), kFound);
  EXPECT_EQ(static_cast<unsigned char>(buffer[21]), kAttrArchive | kAttrReadOnly);
  // POSIX hosts decide a deletion by the directory's permissions, not the file's, so the refusal
  // has to come from the service itself.
  EXPECT_EQ(DeleteFiles("LOCKED.TXT"), 0);
  EXPECT_TRUE(dir_.Exists("LOCKED.TXT"));
}

// A packed date holds the year from 1980 in its top seven bits, then four bits of month and five
// of day. That spans 1980 to 2107, and stamps outside it become the nearest end instead of
// wrapping round.
TEST_F(DosServices, DateWordsAreClampedToTheDosRange) {
  const fs::path early = dir_.Write("EARLY.TXT", "");
  const fs::path late = dir_.Write("LATE.TXT", "");
  // Sets access and modification time alike and tells whether the host accepted them.
  const auto setTime = [](const fs::path& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  };
  ASSERT_TRUE(setTime(early, 86400 * 365 * 5));  // 1975
  // This moment lies well past 2107. A host that refuses such a stamp can't show the upper clamp,
  // so the test is skipped there, not failed.
  if (!setTime(late, std::time_t{7'258'118'400} + 86400 * 365)) GTEST_SKIP() << "no such times";
  std::string buffer;
  ASSERT_EQ(FindFirstEntry("EARLY.TXT", buffer, kMaskEverything), kFound);
  // Year 0, month 1, day 1: (0 << 9) | (1 << 5) | 1 = 0x21.
  EXPECT_EQ(Word(buffer, 24), 0x0021u);  // 1980-01-01
  EXPECT_EQ(Word(buffer, 22), 0u);
  ASSERT_EQ(FindFirstEntry("LATE.TXT", buffer, kMaskEverything), kFound);
  // 127 is the most that seven bits hold: 1980 + 127 = 2107.
  EXPECT_EQ(Word(buffer, 24), (127u << 9) | (12u << 5) | 31u);  // 2107-12-31
  // Seconds are stored halved, so 29 stands for 58, the last even second of the day.
  EXPECT_EQ(Word(buffer, 22), (23u << 11) | (59u << 5) | 29u);  // 23:59:58
}

TEST_F(DosServices, NonEightThreeAndOddHostEntriesAreInvisible) {
  dir_.Write("long-file-name.txt", "");
  dir_.Write("two words.txt", "");
  dir_.Write("SHOWN.TXT", "");
  // The pipe and the dangling link both have proper 8.3 names, so it is their kind that hides
  // them, not their spelling.
  ASSERT_EQ(mkfifo((dir_.Path() / "PIPE.TXT").c_str(), 0600), 0);
  fs::create_symlink(dir_.Path() / "gone", dir_.Path() / "DANGLING.TXT");
  EXPECT_EQ(SearchNames("*.*", kMaskEverything),
            (std::vector<std::string>{".", "..", "SHOWN.TXT"}));
}

// Both tests answer 1 for a file and for a directory, so neither tells the two apart. An empty
// name gives 0.
TEST_F(DosServices, ExistenceTests) {
  fs::create_directory(dir_.Path() / "EMPTY");
  dir_.Write("Plain.Txt", "");
  EXPECT_EQ(FileExists(""), 0);
  EXPECT_EQ(DirectoryExists(""), 0);
  EXPECT_EQ(FileExists("plain.txt"), 1);
  EXPECT_EQ(FileExists("*.TXT"), 1);
  EXPECT_EQ(FileExists("*.USA"), 0);
  EXPECT_EQ(DirectoryExists("EMPTY"), 1);
  EXPECT_EQ(DirectoryExists(dir_.DosPath() + "\\EMPTY"), 1);
  EXPECT_EQ(DirectoryExists("PLAIN.TXT"), 1);  // an ordinary file counts too
  EXPECT_EQ(FileExists("EMPTY"), 1);
  EXPECT_EQ(FileExists("MISSING\\*.*"), 0);
  // A subdirectory always holds "." and "..", so "*.*" finds something even when it is empty.
  EXPECT_EQ(FileExists("EMPTY\\*.*"), 1);
  EXPECT_EQ(SearchNames("EMPTY\\*.*", kMaskEverything), (std::vector<std::string>{".", ".."}));
  // Mask 0 admits no directories, and "." and ".." count as such.
  EXPECT_EQ(SearchNames("EMPTY\\*.*", 0), std::vector<std::string>{});
  EXPECT_EQ(FileExists("EMPTY\\*.TXT"), 0);
  // The length 14 takes in the NUL and the four letters after it. The name has to end at the NUL
  // for "PLAIN.TXT" to be found.
  EXPECT_EQ(FileExists(std::string("PLAIN.TXT\0junk", 14)), 1);
}

TEST_F(DosServices, TheRootHasNoDotEntries) {
  // This searches the host's real root, whose contents differ from machine to machine, so the
  // checks are relative to what is found.
  const auto names = SearchNames("C:\\*.*", kMaskEverything);
  for (const auto& name : names) {
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
  // Whatever the root holds: FileExists follows the search.
  EXPECT_EQ(FileExists("C:\\*.*"), names.empty() ? 0 : 1);
  if (fs::is_directory("/tmp")) {
    EXPECT_NE(std::find(names.begin(), names.end(), "TMP"), names.end());
  }
  // With no "." entry in the root, a search for it finds nothing.
  EXPECT_EQ(FileExists("C:\\."), 0);
}

// Only the drive letter of the argument counts: "c" and a whole path on C: give the same answer.
// Other drives and characters that are no drive give an empty string.
TEST_F(DosServices, CurrentDirectoryForms) {
  EXPECT_EQ(QueryCurrentDrive(), "C:");
  EXPECT_EQ(QueryCurrentDirectory(), dir_.DosPath());
  EXPECT_EQ(QueryCurrentDirectory("c"), dir_.DosPath());
  EXPECT_EQ(QueryCurrentDirectory("C:\\ANYTHING"), dir_.DosPath());
  EXPECT_EQ(QueryCurrentDirectory("?"), "");
  EXPECT_EQ(QueryCurrentDirectory("D"), "");
  EXPECT_EQ(QueryCurrentDirectory("A:"), "");
  {
    // The root keeps its backslash, while other directories are given without one at the end. The
    // block brings the old directory back before the next check.
    CurrentDirectory root("/");
    EXPECT_EQ(QueryCurrentDirectory(), "C:\\");
  }
  fs::create_directory(dir_.Path() / "MixedCase");
  // The name comes back as the disk spells it, not in capitals. The guard goes before the
  // fixture's TempDir does, so the test has left the subdirectory by then.
  CurrentDirectory sub(dir_.Path() / "MixedCase");
  EXPECT_EQ(QueryCurrentDirectory(), dir_.DosPath() + "\\MixedCase");
}

TEST_F(DosServices, ChangeDirectory) {
  fs::create_directory(dir_.Path() / "news");
  dir_.Write("FILE.TXT", "");
  EXPECT_EQ(ChangeDir("NEWS"), 1);
  EXPECT_EQ(fs::current_path(), dir_.Path() / "news");
  EXPECT_EQ(ChangeDir(".."), 1);
  EXPECT_EQ(fs::current_path(), dir_.Path());
  EXPECT_EQ(ChangeDir(dir_.DosPath() + "\\news"), 1);
  EXPECT_EQ(fs::current_path(), dir_.Path() / "news");
  // A refused change must leave the current directory as it was, which is checked after the loop.
  for (const char* bad : {"", "FILE.TXT", "MISSING", "D:\\"}) {
    EXPECT_EQ(ChangeDir(bad), 0) << bad;
  }
  EXPECT_EQ(fs::current_path(), dir_.Path() / "news");

  CurrentDirectory root("/");
  // A POSIX host takes ".." in the root as the root itself and reports success, so the 0 has to
  // come from the service.
  EXPECT_EQ(ChangeDir(".."), 0);
  EXPECT_EQ(fs::current_path(), fs::path("/"));
}

TEST_F(DosServices, MakeAndRemoveDirectories) {
  EXPECT_EQ(MakeDir("USAT$$$"), 1);
  EXPECT_TRUE(fs::is_directory(dir_.Path() / "USAT$$$"));
  EXPECT_EQ(MakeDir("usat$$$"), 0);  // already there, in another case
  EXPECT_EQ(MakeDir("Fresh"), 1);
  EXPECT_TRUE(fs::is_directory(dir_.Path() / "Fresh"));  // spelled as the program spells it
  EXPECT_EQ(MakeDir(""), 0);
  // A wildcard can't be part of a new directory's name.
  EXPECT_EQ(MakeDir("A*B"), 0);

  dir_.Write("USAT$$$/SPORTS.USA", "x");
  EXPECT_EQ(RemoveDir("USAT$$$"), 0);  // not empty
  EXPECT_TRUE(fs::is_directory(dir_.Path() / "USAT$$$"));
  // The directory must be empty again, or the removal that should succeed further down would fail
  // as well.
  fs::remove(dir_.Path() / "USAT$$$" / "SPORTS.USA");

  ASSERT_EQ(ChangeDir("USAT$$$"), 1);
  // Linux itself would remove an empty current directory named by its full path, so the service
  // has to notice the case.
  EXPECT_EQ(RemoveDir(dir_.DosPath() + "\\USAT$$$"), 0);  // the current directory
  EXPECT_EQ(RemoveDir("."), 0);
  ASSERT_EQ(ChangeDir(".."), 1);
  EXPECT_EQ(RemoveDir("usat$$$"), 1);
  EXPECT_FALSE(fs::exists(dir_.Path() / "USAT$$$"));
  EXPECT_EQ(RemoveDir("fresh"), 1);  // upper-cased, then found without regard to case
  EXPECT_EQ(RemoveDir("MISSING"), 0);
  EXPECT_EQ(RemoveDir(""), 0);
}

TEST_F(DosServices, DeleteFilesByPattern) {
  fs::create_directory(dir_.Path() / "KEEP.USA");  // a directory is never deleted
  for (const char* name : {"a.usa", "B.USA", "c.Usa", "STITLES.OLR"}) dir_.Write(name, "");
  // The result is 1 for success, not a count: three files go here. KEEP.USA matches too but stays.
  EXPECT_EQ(DeleteFiles("*.usa"), 1);
  for (const char* name : {"a.usa", "B.USA", "c.Usa"}) EXPECT_FALSE(dir_.Exists(name)) << name;
  EXPECT_TRUE(dir_.Exists("STITLES.OLR"));
  EXPECT_TRUE(dir_.Exists("KEEP.USA"));
  EXPECT_EQ(DeleteFiles("*.USA"), 0);  // nothing left to match
  EXPECT_EQ(DeleteFiles(""), 0);
  EXPECT_EQ(DeleteFiles("STITLES.OLR"), 1);
  EXPECT_FALSE(dir_.Exists("STITLES.OLR"));
}

struct PrinterCase {
  std::uint8_t status;
  int ready;
};

class PrinterReadiness : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterReadiness, AppliesTheDosRule) {
  EXPECT_EQ(PrinterReadyFromStatus(GetParam().status), GetParam().ready);
}

// The cases fit one rule: ready when at least one bit of 38h is set. 90h against 80h isolates bit
// 10h, 20h and 08h stand alone, and 47h has none of the three.
INSTANTIATE_TEST_SUITE_P(StatusBytes, PrinterReadiness,
                         ::testing::Values(PrinterCase{0x90, 1}, PrinterCase{0x00, 0},
                                           PrinterCase{0x30, 1}, PrinterCase{0x08, 1},
                                           PrinterCase{0x80, 0}, PrinterCase{0x47, 0},
                                           PrinterCase{0x20, 1}, PrinterCase{0xFF, 1}));

// Lets a test replace PATH and gives the old value back afterwards, even when an assertion ends
// the test early.
class PrinterOnPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // Copied at once, because a later setenv may invalidate the pointer from getenv.
    if (path != nullptr) saved_ = path;
  }
  void TearDown() override {
    if (saved_) {
      setenv("PATH", saved_->c_str(), 1);
    } else {
      // A PATH that was unset must be unset again; an empty value would be something else.
      unsetenv("PATH");
    }
  }
  std::optional<std::string> saved_;
  TempDir dir_;
};

TEST_F(PrinterOnPath, StatusFollowsAnLpProgramOnThePath) {
  fs::create_directory(dir_.Path() / "bin");
  fs::create_directory(dir_.Path() / "empty");
  const std::string binDir = (dir_.Path() / "bin").string();
  const std::string emptyDir = (dir_.Path() / "empty").string();
  // Hides any lp program of the host, so the result depends on the test's own files alone.
  setenv("PATH", emptyDir.c_str(), 1);
  EXPECT_EQ(PrinterStatus(1), 0x00);
  EXPECT_EQ(PrinterReady(1), 0);

  dir_.Write("bin/lp", "#!/bin/sh\n");
  // The directory with lp stands second, so the lookup must go on past an entry without it.
  setenv("PATH", (emptyDir + ":" + binDir).c_str(), 1);
  EXPECT_EQ(PrinterStatus(1), 0x00);  // not executable
  fs::permissions(dir_.Path() / "bin" / "lp", fs::perms::owner_all);
  EXPECT_EQ(PrinterStatus(1), 0x90);
  EXPECT_EQ(PrinterReady(1), 1);
  EXPECT_EQ(PrinterStatus(2), 0x00);  // only the first printer exists
}

}  // namespace
}  // namespace newskit::dos
