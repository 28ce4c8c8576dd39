// Bytes sent to the terminal by the text viewer, against less on the same file in a pseudo-terminal
// of the same size: the first full draw, one line down and one page down, as ratios in one run.
//
// Usage: bench_viewer_bytes

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace {

namespace fs = std::filesystem;
using newskit::e2e::Key;
using newskit::e2e::PtySession;
using namespace std::chrono_literals;

struct Figures {
  bool ok = false;
  std::size_t fullDraw = 0;
  std::size_t down = 0;
  std::size_t pageDown = 0;
};

// Bytes the program writes in answer to one key, once its output has settled.
std::size_t BytesForKey(PtySession& session, Key key) {
  session.WaitForQuiet(300ms, 5s);
  const std::size_t before = session.BytesReceived();
  session.Press(key);
  session.WaitForQuiet(300ms, 5s);
  if (std::getenv("VIEWER_BYTES_DUMP") != nullptr) {
    std::fwrite(session.Output().data() + before, 1, session.BytesReceived() - before, stderr);
    std::fputs("\n----\n", stderr);
  }
  return session.BytesReceived() - before;
}

PtySession::Options OptionsFor(std::vector<std::string> argv, const fs::path& dir) {
  PtySession::Options options;
  options.argv = std::move(argv);
  options.workingDirectory = dir;
  options.environment = {{"LESS", std::string()}, {"LESSHISTFILE", std::string("-")},
                         {"LESSOPEN", std::nullopt}, {"LESSCLOSE", std::nullopt}};
  return options;
}

Figures MeasureNewskit(const fs::path& dir) {
  Figures figures;
  PtySession session(OptionsFor({NEWSKIT_BINARY}, dir));
  if (!session.Started() || !session.WaitForText("P R E S E N T S:", 15s)) return figures;
  session.WaitForQuiet(300ms, 5s);
  // The credits stay three seconds; what follows them is the viewer drawn on a cleared screen.
  const std::size_t atCredits = session.BytesReceived();
  if (!session.WaitForText("[ NEWSKIT: Introduction ]", 10s)) return figures;
  session.WaitForQuiet(300ms, 5s);
  figures.fullDraw = session.BytesReceived() - atCredits;
  figures.down = BytesForKey(session, Key::kDown);
  figures.pageDown = BytesForKey(session, Key::kPageDown);
  figures.ok = session.RowContains(3, "line 019");
  if (!figures.ok) std::fprintf(stderr, "newskit did not scroll as expected:\n%s", session.ScreenDump().c_str());
  return figures;
}

Figures MeasureLess(const fs::path& dir) {
  Figures figures;
  PtySession session(OptionsFor({"less", "NINTRO.DOC"}, dir));
  if (!session.Started() || !session.WaitForText("line 001", 10s)) return figures;
  session.WaitForQuiet(300ms, 5s);
  figures.fullDraw = session.BytesReceived();
  figures.down = BytesForKey(session, Key::kDown);
  figures.pageDown = BytesForKey(session, Key::kPageDown);
  figures.ok = session.Running();
  session.Type("q");
  session.WaitForExit(5s);
  return figures;
}

double Ratio(std::size_t ours, std::size_t theirs) {
  return theirs == 0 ? 0.0 : static_cast<double>(ours) / static_cast<double>(theirs);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/newskit-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  {
    std::ofstream out(dir / "NINTRO.DOC", std::ios::binary);
    // Lines that differ all along, as prose does, so no line is a near-copy of its neighbour.
    const char* words[] = {"board", "packet", "reader", "weather", "county", "market", "harbour",
                           "council", "school", "bridge", "festival", "orchard", "railway", "ferry"};
    unsigned seed = 12345;
    for (int i = 1; i <= 200; ++i) {
      std::string line = "line " + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
      while (line.size() < 60) {
        seed = seed * 1103515245u + 12345u;
        line += ' ';
        line += words[(seed >> 16) % (sizeof words / sizeof *words)];
      }
      out << line << "\r\n";
    }
  }
  const Figures newskit = MeasureNewskit(dir);
  const Figures less = MeasureLess(dir);
  fs::remove_all(dir);
  if (!newskit.ok || !less.ok) {
    std::fprintf(stderr, "viewer_bytes: a measurement failed (newskit %s, less %s)\n",
                 newskit.ok ? "ok" : "failed", less.ok ? "ok" : "failed");
    return 1;
  }
  std::printf("viewer bytes, 200-line file, 80 x 25 pseudo-terminal:\n");
  std::printf("  %-16s %10s %10s %8s\n", "movement", "newskit", "less", "ratio");
  std::printf("  %-16s %10zu %10zu %8.2f\n", "first full draw", newskit.fullDraw, less.fullDraw,
              Ratio(newskit.fullDraw, less.fullDraw));
  std::printf("  %-16s %10zu %10zu %8.2f\n", "one line down", newskit.down, less.down,
              Ratio(newskit.down, less.down));
  std::printf("  %-16s %10zu %10zu %8.2f\n", "one page down", newskit.pageDown, less.pageDown,
              Ratio(newskit.pageDown, less.pageDown));
  std::printf("  one line down costs no more bytes than less: %s\n", newskit.down <= less.down ? "yes" : "no");
  return 0;
}
