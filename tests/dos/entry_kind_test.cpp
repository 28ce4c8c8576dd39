/*
 * Real entries are made in a temporary directory that is also the current one, and KindOfEntry is
 * asked about them by bare name. Each case makes at most one entry spelled "usat$$$" and asks for
 * it in upper and lower case. A link must be reported as a link whatever it leads to. The last
 * test asks MayAddEntriesHere about the current directory before and after its write permission is
 * taken away.
 */
#include "dos/entry_kind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct KindCase {
  const char* name;
  std::function<void(const TempDir&)> make;  // puts an entry spelled "usat$$$" in the directory
  EntryKind kind;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// object's raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class KindOfEntryTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindOfEntryTest, NamesTheEntryItselfFoundInAnyLetterCase) {
  TempDir dir;
  // The names asked about are relative, so the directory has to be current before the lookup.
  dir.Enter();
  GetParam().make(dir);
  EXPECT_EQ(KindOfEntry("USAT$$$"), GetParam().kind);
  EXPECT_EQ(KindOfEntry("usat$$$"), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindOfEntryTest,
    ::testing::Values(
        KindCase{"Nothing", [](const TempDir&) {}, EntryKind::kNone},
        KindCase{"Directory",
                 [](const TempDir& dir) { fs::create_directory(dir.Path() / "usat$$$"); },
                 EntryKind::kDirectory},
        KindCase{"File", [](const TempDir& dir) { dir.Write("usat$$$", "x"); }, EntryKind::kFile},
        KindCase{"LinkToADirectory",
                 [](const TempDir& dir) {
                   fs::create_directory(dir.Path() / "real");
                   fs::create_directory_symlink(dir.Path() / "real", dir.Path() / "usat$$$");
                 },
                 EntryKind::kLink},
        KindCase{"LinkToAFile",
                 [](const TempDir& dir) {
                   dir.Write("real", "x");
                   fs::create_symlink(dir.Path() / "real", dir.Path() / "usat$$$");
                 },
                 EntryKind::kLink},
        KindCase{"LinkToNothing",
                 [](const TempDir& dir) {
                   // "gone" is not created, so a lookup that followed the link would find nothing
                   // and answer kNone.
                   fs::create_symlink(dir.Path() / "gone", dir.Path() / "usat$$$");
                 },
                 EntryKind::kLink},
        KindCase{"NamedPipe",
                 [](const TempDir& dir) {
                   ASSERT_EQ(::mkfifo((dir.Path() / "usat$$$").c_str(), 0644), 0);
                 },
                 EntryKind::kOther},
        KindCase{"Socket",
                 [](const TempDir& dir) {
                   // Binding a Unix socket to a path creates the entry, and the entry outlives the
                   // descriptor, so it is still there after close.
                   const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                   ASSERT_GE(fd, 0);
                   sockaddr_un address{};
                   address.sun_family = AF_UNIX;
                   const std::string path = (dir.Path() / "usat$$$").string();
                   // Strictly less, because the terminating NUL is copied too and needs its own
                   // byte in sun_path.
                   ASSERT_LT(path.size(), sizeof address.sun_path);
                   std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                   EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                   ::close(fd);
                 },
                 EntryKind::kOther}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KindOfEntry, AnEmptyNameOrOneCutByANulNamesNothingElse) {
  TempDir dir;
  dir.Enter();
  dir.Write("NEWS.USA", "x");
  EXPECT_EQ(KindOfEntry(""), EntryKind::kNone);
  // The length is given because a view made from the literal alone would end at the NUL: 8
  // characters, the NUL and 4 more make 13.
  EXPECT_EQ(KindOfEntry(std::string_view("NEWS.USA\0.BAK", 13)), EntryKind::kFile);
}

TEST(MayAddEntriesHere, FollowsTheDirectorysWritePermission) {
  TempDir dir;
  dir.Enter();
  EXPECT_TRUE(MayAddEntriesHere());
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every directory";
  // Read and search permission stay, so the missing write permission alone must turn the answer.
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(MayAddEntriesHere());
  fs::permissions(dir.Path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace newskit::dos
