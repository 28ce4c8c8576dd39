// The real newskit on headline files no packet should hold: binary bytes, one line of 10 MB
// without a line end, and 100,000 section headers. Each is shown in the viewer or the section
// list without breaking the window, the program comes back to the main menu, Exit ends it with
// status 0, and nothing outside the work directory changes.

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "hostile_run.h"

namespace newskit::e2e::hostile {
namespace {

using Clock = std::chrono::steady_clock;

// The headline viewer: corner (2, 4), 70 text columns from column 5, 20 rows from row 3; its
// frame's sides in columns 4 and 77, the divider in column 75 (box type 7: double sides).
constexpr int kViewerTextCol = 5;
constexpr int kViewerWidth = 70;
constexpr int kViewerFirstRow = 3;
constexpr int kViewerRows = 20;
constexpr char32_t kDoubleSide = U'\u2551';

// A line as the viewer's cells show it: each byte its CP437 glyph, cut or filled to the width.
std::string ShownAs(std::string_view line, int width) {
  std::string shown;
  for (int i = 0; i < width; ++i) {
    const auto code = i < static_cast<int>(line.size()) ? static_cast<unsigned char>(line[i]) : ' ';
    cp437::AppendUtf8(shown, cp437::ToUnicode(code));
  }
  return shown;
}

std::string SectionNewsFile() {
  return "NEWS\r\n====\r\n\r\nSTORM WARNING:\r\n A storm is on its way.\r\n\r\n";
}

// From the article list of NEWS through its first article's "Menu" back to the main menu.
void ThroughTheNewsArticleToTheMainMenu(PtySession& session) {
  ASSERT_NO_FATAL_FAILURE(OpenFirstArticle(session, "[ NEWSKIT: Articles: NEWS ]", "A storm is on its way."));
  ASSERT_NO_FATAL_FAILURE(MenuFromTheArticle(session));
}

class HostileHeadlineTest : public HostileRun {
 protected:
  // Checks every viewer row against the lines from `top` on, and the frame beside them.
  void ExpectViewerShows(const PtySession& session, const std::vector<std::string>& lines, int top) {
    for (int i = 0; i < kViewerRows; ++i) {
      const int row = kViewerFirstRow + i;
      const std::size_t line = static_cast<std::size_t>(top - 1 + i);
      ASSERT_LT(line, lines.size());
      EXPECT_EQ(session.RowText(row, kViewerTextCol, kViewerTextCol + kViewerWidth - 1),
                ShownAs(lines[line], kViewerWidth))
          << "row " << row << " (line " << line + 1 << ")\n" << session.ScreenDump();
      for (const int col : {4, 75, 77}) {
        EXPECT_EQ(session.CharAt(row, col), kDoubleSide)
            << "row " << row << " column " << col << "\n" << session.ScreenDump();
      }
    }
    // Under the window its shadow and the ground: nothing was written past the frame.
    EXPECT_EQ(session.RowText(24, 1, 80), std::string(80, ' ')) << session.ScreenDump();
    EXPECT_EQ(session.RowText(25, 1, 80), std::string(80, ' ')) << session.ScreenDump();
    EXPECT_EQ(session.Background(24, 2), kAnsiCyan) << session.ScreenDump();
    EXPECT_EQ(session.Background(25, 40), kAnsiCyan) << session.ScreenDump();
  }
};

// Control codes, the bytes above 127, terminal escape sequences and NULs, in lines of random
// length; a Ctrl+Z ends the text before the last random bytes.
TEST_F(HostileHeadlineTest, BinaryBytesAreShownAsTheirGlyphsInsideTheWindow) {
  std::vector<std::string> lines;
  std::string controls;
  for (int code = 1; code < 32; ++code) {
    if (code != '\r' && code != '\n' && code != 0x1A) controls += static_cast<char>(code);
  }
  controls += std::string(1, '\0') + "\x7f\x1b[2J\x1b[H\x1b]0;title\x07\x1b[?1049l";
  lines.push_back(controls);
  std::string high;
  for (int code = 128; code < 256; ++code) high += static_cast<char>(code);
  lines.push_back(high);
  std::mt19937 random(1222);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 150);
  const auto randomLine = [&] {
    std::string line;
    for (int n = length(random); static_cast<int>(line.size()) < n;) {
      const int b = byte(random);
      if (b == '\r' || b == '\n' || b == 0x1A) continue;
      line += static_cast<char>(b < 16 ? 0 : b);  // NULs many times more often than the rest
    }
    return line;
  };
  lines.push_back(randomLine());
  lines.push_back(randomLine());
  lines.push_back("NEWS");
  for (int i = 0; i < 40; ++i) lines.push_back(randomLine());
  std::string headline;
  for (std::size_t i = 0; i < lines.size(); ++i) headline += lines[i] + (i % 3 == 0 ? "\n" : "\r\n");
  headline += '\x1a';
  for (int i = 0; i < 4096; ++i) headline += static_cast<char>(byte(random));
  WritePacket({{"HEADLINE.USA", headline}, {"NEWS.USA", SectionNewsFile()}});
  const Listing before = Snapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(
      ChooseWithThePacket(*session, MainMenuEntry::kHLines, 2, "[ NEWSKIT: Scan Headlines ]"));
  ExpectViewerShows(*session, lines, 1);
  // The control codes are glyphs, not commands: the first row reads ☺☻♥ and so on.
  EXPECT_EQ(session->FindColumn(3, "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB"),
            kViewerTextCol)
      << session->ScreenDump();
  EXPECT_TRUE(session->AltScreen());

  const int lastTop = static_cast<int>(lines.size()) - kViewerRows + 1;
  session->Press(Key::kEnd);
  ASSERT_TRUE(session->WaitUntil(
      [&] {
        return session->RowText(kViewerFirstRow + kViewerRows - 1, kViewerTextCol,
                                kViewerTextCol + kViewerWidth - 1) == ShownAs(lines.back(), kViewerWidth);
      },
      kStepTimeout))
      << session->ScreenDump();
  session->WaitForQuiet();
  ExpectViewerShows(*session, lines, lastTop);
  session->Press(Key::kHome);
  session->Press(Key::kPageDown);
  session->Press(Key::kUp);
  session->WaitForQuiet();
  ExpectViewerShows(*session, lines, kViewerRows);
  session->Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(*session));

  // The lines from the fifth on that begin above code 32 are listed as sections; NEWS first.
  Choose(*session, MainMenuEntry::kArticles);
  ASSERT_TRUE(Shown(*session, 2, "[ NEWSKIT: Sections ]"));
  EXPECT_EQ(session->FindColumn(3, "NEWS "), 16) << session->ScreenDump();
  for (int row = 3; row <= 12; ++row) {
    EXPECT_EQ(session->CharAt(row, 14), kDoubleSide) << "row " << row << "\n" << session->ScreenDump();
    EXPECT_EQ(session->CharAt(row, 57), kDoubleSide) << "row " << row << "\n" << session->ScreenDump();
    EXPECT_EQ(session->CharAt(row, 59), kDoubleSide) << "row " << row << "\n" << session->ScreenDump();
  }
  session->Press(Key::kEnter);
  ASSERT_NO_FATAL_FAILURE(ThroughTheNewsArticleToTheMainMenu(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(PacketFilesLeft().empty());
}

TEST_F(HostileHeadlineTest, OneLineOfTenMegabytesWithoutALineEndIsShownCutToTheWindow) {
  std::string line;
  line.reserve(10 * 1024 * 1024);
  for (int i = 0; line.size() < 10 * 1024 * 1024; ++i) line += "word" + std::to_string(i % 100000) + " ";
  line.resize(10 * 1024 * 1024);
  WritePacket({{"HEADLINE.USA", line}});
  const Listing before = Snapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  ASSERT_NO_FATAL_FAILURE(
      ChooseWithThePacket(*session, MainMenuEntry::kHLines, 2, "[ NEWSKIT: Scan Headlines ]"));
  // One line: a window of one row, the line's first 70 characters in it.
  EXPECT_EQ(session->RowText(3, kViewerTextCol, kViewerTextCol + kViewerWidth - 1),
            line.substr(0, kViewerWidth))
      << session->ScreenDump();
  EXPECT_EQ(session->CharAt(3, 77), kDoubleSide) << session->ScreenDump();
  EXPECT_EQ(session->RowText(5, 1, 80), std::string(80, ' ')) << session->ScreenDump();
  session->Press(Key::kEnd);  // nothing to scroll: the bell, and the window stays
  session->Press(Key::kEscape);
  ASSERT_TRUE(AtMainMenu(*session));

  // The line is the headline file's first, so no section header follows it.
  Choose(*session, MainMenuEntry::kArticles);
  ASSERT_TRUE(session->WaitForTextOnRow(10, "This packet lists no sections.", kStepTimeout))
      << session->ScreenDump();
  EXPECT_TRUE(session->RowContains(9, "[ Notice ]")) << session->ScreenDump();
  ASSERT_TRUE(AtMainMenu(*session, kNoticeGone));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(PacketFilesLeft().empty());
}

// The section list's ten rows (3 to 12) from column 15: the mark column and 40 text columns.
std::string SectionRow(const PtySession& session, int row) { return session.RowText(row, 16, 55); }

bool Highlighted(const PtySession& session, int row) {
  return session.Background(row, 16) == kAnsiWhite && session.Foreground(row, 16) == kAnsiBlack;
}

std::string Header(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "SECTION %06d", n);
  return text;
}

TEST_F(HostileHeadlineTest, AHundredThousandSectionHeadersScrollAndHomeAndEndAnswerAtOnce) {
  constexpr int kHeaders = 100000;
  std::string headline = "THE DAILY PACKET\r\nA hostile edition\r\nOne hundred thousand sections\r\n----\r\n";
  for (int n = 1; n <= kHeaders; ++n) headline += Header(n) + "\r\n";
  headline += "NEWS\r\n";
  WritePacket({{"HEADLINE.USA", headline}, {"NEWS.USA", SectionNewsFile()}});
  const Listing before = Snapshot();

  ASSERT_NO_FATAL_FAILURE(StartRun());
  PtySession* const session = Session();
  Choose(*session, MainMenuEntry::kArticles);
  ASSERT_NO_FATAL_FAILURE(PickThePacket(*session));
  const auto picked = Clock::now();
  ASSERT_TRUE(session->WaitForTextOnRow(2, "[ NEWSKIT: Sections ]", kStepTimeout)) << session->ScreenDump();
  ASSERT_TRUE(session->WaitUntil([&] { return SectionRow(*session, 12).starts_with(Header(10)); },
                                 kStepTimeout))
      << session->ScreenDump();
  const auto listed = Clock::now() - picked;
  session->WaitForQuiet();
  EXPECT_TRUE(SectionRow(*session, 3).starts_with(Header(1))) << session->ScreenDump();
  EXPECT_TRUE(Highlighted(*session, 3)) << session->ScreenDump();

  // It scrolls: Down past the tenth row moves the page by one, PgDn by ten.
  session->Press(Key::kDown, 10);
  ASSERT_TRUE(session->WaitUntil([&] { return SectionRow(*session, 12).starts_with(Header(11)); },
                                 kStepTimeout))
      << session->ScreenDump();
  session->Press(Key::kPageDown);
  ASSERT_TRUE(session->WaitUntil([&] { return SectionRow(*session, 12).starts_with(Header(21)); },
                                 kStepTimeout))
      << session->ScreenDump();
  session->WaitForQuiet();
  EXPECT_TRUE(SectionRow(*session, 3).starts_with(Header(12))) << session->ScreenDump();
  EXPECT_TRUE(Highlighted(*session, 12)) << session->ScreenDump();

  // End: the last header highlighted on the last row, at once; Home: the first again.
  const auto beforeEnd = Clock::now();
  session->Press(Key::kEnd);
  ASSERT_TRUE(session->WaitUntil(
      [&] { return SectionRow(*session, 12).starts_with("NEWS ") && Highlighted(*session, 12); },
      kStepTimeout))
      << session->ScreenDump();
  const auto endTook = Clock::now() - beforeEnd;
  session->WaitForQuiet();
  EXPECT_TRUE(SectionRow(*session, 3).starts_with(Header(kHeaders - 8))) << session->ScreenDump();
  EXPECT_TRUE(SectionRow(*session, 11).starts_with(Header(kHeaders))) << session->ScreenDump();
  // The position mark, an arrow up, stands at the foot of the list.
  EXPECT_EQ(session->CharAt(12, 58), U'\u2191') << session->ScreenDump();

  const auto beforeHome = Clock::now();
  session->Press(Key::kHome);
  ASSERT_TRUE(session->WaitUntil(
      [&] { return SectionRow(*session, 3).starts_with(Header(1)) && Highlighted(*session, 3); },
      kStepTimeout))
      << session->ScreenDump();
  const auto homeTook = Clock::now() - beforeHome;
  session->WaitForQuiet();
  EXPECT_TRUE(SectionRow(*session, 12).starts_with(Header(10))) << session->ScreenDump();

  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  std::printf("100,000 sections: listed %lld ms after the pick; End %lld ms, Home %lld ms\n",
              static_cast<long long>(duration_cast<milliseconds>(listed).count()),
              static_cast<long long>(duration_cast<milliseconds>(endTook).count()),
              static_cast<long long>(duration_cast<milliseconds>(homeTook).count()));
  EXPECT_LT(endTook, 2s);
  EXPECT_LT(homeTook, 2s);

  session->Press(Key::kEnd);
  session->Press(Key::kEnter);  // NEWS
  ASSERT_NO_FATAL_FAILURE(ThroughTheNewsArticleToTheMainMenu(*session));
  ASSERT_NO_FATAL_FAILURE(ExitCleanly(*session));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(PacketFilesLeft().empty());
}

}  // namespace
}  // namespace newskit::e2e::hostile
