/*
 * DOS paths are resolved against a temporary directory that the fixture makes current, and the
 * host paths that come back are compared with the entries on disk. ResolveExisting needs the whole
 * path to exist, ResolveForCreate lets the last part be new, and HostPathTried gives a spelling
 * even where parts are missing. Names cross between CP437 on the DOS side and UTF-8 on the host in
 * both directions. The validity table and the display conversion need no directory.
 */
#include "dos/host_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

struct NameCase {
  std::string name;
  bool valid;
};

class DosNameValidity : public ::testing::TestWithParam<NameCase> {};

TEST_P(DosNameValidity, FollowsTheEightThreeRule) {
  EXPECT_EQ(IsValidDosName(GetParam().name), GetParam().valid) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DosNameValidity,
    ::testing::Values(NameCase{"USAT0307.ZIP", true}, NameCase{"NKIT.CFG", true},
                      NameCase{"USAT$$$", true}, NameCase{"readme.txt", true}, NameCase{"A", true},
                      NameCase{"ABCDEFGH.ABC", true},
                      NameCase{std::string("CAF\x82.TXT"), true},  // CP437 letters are fine
                      NameCase{"ABCDEFGHI", false}, NameCase{"A.ABCD", false}, NameCase{"", false},
                      NameCase{".", false}, NameCase{"..", false}, NameCase{".CFG", false},
                      NameCase{"NAME.", false}, NameCase{"A.B.C", false},
                      NameCase{"MY FILE", false}, NameCase{"A*.TXT", false},
                      NameCase{"A?.TXT", false}, NameCase{"A+B", false}, NameCase{"A;B", false},
                      NameCase{"A|B", false}, NameCase{"C:X", false}, NameCase{"A\\B", false},
                      NameCase{"A/B", false}, NameCase{std::string("A\tB"), false},
                      NameCase{std::string("A\x7F"), false}, NameCase{"newskit-AbC123", false}));

class HostPathResolution : public ::testing::Test {
 protected:
  // Relative DOS paths start at the current directory, so it is entered before a test body runs.
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(HostPathResolution, UpperCaseDosNamesReachLowerCaseHostFiles) {
  dir_.Write("news/sports.usa", "x");
  const auto resolved = ResolveExisting("NEWS\\SPORTS.USA");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(fs::path(*resolved), dir_.Path() / "news" / "sports.usa");
  EXPECT_EQ(ResolveExisting("news/Sports.Usa"), resolved);  // "/" separates as well
}

// The three files differ in letter case alone, which needs a host file system that tells case
// apart. In byte order "DATA.txt" comes before "Data.txt", and that before "data.TXT", since
// capitals sort below small letters.
TEST_F(HostPathResolution, ExactSpellingWinsThenTheFirstInNameOrder) {
  dir_.Write("Data.txt", "1");
  dir_.Write("data.TXT", "2");
  dir_.Write("DATA.txt", "3");
  EXPECT_EQ(fs::path(*ResolveExisting("data.TXT")).filename(), "data.TXT");
  // No exact match: of the three spellings "DATA.txt" sorts first.
  EXPECT_EQ(fs::path(*ResolveExisting("DATA.TXT")).filename(), "DATA.txt");
}

TEST_F(HostPathResolution, FullPathsThroughLongLowerCaseDirectories) {
  dir_.Write("USAT$$$/A.USA", "x");
  std::string dos = dir_.DosPath() + "\\usat$$$\\a.usa";
  EXPECT_EQ(fs::path(*ResolveExisting(dos)), dir_.Path() / "USAT$$$" / "A.USA");
  // The temporary directory's name is long and mixed case; upper-casing it still resolves.
  for (char& c : dos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Every part of the path, the temporary directory's own included, must be found again without
  // regard to case.
  EXPECT_EQ(fs::path(*ResolveExisting(dos)), dir_.Path() / "USAT$$$" / "A.USA");
}

TEST_F(HostPathResolution, DotsDrivesAndBadPaths) {
  dir_.Write("SUB/F.TXT", "x");
  // The parts are taken from left to right: into SUB, stay, back up, into SUB again, then the
  // file.
  EXPECT_EQ(fs::path(*ResolveExisting("SUB\\.\\..\\SUB\\F.TXT")), dir_.Path() / "SUB" / "F.TXT");
  // A drive letter without a backslash is relative to the current directory, while "C:\" on the
  // next line is the host's root.
  EXPECT_EQ(fs::path(*ResolveExisting("c:SUB")), dir_.Path() / "SUB");
  EXPECT_EQ(*ResolveExisting("C:\\"), "/");
  EXPECT_FALSE(ResolveExisting("C:\\.."));          // the root has no parent
  EXPECT_FALSE(ResolveExisting("D:\\"));            // there is no other drive
  EXPECT_FALSE(ResolveExisting("SUB\\F.TXT\\.."));  // a file is no directory
  // The trailing backslash asks for a directory, which F.TXT is not.
  EXPECT_FALSE(ResolveExisting("SUB\\F.TXT\\"));
  EXPECT_FALSE(ResolveExisting("SUB\\*.TXT"));
  EXPECT_FALSE(ResolveExisting("SUB\\G.TXT"));
  EXPECT_FALSE(ResolveExisting(""));
  // DOS sees a name only up to its NUL byte.
  EXPECT_EQ(fs::path(*ResolveExisting(std::string("SUB\\F.TXT\0.BAK", 14))),
            dir_.Path() / "SUB" / "F.TXT");
}

TEST_F(HostPathResolution, CreatingReusesAnyCaseOrSpellsTheNameAsGiven) {
  dir_.Write("sub/old.txt", "x");
  EXPECT_EQ(fs::path(*ResolveForCreate("SUB\\OLD.TXT")), dir_.Path() / "sub" / "old.txt");
  // The directory found keeps its host spelling "sub", while the new name keeps the letters it was
  // given.
  EXPECT_EQ(fs::path(*ResolveForCreate("SUB\\NewOne.Txt")), dir_.Path() / "sub" / "NewOne.Txt");
  // Just the last part may be missing; a missing directory before it gives no path.
  EXPECT_FALSE(ResolveForCreate("MISSING\\NEW.TXT"));
  EXPECT_FALSE(ResolveForCreate("SUB\\*.TXT"));
  EXPECT_FALSE(ResolveForCreate("SUB\\TOOLONGNAME.TXT"));
  EXPECT_FALSE(ResolveForCreate("SUB\\"));
  EXPECT_FALSE(ResolveForCreate(".."));
}

TEST_F(HostPathResolution, CodePage437NamesMeetUtf8HostNames) {
  dir_.Write("caf\xC3\xA9.txt", "x");                    // "café.txt" in UTF-8
  const auto resolved = ResolveExisting("CAF\x82.TXT");  // é is 82h in CP437
  ASSERT_TRUE(resolved);
  EXPECT_EQ(fs::path(*resolved).filename(), "caf\xC3\xA9.txt");
  // 81h is ü in CP437. The literal is split because B and E are hex digits and would otherwise be
  // read as part of the escape.
  EXPECT_EQ(fs::path(*ResolveForCreate("\x81"
                                       "BER.TXT"))
                .filename(),
            "\xC3\xBC"
            "BER.TXT");
}

TEST_F(HostPathResolution, TheHostPathTriedKeepsWhatWasFoundAndSpellsTheRest) {
  fs::create_directories(dir_.Path() / "Home" / "ann");
  const std::string top = dir_.Path().string();
  EXPECT_EQ(HostPathTried(dir_.DosPath() + "\\HOME\\ANN\\NKITSAVE.TXT"),
            top + "/Home/ann/NKITSAVE.TXT");
  // From the first part not found, BOB, the rest is spelled as given, while "Home" before it takes
  // the host's spelling.
  EXPECT_EQ(HostPathTried(dir_.DosPath() + "\\HOME\\BOB\\NEWS\\NKITSAVE.TXT"),
            top + "/Home/BOB/NEWS/NKITSAVE.TXT");
  EXPECT_EQ(HostPathTried("C:\\NOSUCHDIR\\NKITSAVE.TXT"), "/NOSUCHDIR/NKITSAVE.TXT");
  // A relative path comes back with the current directory in front.
  EXPECT_EQ(HostPathTried("HOME\\NKITSAVE.TXT"), top + "/Home/NKITSAVE.TXT");
  EXPECT_EQ(HostPathTried("C:\\CAF\x82\\X"), "/CAF\xC3\xA9/X");  // é in UTF-8
  EXPECT_FALSE(HostPathTried("D:\\NEWS\\NKITSAVE.TXT"));
}

TEST(HostPathInCp437, ShowsAQuestionMarkForWhatCodePage437Lacks) {
  EXPECT_EQ(HostPathInCp437("/tmp/caf\xC3\xA9"), "/tmp/caf\x82");
  EXPECT_EQ(HostPathInCp437("/tmp/\xD0\xBD\xD0\xBE/x"), "/tmp/?" "?/x");  // Cyrillic
  EXPECT_EQ(HostPathInCp437("/tmp/bad\xFF"), "/tmp/bad?");             // no UTF-8
  EXPECT_EQ(HostPathInCp437("relative/a"), "relative/a");
}

}  // namespace
}  // namespace newskit::dos
