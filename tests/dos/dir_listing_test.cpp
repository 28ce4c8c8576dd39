/*
 * Checks how raw find buffers become directory rows of text, and how ListDirectory fills a table
 * with them. The first half packs buffers by hand and decodes them with DecodeDirEntry, so exact
 * words and damaged input can be tried without files. The second half lists real files in a
 * temporary directory. Rows count from 1, and a row with an empty name marks the end of a listing.
 */
#include "dos/dir_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "dos/biosutil.h"
#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Packs a buffer in the layout the decoder reads: attributes at byte 21, then time, date and size
// with the low byte first, and the name from byte 30.
std::string FindBuffer(std::uint8_t attributes, std::uint16_t time, std::uint16_t date,
                       std::uint32_t size, std::string_view name) {
  // Filled with NULs, so a short name is terminated without further work.
  std::string buffer(kFindBufferSize, '\0');
  buffer[21] = static_cast<char>(attributes);
  buffer[22] = static_cast<char>(time & 0xFF);
  buffer[23] = static_cast<char>(time >> 8);
  buffer[24] = static_cast<char>(date & 0xFF);
  buffer[25] = static_cast<char>(date >> 8);
  for (int i = 0; i < 4; ++i)
    buffer[26 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
  // Replaces as many bytes as the name has, so the buffer keeps its length. A name of 13
  // characters also takes the place of its NUL.
  buffer.replace(30, name.size(), name);
  return buffer;
}

// Halving drops odd seconds: 13:07:58 packs to 26624 + 224 + 29 = 26877, while a 59 becomes 29 and
// reads back as 58.
constexpr std::uint16_t Time(unsigned h, unsigned m, unsigned s) {
  return static_cast<std::uint16_t>((h << 11) | (m << 5) | (s / 2));
}
// Takes years from 1980 to 2107; others don't fit the seven bits. March 7, 1995 packs to 15 * 512
// + 3 * 32 + 7 = 7783.
constexpr std::uint16_t Date(unsigned y, unsigned m, unsigned d) {
  return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}

struct TimeCase {
  std::uint16_t word;
  std::string text;
};

class TimeTexts : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTexts, TwelveHourClock) {
  EXPECT_EQ(DecodeDirEntry(FindBuffer(0x20, GetParam().word, 0, 0, "A")).time, GetParam().text);
}

// Hour 0 and hour 12 both show as 12, told apart by am and pm. Hours of one digit get a blank in
// front, so the texts keep one width.
INSTANTIATE_TEST_SUITE_P(Clock, TimeTexts,
                         ::testing::Values(TimeCase{Time(13, 7, 58), " 1:07:58pm"},
                                           TimeCase{Time(0, 0, 0), "12:00:00am"},
                                           TimeCase{Time(12, 0, 0), "12:00:00pm"},
                                           TimeCase{Time(23, 59, 58), "11:59:58pm"},
                                           TimeCase{Time(21, 5, 26), " 9:05:26pm"},
                                           TimeCase{Time(0, 30, 0), "12:30:00am"},
                                           TimeCase{Time(11, 59, 59), "11:59:58am"}));

struct DateCase {
  std::uint16_t word;
  std::string text;
};

class DateTexts : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTexts, MonthDayYear) {
  EXPECT_EQ(DecodeDirEntry(FindBuffer(0x20, 0, GetParam().word, 0, "A")).date, GetParam().text);
}

// The fields are shown as they stand, without a check against the calendar: word 0 gives month 0
// and day 0, and FFFFh gives month 15, day 31 and year 1980 + 127.
INSTANTIATE_TEST_SUITE_P(Calendar, DateTexts,
                         ::testing::Values(DateCase{Date(2015, 12, 25), "12-25-2015"},
                                           DateCase{Date(1995, 3, 7), " 3-07-1995"},
                                           DateCase{Date(2107, 1, 1), " 1-01-2107"},
                                           DateCase{0, " 0-00-1980"},
                                           DateCase{0xFFFF, "15-31-2107"}));

TEST(DecodeDirEntry, NameSizeAndAttributes) {
  const DirEntry entry = DecodeDirEntry(FindBuffer(0x21, 0, 0, 123456, "USAT1.ZIP"));
  EXPECT_EQ(entry.name, "USAT1.ZIP   ");
  EXPECT_EQ(entry.size, 123456);
  EXPECT_EQ(entry.attributes, 0x21);
  // The size is read as a signed 32-bit number, so all bits set give -1.
  EXPECT_EQ(DecodeDirEntry(FindBuffer(0, 0, 0, 0xFFFFFFFF, "")).size, -1);
  EXPECT_EQ(DecodeDirEntry(FindBuffer(0, 0, 0, 0, "")).name, std::string(12, ' '));
  // A name field without its NUL stays within the 12 places.
  EXPECT_EQ(DecodeDirEntry(FindBuffer(0, 0, 0, 0, "ABCDEFGH.IJKL")).name, "ABCDEFGH.IJK");
  // A buffer cut short reads as zeros, never beyond its end.
  const DirEntry cut = DecodeDirEntry(std::string(22, '\x10'));
  // The 22 bytes end with the attribute byte at 21. Date and name lie behind it, so they read as
  // zero and as blanks.
  EXPECT_EQ(cut.attributes, 0x10);
  EXPECT_EQ(cut.date, " 0-00-1980");
  EXPECT_EQ(cut.name, std::string(12, ' '));
}

// The letters run from the lowest bit up, with an underscore for each clear bit: 23h is 1 + 2 +
// 20h, hence R, H and A.
TEST(AttributeLetters, OneLetterPerBit) {
  EXPECT_EQ(AttributeLetters(0x20), "_____A");
  EXPECT_EQ(AttributeLetters(0x10), "____D_");
  EXPECT_EQ(AttributeLetters(0x23), "RH___A");
  EXPECT_EQ(AttributeLetters(0x3F), "RHSVDA");
  EXPECT_EQ(AttributeLetters(0), "______");
}

class Listing : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
  // Value-initialised, so the cells start empty and a text found in one was put there by a
  // listing.
  DirTable table_{};
};

TEST_F(Listing, SizesAndStampsBecomeTexts) {
  fs::resize_file(dir_.Write("USAT0.ZIP", ""), 0);
  // Resizing gives the file its length without writing that much data.
  fs::resize_file(dir_.Write("USAT1.ZIP", ""), 1234567);
  fs::resize_file(dir_.Write("usat2.zip", ""), 12345678);
  std::tm local{};
  local.tm_year = 1995 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 21;
  local.tm_min = 5;
  local.tm_sec = 26;
  // Leaves it to mktime to find out whether summer time applies, so the listing shows the same
  // local hour in any time zone.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir_.Path() / "USAT1.ZIP").c_str(), times, 0), 0);

  std::string spec = "USAT*.ZIP";
  ASSERT_EQ(ListDirectory(spec, table_, "A"), 3);
  // The spec is passed by reference and can be rewritten; one that isn't empty comes back
  // unchanged.
  EXPECT_EQ(spec, "USAT*.ZIP");
  EXPECT_EQ(table_[1][kDirSize], " 0");
  EXPECT_EQ(table_[2][kDirSize], " 1234567");
  EXPECT_EQ(table_[3][kDirSize], " 12345678");
  EXPECT_EQ(table_[3][kDirName], "USAT2.ZIP   ");
  EXPECT_EQ(table_[2][kDirDate], " 3-07-1995");
  EXPECT_EQ(table_[2][kDirTime], " 9:05:26pm");
  EXPECT_EQ(table_[2][kDirAttributes], "_____A");
  // Three rows were filled, so row 4 is the end marker.
  EXPECT_EQ(table_[4][kDirName], "");
}

struct FilterCase {
  std::string label;
  std::string filter;
  std::vector<std::string> names;  // the rows listed, blank padding removed
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << "filter \"" << c.filter << '"'; }

// A file and a subdirectory; the search returns "." and ".." for the subdirectory mask as well.
class ListingFilter : public ::testing::TestWithParam<FilterCase> {
 protected:
  void SetUp() override {
    dir_.Enter();
    dir_.Write("USAT0307.ZIP", "");
    fs::create_directory(dir_.Path() / "USAT$$$");
  }
  TempDir dir_;
  DirTable table_{};
};

TEST_P(ListingFilter, ListsTheEntriesCarryingALetterOfTheFilter) {
  std::string spec = "*.*";
  const int count = ListDirectory(spec, table_, GetParam().filter);
  std::vector<std::string> names;
  for (int row = 1; row <= count; ++row) {
    const std::string& name = table_[static_cast<std::size_t>(row)][kDirName];
    // For a name of blanks alone find_last_not_of gives npos, and npos + 1 is 0, which leaves an
    // empty string.
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(names, GetParam().names);
  // The marker must follow the last row even when the filter admits nothing; then it stands in row
  // 1.
  EXPECT_EQ(table_[static_cast<std::size_t>(count) + 1][kDirName], "");
}

// An entry is listed when it carries at least one of the letters. In "Both" the directory comes
// before the file because "$" sorts before "0".
INSTANTIATE_TEST_SUITE_P(
    Letters, ListingFilter,
    ::testing::Values(
        FilterCase{"Archive", "A", {"USAT0307.ZIP"}},
        FilterCase{"Directory", "D", {".", "..", "USAT$$$"}},
        FilterCase{"Both", "AD", {".", "..", "USAT$$$", "USAT0307.ZIP"}},
        // Every file carries A and every directory D, so "N" (no bit at all) admits none.
        FilterCase{"None", "N", {}}, FilterCase{"NoneOrArchive", "NA", {"USAT0307.ZIP"}},
        FilterCase{"NoneOrDirectory", "DN", {".", "..", "USAT$$$"}},
        FilterCase{"Empty", "", {}},
        // H, S and V are never set; R only on a file the user may not write.
        FilterCase{"NeverSet", "RHSV", {}},
        // Letters in lower case and other characters are no letters.
        FilterCase{"LowerCase", "ad", {}}, FilterCase{"Other", "*?X", {}}),
    [](const auto& info) { return info.param.label; });

TEST_F(Listing, ADirectoryRowShowsItsLetterAndNoSize) {
  fs::create_directory(dir_.Path() / "USAT$$$");
  // Without a wildcard the spec names the directory itself, so its own row is listed and not its
  // contents.
  std::string spec = "USAT$$$";
  ASSERT_EQ(ListDirectory(spec, table_, "D"), 1);
  EXPECT_EQ(table_[1][kDirName], "USAT$$$     ");
  EXPECT_EQ(table_[1][kDirAttributes].find('D'), 4u);
  EXPECT_EQ(table_[1][kDirSize], " 0");
}

TEST_F(Listing, AnEmptySpecListsTheCurrentDirectory) {
  dir_.Write("ONE.TXT", "");
  std::string spec;
  EXPECT_EQ(ListDirectory(spec, table_, "A"), 1);
  // The caller gets back the full pattern that was searched, built from the current directory.
  EXPECT_EQ(spec, dir_.DosPath() + "\\*.*");
  EXPECT_EQ(table_[1][kDirName], "ONE.TXT     ");
}

TEST_F(Listing, StoresAtMost255Entries) {
  for (int i = 0; i < 300; ++i) {
    char name[16];
    // Three digits with leading zeros make name order the same as number order, so row n holds
    // file n - 1.
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    dir_.Write(name, "");
  }
  std::string spec = "*.TXT";
  EXPECT_EQ(ListDirectory(spec, table_, "A"), 255);
  EXPECT_EQ(table_[1][kDirName], "F000.TXT    ");
  EXPECT_EQ(table_[255][kDirName], "F254.TXT    ");
  EXPECT_EQ(table_[0][kDirName], "");  // row 0 is never used
}

// The table is used twice without being cleared. The second listing fills rows 1 and 2 and empties
// row 3, so a reader must stop at the first empty name.
TEST_F(Listing, AShorterListingEndsAtItsOwnLastRow) {
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}) dir_.Write(name, "");
  std::string spec = "*.ZIP";
  ASSERT_EQ(ListDirectory(spec, table_, "A"), 4);
  spec = "?.ZIP";
  fs::remove(dir_.Path() / "C.ZIP");
  fs::remove(dir_.Path() / "D.ZIP");
  ASSERT_EQ(ListDirectory(spec, table_, "A"), 2);
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(table_[3][static_cast<std::size_t>(column)], "");
  EXPECT_EQ(table_[4][kDirName], "D.ZIP       ");  // beyond the end marker rows are not touched

  // With nothing found the marker goes into row 1, over the name of the listing before.
  spec = "NONE.*";
  EXPECT_EQ(ListDirectory(spec, table_, "A"), 0);
  EXPECT_EQ(table_[1][kDirName], "");
  // A missing directory counts as an empty listing; the caller can't tell the two apart by the
  // result.
  spec = "NODIR\\*.*";
  EXPECT_EQ(ListDirectory(spec, table_, "A"), 0);
}

}  // namespace
}  // namespace newskit::dos
