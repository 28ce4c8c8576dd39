// Inputs the fuzz targets found, kept as cases of the behaviour they hold to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/pkunzip.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace newskit::dos {
namespace {

namespace fs = std::filesystem;

// An old archiver's name of eight CP437 characters (box drawing and fractions) below a folder:
// a valid 8.3 name, whose UTF-8 spelling on the host takes 20 bytes. The unpacking target took
// that spelling's length for the name's and called the file left behind invalid.
TEST(UnpackRegressions, AnEightCharacterCp437NameIsWrittenInItsLongerUtf8Spelling) {
  test::TempDir dir;
  test::WriteZip(dir.Path() / "P.ZIP", {{"sub/dir/\xB1\xB6\xB3\xBA\xD1\xAB\xA7\xAB", "x"}});
  fs::create_directory(dir.Path() / "out");
  const UnpackResult result =
      UnpackArchive((dir.Path() / "P.ZIP").string(), (dir.Path() / "out").string());
  const std::string hostName =
      "\xE2\x96\x92\xE2\x95\xA2\xE2\x94\x82\xE2\x95\x91\xE2\x95\xA4\xC2\xBD\xC2\xBA\xC2\xBD";
  EXPECT_TRUE(result.outcome.Ok());
  EXPECT_EQ(result.files, (std::vector<std::string>{hostName}));
  EXPECT_EQ(test::EntryNames(dir.Path() / "out"), (std::vector<std::string>{hostName}));
}

}  // namespace
}  // namespace newskit::dos
