// The real newskit where others could plant links in its work directory, or hand it a packet
// that is no file: links in USAT$$$ are never followed, a USAT$$$ of another user's or one open
// to others is not used, the work directory is made 0700 whatever the umask, and a packet
// swapped for a named pipe is refused without hanging. Each run compares a listing of every
// directory involved before and after: nothing outside the work directory changes.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

const char* const kHeadline = "THE DAILY PACKET\r\nA hostile edition\r\nOne section\r\n----\r\nNEWS\r\n";
const char* const kNews = "NEWS\r\n====\r\n\r\nSTORM WARNING:\r\n A storm is on its way.\r\n\r\n";

// The victim's own files beside the start directory, which no link may let the program touch.
void WriteVictimFiles(const fs::path& top) {
  fs::create_directory(top / "victim");
  std::ofstream(top / "victim" / "diary.txt") << std::string(2100, 'd');
  std::ofstream(top / "victim" / "letters.txt") << "dear reader\r\n";
}

// Links of every packet-file name the program writes or deletes, into the victim's directory:
// to a file, to one that does not exist yet, to a directory; in place of what has the name.
void PlantLinks(const fs::path& in, const fs::path& top) {
  for (const char* name : {"STITLES.OLR", "NEWS.OLR", "SPORTS.USA", "WEATHER.USA"}) {
    fs::remove(in / name);  // the entry itself, a link included
  }
  fs::create_symlink(top / "victim" / "diary.txt", in / "STITLES.OLR");
  fs::create_symlink(top / "victim" / "new.txt", in / "NEWS.OLR");
  fs::create_symlink(top / "victim" / "letters.txt", in / "SPORTS.USA");
  fs::create_directory_symlink(top / "victim", in / "WEATHER.USA");
}

class PlantedLinksTest : public HostileRun {
 protected:
  // From the section list, where STITLES.OLR has just been written: a regular file of the work
  // directory's own, not a link; then the first article, and through Menu to the main menu.
  void ReadTheFirstArticle() {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Work() / "STITLES.OLR")));
    Session()->Press(Key::kEnter);
    ASSERT_NO_FATAL_FAILURE(
        OpenFirstArticle(*Session(), "[ NEWSKIT: Articles: NEWS ]", "A storm is on its way."));
    ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(*Session()));
  }
};

TEST_F(PlantedLinksTest, LinksInTheWorkDirectoryAreRemovedOrReplacedNeverFollowed) {
  WriteVictimFiles(Top());
  WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(Unpack(*session));
  // Planted between Pkts and Articles, as another program of the user's could.
  PlantLinks(Work(), Top());
  const Listing before = Snapshot();

  // The section list is built from the packet's headline file, STITLES.OLR written anew.
  Choose(*session, MainMenuEntry::kArticles);
  ASSERT_TRUE(Shown(*session, 2, "[ NEWSKIT: Sections ]"));
  EXPECT_TRUE(session->RowContains(3, "NEWS")) << session->ScreenDump();
  EXPECT_EQ(Snapshot(), before);
  ASSERT_NO_FATAL_FAILURE(ReadTheFirstArticle());

  // Pkts again empties the work directory: the links go, what they lead to stays. (Articles was
  // the last reading asked for, so the section list follows the unpacking.)
  PlantLinks(Work(), Top());
  ASSERT_NO_FATAL_FAILURE(ChooseWithThePacket(*session, MainMenuEntry::kPkts, 2, "[ NEWSKIT: Sections ]"));
  for (const char* name : {"NEWS.OLR", "SPORTS.USA", "WEATHER.USA"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(Work() / name))) << name;
  }
  ASSERT_NO_FATAL_FAILURE(ReadTheFirstArticle());
  PlantLinks(Work(), Top());
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(test::EntryNames(Work()), std::vector<std::string>{}) << "Exit leaves no packet file";
}

// A work directory made before the run by someone else, or open to others, with links in it.
struct ForeignCase {
  const char* name;
  std::function<void(const fs::path& work)> make;  // after the directory and its links exist
  const char* notice;
  bool needsRoot;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class ForeignWorkDirectoryTest : public HostileRun,
                                 public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignWorkDirectoryTest, IsNotUsedANoticeSaysWhyAndNothingIsTouched) {
  const ForeignCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
  WriteVictimFiles(Top());
  WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  fs::create_directory(Work());
  PlantLinks(Work(), Top());
  std::ofstream(Work() / "HEADLINE.USA") << "planted headlines\r\n";
  c.make(Work());
  // Everything, the foreign directory's contents included.
  const Listing before = ListTree(Top());

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  EXPECT_EQ(ListTree(Top()), before) << "start-up left it alone";
  Choose(*session, MainMenuEntry::kHLines);
  ASSERT_NO_FATAL_FAILURE(PickThePacket(*session));
  ASSERT_TRUE(session->WaitForTextOnRow(10, c.notice, kStepTimeout)) << session->ScreenDump();
  ASSERT_TRUE(AtMainMenu(*session, kNoticeGone));
  EXPECT_EQ(ListTree(Top()), before);
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(ListTree(Top()), before);
}

INSTANTIATE_TEST_SUITE_P(
    MadeBefore, ForeignWorkDirectoryTest,
    ::testing::Values(
        ForeignCase{"OpenToOthers",
                    [](const fs::path& work) { ASSERT_EQ(::chmod(work.c_str(), 0777), 0); },
                    "USAT$$$ is not used: others may write in it", false},
        ForeignCase{"WritableByItsGroup",
                    [](const fs::path& work) { ASSERT_EQ(::chmod(work.c_str(), 0770), 0); },
                    "USAT$$$ is not used: others may write in it", false},
        ForeignCase{"OwnedByAnotherUser",
                    [](const fs::path& work) {
                      ASSERT_EQ(::chmod(work.c_str(), 0755), 0);
                      ASSERT_EQ(::lchown(work.c_str(), 65534, 65534), 0);
                    },
                    "USAT$$$ is not used: another user owns it", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file that is a link to a file of the victim's: Save puts a file of its own in the
// link's place, and what the link led to keeps every byte.
class SettingsLinkTest : public HostileRun {};

TEST_F(SettingsLinkTest, SaveReplacesTheLinkAndNeverWritesThroughIt) {
  WriteVictimFiles(Top());
  std::ofstream(Top() / "victim" / "settings.bak", std::ios::binary) << std::string(300, 'v');
  fs::remove(Start() / "NKIT.CFG");
  fs::create_symlink(Top() / "victim" / "settings.bak", Start() / "NKIT.CFG");
  const Listing victim = ListTree(Top() / "victim");
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession& session = *Session();
  Choose(session, MainMenuEntry::kCfg);
  ASSERT_TRUE(Shown(session, 3, "[ NEWSKIT: Config Menu ]"));
  session.Press(Key::kRight, 4);
  session.Press(Key::kEnter);  // Save
  ASSERT_TRUE(AtMainMenu(session));
  EXPECT_EQ(ListTree(Top() / "victim"), victim);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Start() / "NKIT.CFG")));
  EXPECT_GE(fs::file_size(Start() / "NKIT.CFG"), 204U);
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(session));
  EXPECT_EQ(ListTree(Top() / "victim"), victim);
}

class WorkDirectoryModeTest : public HostileRun {};

TEST_F(WorkDirectoryModeTest, IsMadeForTheUserAloneWhateverTheUmask) {
  WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  const mode_t previous = ::umask(0);  // the child inherits it
  StartRun();
  ::umask(previous);
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(Unpack(*Session()));
  struct stat st {};
  ASSERT_EQ(::lstat(Work().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700U);
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*Session()));
}

class PipedPacketTest : public HostileRun {};

TEST_F(PipedPacketTest, APacketSwappedForAPipeIsRefusedAndTheSignalsStillEndTheRun) {
  WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  Choose(*session, MainMenuEntry::kPkts);
  ASSERT_TRUE(session->WaitForTextOnRow(9, kPacketName, kStepTimeout)) << session->ScreenDump();
  session->WaitForQuiet();
  // Between the listing and Enter the archive becomes a named pipe that nobody writes.
  fs::rename(Start() / kPacketName, Top() / kPacketName);
  ASSERT_EQ(::mkfifo((Start() / kPacketName).c_str(), 0644), 0);
  const Listing before = Snapshot();
  session->Press(Key::kEnter);
  ASSERT_TRUE(session->WaitForTextOnRow(10, "USAT1222.ZIP: the archive is not a regular file",
                                        kStepTimeout))
      << session->ScreenDump();
  ASSERT_TRUE(AtMainMenu(*session, kNoticeGone));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(PacketFilesLeft(), std::vector<std::string>{});
  // Nothing waits on the pipe: SIGTERM ends the run as ever.
  session->Signal(SIGTERM);
  const auto status = session->WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << "no end after SIGTERM\n" << session->ScreenDump();
  EXPECT_EQ(status->ShellStatus(), 128 + SIGTERM);
  ExpectTerminalRestored(*session);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace newskit::e2e::hostile
