#include "dos/record_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace newskit::dos {
namespace {

using test::TempDir;

constexpr std::size_t kRecord = 204;

std::string Pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('A' + i % 26);
  return bytes;
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  TempDir dir_;
};

TEST_F(RecordFiles, WritingARecordKeepsEveryOtherByte) {
  const std::string original = Pattern(300);
  dir_.Write("nkit.cfg", original);
  EXPECT_EQ(RecordCount("NKIT.CFG", kRecord), 1);
  const std::string record(kRecord, '#');
  EXPECT_TRUE(WriteRecord("NKIT.CFG", kRecord, 1, record).Ok());
  const std::string after = dir_.Read("nkit.cfg");
  ASSERT_EQ(after.size(), 300u);
  EXPECT_EQ(after.substr(0, kRecord), record);
  EXPECT_EQ(after.substr(kRecord), original.substr(kRecord));
  EXPECT_EQ(ReadRecord("nkit.cfg", kRecord, 1), record);
  EXPECT_FALSE(dir_.Exists("NKIT.CFG"));  // the existing lower-case file was written
}

TEST_F(RecordFiles, WritingCreatesAMissingFile) {
  EXPECT_FALSE(RecordCount("NKIT.CFG", kRecord));
  const std::string second = Pattern(kRecord);
  EXPECT_TRUE(WriteRecord(dir_.DosPath() + "\\NKIT.CFG", kRecord, 2, second).Ok());
  EXPECT_EQ(RecordCount("NKIT.CFG", kRecord), 2);
  EXPECT_EQ(ReadRecord("NKIT.CFG", kRecord, 2), second);
  EXPECT_EQ(dir_.Read("NKIT.CFG").substr(0, kRecord), std::string(kRecord, '\0'));
}

TEST_F(RecordFiles, PartialAndBadRecords) {
  dir_.Write("SHORT.CFG", Pattern(100));
  EXPECT_EQ(RecordCount("SHORT.CFG", kRecord), 0);
  EXPECT_FALSE(ReadRecord("SHORT.CFG", kRecord, 1));
  EXPECT_FALSE(ReadRecord("SHORT.CFG", kRecord, 0));
  EXPECT_FALSE(ReadRecord("MISSING.CFG", kRecord, 1));
  EXPECT_EQ(WriteRecord("SHORT.CFG", kRecord, 1, "too short").Reason(),
            "The record has the wrong length");
  EXPECT_EQ(WriteRecord("NODIR\\X.CFG", kRecord, 1, std::string(kRecord, ' ')).Reason(),
            "No such file or directory");
  EXPECT_EQ(dir_.Read("SHORT.CFG"), Pattern(100));
}

}  // namespace
}  // namespace newskit::dos
