// CPU time per line down: newskit's text viewer and a long article against less on the same lines,
// each in an 80 x 25 pseudo-terminal (TERM=xterm-256color), all four open at once and measured in
// turns, round after round, in one run.
//
// A run is a series of Downs from the top of the text: each Down is typed once the screen shows
// the line the one before brought to the top, so every key is a step of its own, as a person
// reads. The CPU time is the scheduler's count for the program's process (user and system) from
// before the first Down to after the output of the last has settled; the return to the top
// between runs is not counted. Both programs take the same number of Downs per run.
//
// Usage: bench_viewer_cpu [rounds]   (default 8)

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "harness/pty_session.h"
#include "process_cpu.h"
#include "viewer_texts.h"

namespace {

using namespace newskit::bench;

// One program showing one text.
struct Reader {
  const char* name;
  std::unique_ptr<PtySession> session;
  const std::vector<std::string>* lines;
  int topRow = 0;                      // the row that shows the top line of the text
  std::function<void(PtySession&)> toTop;  // back to the first line
  std::vector<double> perDown;         // seconds per Down, one figure per run
};

// What marks a line of the text on the screen: its start, without the leading blanks, which
// holds the line's number.
std::string Marker(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  return line.substr(start == std::string::npos ? 0 : start, 16);
}

bool ShowsTop(Reader& reader, std::size_t line) {
  return reader.session->WaitForTextOnRow(reader.topRow, Marker((*reader.lines)[line]), 10s);
}

// One run of `downs` Downs from the top; false where the program did not follow.
bool MeasureRun(Reader& reader, int downs) {
  PtySession& session = *reader.session;
  reader.toTop(session);
  if (!ShowsTop(reader, 0)) return false;
  session.WaitForQuiet(200ms, 5s);
  const auto before = ProcessCpu(session.Pid());
  for (int i = 1; i <= downs; ++i) {
    session.Press(Key::kDown);
    if (!ShowsTop(reader, static_cast<std::size_t>(i))) return false;
  }
  session.WaitForQuiet(200ms, 5s);
  const auto after = ProcessCpu(session.Pid());
  if (!before || !after || !session.Running()) return false;
  reader.perDown.push_back((after->seconds - before->seconds) / downs);
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Mean(const std::vector<double>& values) {
  return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

std::unique_ptr<PtySession> Start(std::vector<std::string> argv, const fs::path& dir) {
  return std::make_unique<PtySession>(OptionsFor(std::move(argv), dir));
}

void PressHome(PtySession& session) { session.Press(Key::kHome); }
void LessToTop(PtySession& session) { session.Type("g"); }

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  fs::path viewerDir;
  fs::path articleDir;
  if (!MakeTextDirectories(viewerDir, articleDir)) return 1;
  const ViewerTexts texts = WriteViewerTexts(viewerDir, articleDir);

  Reader viewer{"newskit", Start({NEWSKIT_BINARY}, viewerDir), &texts.document, 0, PressHome, {}};
  Reader viewerLess{"less", Start({"less", "NINTRO.DOC"}, viewerDir), &texts.document, 1, LessToTop, {}};
  Reader article{"newskit", Start({NEWSKIT_BINARY}, articleDir), &texts.article, kArticleFirstRow,
                 PressHome, {}};
  Reader articleLess{"less", Start({"less", "ARTICLE.TXT"}, articleDir), &texts.article, 1, LessToTop, {}};

  bool ready = viewer.session->Started() &&
               viewer.session->WaitForText("[ NEWSKIT: Introduction ]", 20s) &&
               viewer.session->WaitForText(Marker(texts.document[0]), 5s);
  if (ready) viewer.topRow = viewer.session->FindText(Marker(texts.document[0]));
  ready = ready && OpenArticleList(*article.session);
  if (ready) {
    article.session->Press(Key::kEnter);
    ready = article.session->WaitForText("[NEWSKIT: LONG STORY", 10s);
  }
  fs::remove_all(viewerDir);
  fs::remove_all(articleDir);
  if (!ready || viewer.topRow == 0) {
    std::fprintf(stderr, "viewer_cpu: newskit did not show its texts:\n%s\n%s",
                 viewer.session->ScreenDump().c_str(), article.session->ScreenDump().c_str());
    return 1;
  }

  // As many Downs as both programs can take from the top: less shows 24 lines, the viewer 17,
  // the article window 18.
  const int viewerDowns = static_cast<int>(texts.document.size()) - (kRows - 1);
  const int articleDowns = static_cast<int>(texts.article.size()) - (kRows - 1);
  for (int round = 0; round < rounds; ++round) {
    for (const auto& [reader, downs] : {std::pair<Reader*, int>{&viewer, viewerDowns},
                                        std::pair<Reader*, int>{&viewerLess, viewerDowns},
                                        std::pair<Reader*, int>{&article, articleDowns},
                                        std::pair<Reader*, int>{&articleLess, articleDowns}}) {
      if (!MeasureRun(*reader, downs)) {
        std::fprintf(stderr, "viewer_cpu: %s did not follow the Downs:\n%s", reader->name,
                     reader->session->ScreenDump().c_str());
        return 1;
      }
    }
  }

  std::printf("CPU per line down (user + system, scheduler's count), %d x %d pseudo-terminal, TERM=%s,\n"
              "%d rounds in turns, %d Downs per run in the text viewer, %d in the long article:\n",
              kCols, kRows, kTerm, rounds, viewerDowns, articleDowns);
  std::printf("  %-14s %14s %14s %8s %14s %14s\n", "window", "newskit (med)", "less (med)", "ratio",
              "newskit (mean)", "less (mean)");
  bool within = true;
  for (const auto& [name, ours, theirs] :
       {std::tuple<const char*, const Reader&, const Reader&>{"text viewer", viewer, viewerLess},
        std::tuple<const char*, const Reader&, const Reader&>{"long article", article, articleLess}}) {
    const double ratio = Median(ours.perDown) / Median(theirs.perDown);
    within = within && ratio <= 1.0;
    std::printf("  %-14s %11.1f us %11.1f us %8.2f %11.1f us %11.1f us\n", name, Median(ours.perDown) * 1e6,
                Median(theirs.perDown) * 1e6, ratio, Mean(ours.perDown) * 1e6, Mean(theirs.perDown) * 1e6);
  }
  std::printf("  at most 1.0 times less: %s\n", within ? "yes" : "no");
  return 0;
}
