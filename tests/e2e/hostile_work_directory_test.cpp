// The real newskit where its work directory USAT$$$ cannot be: a file of that name, a link of
// that name to another directory, a start directory the user may not write. The packet cannot
// be unpacked, a notice says why, the program goes on, and nothing is touched: not the file, not
// the link, not a thing in the other directory.

#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

struct WorkDirectoryCase {
  const char* name;
  std::function<void(const fs::path& top)> make;  // top/start exists, with its settings
  const char* notice;
  bool needsOrdinaryUser;
};

void PrintTo(const WorkDirectoryCase& c, std::ostream* out) { *out << c.name; }

class HostileWorkDirectoryTest : public HostileRun,
                                 public ::testing::WithParamInterface<WorkDirectoryCase> {};

TEST_P(HostileWorkDirectoryTest, NoPacketIsUnpackedANoticeSaysWhyAndNothingIsTouched) {
  const WorkDirectoryCase& c = GetParam();
  if (c.needsOrdinaryUser && ::geteuid() == 0) GTEST_SKIP() << "root may write every directory";
  WritePacket({{"HEADLINE.USA", "THE DAILY PACKET\r\n"}, {"NEWS.USA", "NEWS\r\n"}});
  c.make(Top());
  const Listing before = Snapshot();
  ASSERT_EQ(before.count("start/USAT$$$"), c.needsOrdinaryUser ? 0U : 1U);

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  // Twice, by Pkts and by HLines: each time the packet is picked, the notice tells why it cannot
  // be unpacked, and the main menu comes back.
  for (const MainMenuEntry entry : {MainMenuEntry::kPkts, MainMenuEntry::kHLines}) {
    SCOPED_TRACE(entry == MainMenuEntry::kPkts ? "Pkts" : "HLines");
    Choose(*session, entry);
    ASSERT_NO_FATAL_FAILURE(PickThePacket(*session));
    ASSERT_TRUE(session->WaitForTextOnRow(10, c.notice, kStepTimeout)) << session->ScreenDump();
    EXPECT_TRUE(session->RowContains(9, "[ Notice ]")) << session->ScreenDump();
    ASSERT_TRUE(AtMainMenu(*session, kNoticeGone));
    EXPECT_EQ(Snapshot(), before);
  }
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    InItsPlace, HostileWorkDirectoryTest,
    ::testing::Values(
        WorkDirectoryCase{"AFile",
                          [](const fs::path& top) {
                            std::ofstream(top / "start" / "USAT$$$") << "precious\r\n";
                          },
                          "USAT$$$ cannot be made: a file has its name", false},
        WorkDirectoryCase{"ALinkToAnotherDirectory",
                          [](const fs::path& top) {
                            fs::create_directories(top / "other" / "deeper");
                            std::ofstream(top / "other" / "NEWS.USA") << "theirs\r\n";
                            std::ofstream(top / "other" / "STITLES.OLR") << "NEWS\r\n";
                            std::ofstream(top / "other" / "deeper" / "SPORTS.USA") << "theirs\r\n";
                            fs::create_directory_symlink(top / "other", top / "start" / "USAT$$$");
                          },
                          "USAT$$$ cannot be made: a link has its name", false},
        WorkDirectoryCase{"AStartDirectoryWithoutWritePermission",
                          [](const fs::path& top) {
                            fs::permissions(top / "start",
                                            fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::group_read | fs::perms::group_exec);
                          },
                          "USAT$$$ cannot be made: no write permission here", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace newskit::e2e::hostile
