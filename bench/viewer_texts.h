#pragma once
// What the viewer benchmarks share: the texts they show (a 200-line introduction, and a packet whose
// one article has 60 lines, with the same lines as plain files for less), how the programs are
// started in a pseudo-terminal, and how newskit is brought to each text.

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_session.h"

namespace newskit::bench {

namespace fs = std::filesystem;
using newskit::e2e::Key;
using newskit::e2e::PtySession;
using namespace std::chrono_literals;

inline constexpr const char* kTerm = "xterm-256color";
inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
// The article window's text rows, above its menu bar.
inline constexpr int kArticleFirstRow = 4;
inline constexpr int kArticleLastRow = 21;

inline PtySession::Options OptionsFor(std::vector<std::string> argv, const fs::path& dir) {
  PtySession::Options options;
  options.argv = std::move(argv);
  options.workingDirectory = dir;
  options.rows = kRows;
  options.cols = kCols;
  options.term = kTerm;
  options.environment = {{"LESS", std::string()}, {"LESSHISTFILE", std::string("-")},
                         {"LESSOPEN", std::nullopt}, {"LESSCLOSE", std::nullopt}};
  return options;
}


// Lines that differ all along, as prose does, so no line is a near-copy of its neighbour.
inline std::vector<std::string> Prose(int count, const std::string& prefix, std::size_t length,
                               std::size_t longest = std::string::npos) {
  const char* words[] = {"board", "packet", "reader", "weather", "county", "market", "harbour",
                         "council", "school", "bridge", "festival", "orchard", "railway", "ferry"};
  unsigned seed = 12345;
  std::vector<std::string> text;
  for (int i = 1; i <= count; ++i) {
    std::string line = prefix + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    while (line.size() < length) {
      seed = seed * 1103515245u + 12345u;
      line += ' ';
      line += words[(seed >> 16) % (sizeof words / sizeof *words)];
    }
    text.push_back(line.substr(0, longest));
  }
  return text;
}

inline std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A ZIP archive of stored (uncompressed) members.
inline void WriteStoredZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string archive;
  std::string directory;
  const auto put16 = [](std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
  };
  const auto put32 = [&](std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
  };
  for (const auto& [name, data] : members) {
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const std::uint32_t crc = Crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    put32(archive, 0x04034b50);
    put16(archive, 10);
    put16(archive, 0);
    put16(archive, 0);  // stored
    put16(archive, 0);
    put16(archive, 0x21);  // 1980-01-01
    put32(archive, crc);
    put32(archive, size);
    put32(archive, size);
    put16(archive, static_cast<unsigned>(name.size()));
    put16(archive, 0);
    archive += name + data;
    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 10);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<unsigned>(name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory += name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<unsigned>(members.size()));
  put16(archive, static_cast<unsigned>(members.size()));
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, directoryOffset);
  put16(archive, 0);
  std::ofstream(path, std::ios::binary) << archive;
}

inline void WriteLines(const fs::path& path, const std::vector<std::string>& text) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : text) out << line << "\r\n";
}


// Two new directories under /tmp, for the viewer's text and for the packet; false where they
// cannot be made.
inline bool MakeTextDirectories(fs::path& viewerDir, fs::path& articleDir) {
  char viewerPattern[] = "/tmp/newskit-bench-XXXXXX";
  char articlePattern[] = "/tmp/newskit-bench-XXXXXX";
  if (mkdtemp(viewerPattern) == nullptr || mkdtemp(articlePattern) == nullptr) return false;
  viewerDir = viewerPattern;
  articleDir = articlePattern;
  return true;
}

struct ViewerTexts {
  std::vector<std::string> document;  // NINTRO.DOC in the viewer's directory
  std::vector<std::string> article;   // the long article, and ARTICLE.TXT for less
};

// The introduction in `viewerDir`; the packet USAT1222.ZIP and ARTICLE.TXT in `articleDir`.
inline ViewerTexts WriteViewerTexts(const fs::path& viewerDir, const fs::path& articleDir) {
  ViewerTexts texts;
  texts.document = Prose(200, "line ", 60);
  WriteLines(viewerDir / "NINTRO.DOC", texts.document);
  // The article's 60 lines, each short enough for one row of its window (72 columns), a blank
  // before each as articles have.
  texts.article = Prose(60, " article line ", 62, 72);
  std::string section = "NEWS\r\n====\r\nThursday, December 22\r\n\r\nLONG STORY:\r\n";
  for (const std::string& line : texts.article) section += line + "\r\n";
  section += "\r\n";
  WriteStoredZip(articleDir / "USAT1222.ZIP",
                 {{"HEADLINE.USA", "THE DAILY PACKET\r\nA long edition\r\nOne section\r\n----\r\nNEWS\r\n"},
                  {"NEWS.USA", section}});
  WriteLines(articleDir / "ARTICLE.TXT", texts.article);
  return texts;
}

// From the main menu of newskit started in the article's directory to the article list; false,
// with the screen on standard error, where a step did not come.
inline bool OpenArticleList(PtySession& session) {
  const auto step = [&](Key key, const char* next) {
    session.Press(key);
    const bool shown = session.WaitForText(next, 10s);
    session.WaitForQuiet(300ms, 5s);
    return shown;
  };
  if (!session.Started() || !session.WaitForText("[ NEWSKIT: Main Menu ]", 20s)) return false;
  session.WaitForQuiet(300ms, 5s);
  session.Press(Key::kRight, 3);
  if (!step(Key::kEnter, "USAT1222.ZIP") || !step(Key::kEnter, "[ NEWSKIT: Sections ]") ||
      !step(Key::kEnter, "[ NEWSKIT: Articles: NEWS ]")) {
    std::fprintf(stderr, "no article list:\n%s", session.ScreenDump().c_str());
    return false;
  }
  return true;
}

}  // namespace newskit::bench
