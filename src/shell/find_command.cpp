#include "shell/find_command.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "base/byte_scan.h"
#include "base/cp437.h"
#include "base/find_text.h"
#include "dos/packet_directory.h"

namespace newskit::shell {

namespace {

// Packet text for a terminal or a file: every code as its glyph, so that no control code of a
// packet reaches the terminal (an escape sequence in a packet is shown, never obeyed).
void AppendShown(std::string& out, std::string_view cp437Text) {
  // Runs of printable ASCII, nearly all of a packet's text, go out as they stand.
  for (std::size_t at = 0; at < cp437Text.size();) {
    const std::size_t end = EndOfPrintableAscii(cp437Text, at);
    out.append(cp437Text.substr(at, end - at));
    if (end == cp437Text.size()) break;
    cp437::AppendUtf8(out, cp437::kGlyphs[static_cast<std::uint8_t>(cp437Text[end])]);
    at = end + 1;
  }
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The typed text in code page 437, or why it cannot be found.
Result<std::string> TextToFind(std::string_view typed) {
  for (std::string_view rest = typed; !rest.empty();) {
    if (!cp437::TakeUtf8(rest)) return Failure{"the text to find is not UTF-8"};
  }
  std::optional<std::string> text = cp437::FromUtf8(typed);
  if (!text) return Failure{"the text to find holds a character no packet can hold"};
  return std::move(*text);
}

int Refuse(std::FILE* err, const std::string& reason) {
  std::fprintf(err, "newskit: %s\n", reason.c_str());
  return kFindErrorStatus;
}

}  // namespace

void AppendFindCommandLine(std::string& out, std::string_view archive, const news::HitView& hit) {
  out += archive;
  out += ':';
  AppendShown(out, hit.fileName);
  out += ':';
  if (hit.kind == news::HitKind::kArticle) {
    AppendShown(out, Trimmed(hit.title));
    if (hit.InTitle()) return;
    out += ' ';
  } else {
    out += std::to_string(hit.line + 1);
    out += ": ";
  }
  AppendShown(out, Trimmed(hit.text));
}

std::string FindCommandLine(const news::FindHit& hit) {
  std::string line;
  AppendFindCommandLine(line, hit.archive, news::ViewOf(hit));
  return line;
}

namespace {

// What the search of the directories has met so far, for the exit status.
struct FindOutcome {
  bool found = false;
  bool refused = false;  // a packet or a folder that could not be read
  int writeError = 0;    // the first write that failed
};

// Searches the directory `packets` and the folders below it, every line prefixed with `prefix`
// (the directory as named when several are searched); `cannot` tells the directory itself could
// not be read ("cannot start in 'news'"). Fails when the search cannot be started.
Result<> SearchDirectory(dos::PacketDirectory packets, const FindText& find, const std::string& prefix,
                         const std::string& cannot, std::FILE* out, std::FILE* err,
                         FindOutcome& outcome) {
  dos::PacketTree tree = packets.ArchivesBelow();
  // The walk is whole before the first packet is read: the folders it could not read come first.
  for (const dos::UnreadableFolder& folder : tree.unreadable) {
    if (folder.path.empty()) {
      std::fprintf(err, "newskit: %s: %s\n", cannot.c_str(), folder.reason.c_str());
    } else {
      std::fprintf(err, "newskit: %s%s: %s\n", prefix.c_str(), folder.path.c_str(),
                   folder.Told().c_str());
    }
    outcome.refused = true;
  }
  news::PacketSearch::Options options;
  options.maxHits = 0;  // every hit goes straight out; none is kept
  options.articleHits = news::ArticleHits::kEvery;  // every line, as grep prints them
  // Each hit's line is written by the worker that finds it.
  options.format = [&prefix](std::string& text, const dos::PacketArchive& packet,
                             const news::HitView& hit) {
    text += prefix;
    AppendFindCommandLine(text, packet.path, hit);
    text += '\n';
  };
  Result<std::unique_ptr<news::PacketSearch>> started =
      news::PacketSearch::Start(std::move(packets), std::move(tree.archives), find, options);
  if (!started.Ok()) return Failure{started.Reason()};
  news::PacketSearch& search = *started.Value();

  std::vector<news::FindHit> hits;
  std::string lines;  // what a poll's hits print, written at once
  const auto write = [&] {
    if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size() && outcome.writeError == 0) {
      outcome.writeError = errno;
    }
    lines.clear();
  };
  for (;;) {
    hits.clear();
    const news::SearchProgress progress = search.Poll(hits);
    for (news::FindHit& hit : hits) {
      if (hit.kind == news::HitKind::kText) {
        lines += hit.text;
        outcome.found = true;
      } else if (hit.kind == news::HitKind::kRefused) {
        // In its place among the hits, also where both go to one terminal.
        write();
        std::fflush(out);
        std::fprintf(err, "newskit: %s%s: %s\n", prefix.c_str(), hit.archive.c_str(),
                     hit.reason.c_str());
        outcome.refused = true;
      }
    }
    write();
    if (progress.done) break;
    pollfd wake{search.WakeDescriptor(), POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&wake, 1, -1)) < 0 && errno == EINTR) {
    }
    if (ready < 0) return Failure{std::string("cannot wait for the search: ") + std::strerror(errno)};
  }
  if (std::fflush(out) != 0 && outcome.writeError == 0) outcome.writeError = errno;
  return Success();
}

}  // namespace

int RunFindCommand(std::string_view typed, std::span<const char* const> directories, std::FILE* out,
                   std::FILE* err) {
  Result<std::string> text = TextToFind(typed);
  if (!text.Ok()) return Refuse(err, text.Reason());
  const FindText find(text.Value());
  if (find.FindsNothing()) return Refuse(err, "--find needs a text that is not blank");

  FindOutcome outcome;
  if (directories.empty()) {
    const std::string cannot = "cannot open the current directory";
    Result<dos::PacketDirectory> packets = dos::PacketDirectory::Open(".");
    if (!packets.Ok()) return Refuse(err, cannot + ": " + packets.Reason());
    const Result<> searched =
        SearchDirectory(std::move(packets).Value(), find, "", cannot, out, err, outcome);
    if (!searched.Ok()) return Refuse(err, searched.Reason());
  }
  for (const char* directory : directories) {
    // Each named as the reader's DIRECTORY is, with the same words; with several, each line
    // begins with the directory as named, so that the lines of one are told from another's.
    std::string prefix;
    if (directories.size() > 1) {
      prefix = directory;
      if (!prefix.ends_with('/')) prefix += '/';
    }
    const std::string cannot = "cannot start in '" + std::string(directory) + "'";
    Result<dos::PacketDirectory> packets = dos::PacketDirectory::Open(directory);
    if (!packets.Ok()) {
      Refuse(err, cannot + ": " + packets.Reason());
      outcome.refused = true;
      continue;
    }
    const Result<> searched =
        SearchDirectory(std::move(packets).Value(), find, prefix, cannot, out, err, outcome);
    if (!searched.Ok()) return Refuse(err, searched.Reason());
  }
  if (outcome.writeError != 0) {
    return Refuse(err, std::string("cannot write the hits: ") + std::strerror(outcome.writeError));
  }
  if (outcome.refused) return kFindErrorStatus;
  return outcome.found ? kFoundStatus : kNothingFoundStatus;
}

}  // namespace newskit::shell
