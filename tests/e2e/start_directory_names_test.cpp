// The real newskit in a start directory whose DOS form cannot name it: longer than the 64
// characters of a settings field, or holding letters code page 437 lacks or characters no DOS
// name may hold. Its settings file and its default save file are reached through the directory
// the run holds: the settings store the blank field that stands for the start directory, Save
// works, and File saves into the start directory in the first run and in the next, never
// elsewhere.

#include <functional>
#include <ostream>
#include <string>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

const char* const kHeadline = "THE DAILY PACKET\r\nA hostile edition\r\nOne section\r\n----\r\nNEWS\r\n";
const char* const kNews = "NEWS\r\n====\r\n\r\nSTORM WARNING:\r\n A storm is on its way.\r\n\r\n";
const char* const kRecord = " A storm is on its way.\r\n\r\n\r\n";
const char* const kOldBanner = "NEWSKIT - Release 1.15  12-22-2025";

struct NameCase {
  const char* name;
  // The start directory to make below the top directory.
  std::function<fs::path(const fs::path& top)> start;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class UnnamableStartDirectoryTest : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    start_ = GetParam().start(top_.Path());
    fs::create_directories(start_);
    test::WriteZip(start_ / kPacketName, {{"HEADLINE.USA", kHeadline}, {"NEWS.USA", kNews}});
  }

  void StartRun() {
    PtySession::Options options;
    options.argv = {NEWSKIT_BINARY};
    options.workingDirectory = start_;
    options.captureStderr = true;
    session_ = std::make_unique<PtySession>(options);
    ASSERT_NO_FATAL_FAILURE(StartedToMainMenu(*session_));
  }

  // Articles before any packet, the first article filed, and back to the main menu.
  void FileTheArticle() {
    PtySession& session = *session_;
    ASSERT_NO_FATAL_FAILURE(ToTheFirstArticle(session, "NEWS", "A storm is on its way."));
    session.Press(Key::kRight, 3);
    session.Press(Key::kEnter);  // File: no notice, the article list at once
    ASSERT_TRUE(Shown(session, 2, "[ NEWSKIT: Articles: NEWS ]"));
    EXPECT_FALSE(session.RowContains(9, "[ Notice ]")) << session.ScreenDump();
    session.Press(Key::kEnter);
    ASSERT_TRUE(Shown(session, 4, "A storm is on its way."));
    ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(session));
  }

  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The settings record's two directory fields, which must be blank.
  void ExpectBlankDirectoryFields() const {
    const std::string record = Read(start_ / "NKIT.CFG");
    ASSERT_EQ(record.size(), 204U);
    EXPECT_EQ(record.substr(12, 128), std::string(128, ' '));
  }

  // Everything below the top directory but the start directory, which the runs change.
  Listing Around() const {
    Listing listing = ListTree(top_.Path());
    for (auto it = listing.begin(); it != listing.end();) {
      const fs::path path = top_.Path() / it->first;
      const auto relative = path.lexically_relative(start_);
      it = !relative.empty() && *relative.begin() != ".." ? listing.erase(it) : std::next(it);
    }
    return listing;
  }

  test::TempDir top_;
  fs::path start_;
  std::unique_ptr<PtySession> session_;
};

TEST_P(UnnamableStartDirectoryTest, SettingsAndSavesStayInTheStartDirectoryRunAfterRun) {
  const Listing around = Around();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ASSERT_NO_FATAL_FAILURE(ExpectBlankDirectoryFields());
  ASSERT_NO_FATAL_FAILURE(FileTheArticle());
  EXPECT_EQ(Read(start_ / "NKITSAVE.TXT"), kRecord);

  // Cfg, Save: written, no notice. An old banner put in the file beforehand shows it was.
  std::string record = Read(start_ / "NKIT.CFG");
  record.replace(140, 34, kOldBanner);
  std::ofstream(start_ / "NKIT.CFG", std::ios::binary) << record;
  Choose(*session_, MainMenuEntry::kCfg);
  ASSERT_TRUE(Shown(*session_, 3, "[ NEWSKIT: Config Menu ]"));
  session_->Press(Key::kRight, 4);
  session_->Press(Key::kEnter);
  ASSERT_TRUE(AtMainMenu(*session_));
  EXPECT_NE(Read(start_ / "NKIT.CFG").substr(140, 34), kOldBanner) << "Save wrote nothing";
  ASSERT_NO_FATAL_FAILURE(ExpectBlankDirectoryFields());
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session_));

  // The next run reads the blank fields as the start directory again.
  ASSERT_NO_FATAL_FAILURE(StartRun());
  ASSERT_NO_FATAL_FAILURE(FileTheArticle());
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session_));
  EXPECT_EQ(Read(start_ / "NKITSAVE.TXT"), std::string(kRecord) + kRecord);
  EXPECT_EQ(Around(), around) << "nothing was written outside the start directory";
}

// A parent whose DOS path is 63 characters, so that the start directory's is 68 and its first 64
// name the parent, ending in a backslash.
fs::path BelowAParentOfSixtyThreeCharacters(const fs::path& top) {
  const std::size_t room = 63 - DosPathOf(top).size() - 1;
  return top / std::string(room, 'p') / "news";
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnnamableStartDirectoryTest,
    ::testing::Values(
        NameCase{"LongerThanTheField", BelowAParentOfSixtyThreeCharacters},
        NameCase{"Cyrillic", [](const fs::path& top) { return top / "новости"; }},
        NameCase{"Japanese", [](const fs::path& top) { return top / "ニュース"; }},
        NameCase{"QuestionMark", [](const fs::path& top) { return top / "news?"; }},
        NameCase{"Backslash", [](const fs::path& top) { return top / "in\\out"; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace newskit::e2e::hostile
