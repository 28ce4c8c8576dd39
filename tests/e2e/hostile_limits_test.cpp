// The real newskit under a file-size limit (ulimit -f, as some shared machines set): a write
// past it fails and is told and rolled back like any other failed write, instead of the signal
// killing the program with the terminal left broken. Unpacking a section larger than the limit,
// filing an article into a save file at the limit, and a first start that cannot write its
// settings file whole.

#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

const char* const kHeadline = "THE DAILY PACKET\r\nA hostile edition\r\nTwo sections\r\n----\r\nNEWS\r\nSPORTS\r\n";
const char* const kNews = "NEWS\r\n====\r\n\r\nSTORM WARNING:\r\n A storm is on its way.\r\n\r\n";

// The limit of file sizes the program is started with: set in this process only while the
// child is made, since a child inherits it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &previous_);
  }
  bool Set() const { return set_; }

 private:
  rlimit previous_{};
  bool set_ = false;
};

class FileSizeLimitTest : public HostileRun {
 protected:
  void StartLimited(rlim_t bytes) {
    const FileSizeLimit limit(bytes);
    ASSERT_TRUE(limit.Set());
    StartRun();
  }

  std::vector<std::string> TemporaryFilesLeft() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Work())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) left.push_back(name);
    }
    return left;
  }
};

TEST_F(FileSizeLimitTest, AnUnpackingPastTheLimitIsToldAndLeavesNoTemporaryFile) {
  WritePacket({{"HEADLINE.USA", kHeadline},
               {"NEWS.USA", kNews},
               {"SPORTS.USA", "SPORTS\r\n" + std::string(200000, 's') + "\r\n"}});
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartLimited(64 * 1024));
  PtySession* const session = Session();
  Choose(*session, MainMenuEntry::kPkts);
  ASSERT_NO_FATAL_FAILURE(PickThePacket(*session));
  ASSERT_TRUE(session->WaitForTextOnRow(10, "USAT1222.ZIP: a file size limit is reached", kStepTimeout))
      << session->ScreenDump();
  ASSERT_TRUE(AtMainMenu(*session, kNoticeGone));
  EXPECT_EQ(TemporaryFilesLeft(), std::vector<std::string>{});
  EXPECT_EQ(Snapshot(), before);
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FileSizeLimitTest, AFileThatWouldPassTheLimitIsToldAndTheSaveFileKeptByteForByte) {
  constexpr rlim_t kLimit = 64 * 1024;
  WritePacket({{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  // Room for ten bytes more; the article's record takes more.
  const std::string saved(kLimit - 10, 'x');
  std::ofstream(Start() / "NKITSAVE.TXT", std::ios::binary) << saved;
  const Listing before = Snapshot();
  ASSERT_NO_FATAL_FAILURE(StartLimited(kLimit));
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstArticle(*session, "NEWS", "A storm is on its way."));
  session->Press(Key::kRight, 3);
  session->Press(Key::kEnter);  // File
  ASSERT_TRUE(session->WaitForTextOnRow(10, "NKITSAVE.TXT: File too large", kStepTimeout))
      << session->ScreenDump();
  ASSERT_TRUE(Shown(*session, 2, "[ NEWSKIT: Articles: NEWS ]", kNoticeGone));
  EXPECT_EQ(Snapshot(), before);
  session->Press(Key::kEnter);
  ASSERT_TRUE(Shown(*session, 4, "A storm is on its way."));
  ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FileSizeLimitTest, AFirstStartThatCannotWriteItsSettingsLeavesNoPartOfThem) {
  fs::remove(Start() / "NKIT.CFG");
  ASSERT_NO_FATAL_FAILURE(StartLimited(100));  // less than the 204 bytes of a record
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*Session()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Start() / "NKIT.CFG")));
  EXPECT_EQ(test::EntryNames(Start()), std::vector<std::string>{}) << "no temporary file is left";

  // The next start, without the limit, is a first start again: the start directory is home.
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*Session()));
  std::ifstream in(Start() / "NKIT.CFG", std::ios::binary);
  const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(record.size(), 204U);
  std::string home = DosPathOf(Start());
  home.resize(64, ' ');
  EXPECT_EQ(record.substr(12, 64), home);
}

}  // namespace
}  // namespace newskit::e2e::hostile
