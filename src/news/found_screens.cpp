// Find in the packet: the question asked from the section list or the article list, the list of
// places found, and each place opened: an article in the article window at its first occurrence,
// a line outside every article in the text viewer at the line.

#include <algorithm>
#include <string>
#include <vector>

#include "base/capitals.h"
#include "news/open_article.h"
#include "news/packet_files.h"
#include "dos/packet_directory.h"
#include "news/packet_search.h"
#include "news/reading_screens.h"
#include "news/section_table.h"
#include "ui/ground.h"
#include "ui/key_tables.h"
#include "ui/lines_view.h"
#include "ui/notice.h"
#include "ui/pick_list.h"
#include "ui/primitives.h"
#include "ui/text_find.h"
#include "ui/text_viewer.h"

namespace newskit::news {

using shared::ScreenId;

namespace {

constexpr ui::Point kFoundCorner{2, 2};
constexpr int kFoundWidth = 70;
constexpr int kFoundRows = 18;
constexpr ui::Point kViewerCorner{2, 4};
constexpr int kViewerRows = 20;
constexpr int kViewerWidth = 70;

std::string SectionName(int number) {
  const auto section = SectionNumbered(number);
  return section ? std::string(section->viewTitle) : std::string();
}

// What stands where text of a line was left out before the part shown (code page 437 has no
// ellipsis).
constexpr std::string_view kLeftOut = "...";
// The packet's name in front of each place of every packet: its DOS name without ".ZIP" (its path
// below the start directory for one in a folder, cut from the front when longer than the
// column: the packet's own name is what tells it), padded so that the sections stand in one
// column.
std::string PacketColumn(const FindHit& hit, std::size_t column) {
  std::string name = hit.packetName;
  if (name.ends_with(".ZIP")) name.resize(name.size() - 4);
  if (name.size() > column) name = std::string(kLeftOut) + name.substr(name.size() - (column - kLeftOut.size()));
  if (name.size() < column) name.resize(column, ' ');
  return name + " ";
}

bool IsWordStart(std::string_view text, std::size_t at) {
  return text[at] != ' ' && (at == 0 || text[at - 1] == ' ');
}

// The part of a hit's line that shows the hit whole in `room` columns when it can: the line from
// its first word when the hit fits so, otherwise from the first word before the hit (the hit's
// own at the latest) that lets the word ending the hit fit, or else the hit, after kLeftOut; the
// hit itself first when no word before it fits. A line kept from inside (`cut`) has had text left
// out before it whatever part is shown.
std::string AroundTheHit(std::string_view text, TextSpan span, bool cut, std::size_t room) {
  const std::size_t hitEnd = std::min(text.size(), span.start + span.length);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const bool fromFirst = !cut && IsWordStart(text, first);
  if (fromFirst && (hitEnd <= first || hitEnd - first <= room)) return std::string(text.substr(first));
  const std::size_t wordEnd = std::min(text.find(' ', hitEnd), text.size());
  for (const std::size_t end : {wordEnd, hitEnd}) {
    for (std::size_t at = first; at < span.start; ++at) {
      if (at == 0 && cut) continue;  // the kept text may begin inside a word
      if (IsWordStart(text, at) && kLeftOut.size() + (end - at) <= room) {
        return std::string(kLeftOut) + std::string(text.substr(at));
      }
    }
  }
  return std::string(kLeftOut) + std::string(text.substr(std::min(span.start, text.size())));
}

// The least room that shows the hit and the rest of its word whole after kLeftOut.
std::size_t RoomForTheHit(const FindHit& hit) {
  const std::string_view text = hit.text;
  const std::size_t start = std::min(hit.span.start, text.size());
  const std::size_t hitEnd = std::min(text.size(), start + hit.span.length);
  return kLeftOut.size() + std::min(text.find(' ', hitEnd), text.size()) - start;
}

}  // namespace

std::string FoundEntry(const FindHit& hit, std::size_t width, bool withPacket, std::size_t packetColumn) {
  std::string entry = withPacket ? PacketColumn(hit, packetColumn) : std::string();
  const auto roomLeft = [&](std::size_t used) { return width > used ? width - used : 0; };
  switch (hit.kind) {
    case HitKind::kRefused:
      entry += "refused: " + hit.reason;
      break;
    case HitKind::kText:  // only a search with a formatter gives it, which no list asks for
      entry += hit.text;
      break;
    case HitKind::kArticle:
      entry += SectionName(hit.section) + "  ";
      if (hit.InTitle()) {
        entry += AroundTheHit(hit.text, hit.span, hit.textStart > 0, roomLeft(entry.size()));
      } else {
        // A title too long to leave the hit its room is cut for it.
        std::string title = hit.title;
        const std::size_t titleRoom = roomLeft(entry.size() + 2 + RoomForTheHit(hit));
        if (title.size() > titleRoom) title.resize(titleRoom);
        entry += title + "  ";
        entry += AroundTheHit(hit.text, hit.span, hit.textStart > 0, roomLeft(entry.size()));
      }
      break;
    case HitKind::kLine:
      entry += SectionName(hit.section) + "  ";
      entry += AroundTheHit(hit.text, hit.span, hit.textStart > 0, roomLeft(entry.size()));
      break;
  }
  if (entry.size() > width) entry.resize(width);
  return entry;
}

std::string FoundTitle(std::string_view typed) { return "[ NEWSKIT: Found: " + std::string(typed) + " ]"; }

ScreenId AskFindInPacket(ui::Console& console, shared::Settings& settings, ReadingState& reading) {
  const ScreenId back = reading.found.askedFrom;
  const std::optional<std::string> typed = ui::AskFindText(console);
  if (!typed) return back;
  const FindText text(*typed);
  // Read once for the packet: a later find answers from memory.
  if (!reading.packetSections) reading.packetSections = ReadUnpackedPacket();
  PacketHits found = FindInPacket(*reading.packetSections, text);
  if (found.hits.empty()) {
    ui::ShowNotice(console, settings.Style(), "Not found: " + text.Typed(), settings.noticeSeconds);
    return back;
  }
  const ScreenId askedFrom = reading.found.askedFrom;
  reading.found = {};
  reading.found.askedFrom = askedFrom;
  reading.found.text = text;
  reading.found.hits = std::move(found.hits);
  reading.found.capReached = found.capReached;
  return ScreenId::kFoundList;
}

namespace {

// The article of the hit's section whose title line is the hit's, opened as the section list and
// the article list would open it; false when the file or the article is not there.
bool OpenArticleAt(ReadingState& reading, const FindHit& hit) {
  OpenSection(reading, hit.fileName);
  const std::vector<Article>& articles = reading.section.Articles();
  for (std::size_t i = 0; i < articles.size(); ++i) {
    if (articles[i].titleLine == hit.titleLine) {
      // The section list's slot of the section, for the article list's title.
      reading.currentSection = 0;
      for (std::size_t slot = 0; slot < reading.sectionTitleList.size(); ++slot) {
        const auto file = SectionFileFor(reading.sectionTitleList[slot]);
        if (file && Capitals(*file) == hit.fileName) reading.currentSection = static_cast<int>(slot) + 1;
      }
      OpenArticle(reading, static_cast<int>(i) + 1, OpenedFrom::kFoundList);
      return true;
    }
  }
  return false;
}

// A line outside every article: its file in the text viewer, at the line, found on from it.
void ViewAtTheLine(ui::Console& console, const shared::Settings& settings, const FindHit& hit,
                   const FindText& text) {
  const ui::KeyTable& keys = ui::KeyTableFor(ui::HelpScreen::kDocument);
  const ui::HelpFor help(console, settings.Style(), keys);
  const SectionFile file = SectionFile::Read(hit.fileName);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < file.LineCount(); ++i) lines.emplace_back(file.Line(i));
  if (lines.empty()) return;
  ui::ClearToGround(console);
  ui::PrintKeyHelp(console, ui::KeyHelp::kScrollWithEsc);
  const TextSpan span{hit.textStart + hit.span.start, hit.span.length};
  ui::ViewLines(console, {kViewerCorner, kViewerRows, kViewerWidth, &keys},
                {settings.boxType, ui::kBrightWhite, ui::kYellow, ui::kBlue},
                lines, "[ NEWSKIT: " + SectionName(hit.section) + " ]",
                ui::ViewAt{text, ui::LineHit{hit.line, span}});
}

}  // namespace

namespace {

constexpr int kProgressRow = 24;

// The line under the list of every packet's places: how far the search is.
void ShowProgress(ui::Console& console, const ReadingState::Found& found) {
  const SearchProgress& p = found.progress;
  std::string line = "Searched " + std::to_string(p.packetsSearched) + " of " +
                     std::to_string(p.packetsInAll) + " packets, " +
                     std::to_string(found.hits.size()) + " found";
  if (p.capReached) {
    line += "; stopped at " + std::to_string(kMaxHitsKept) + " places";
  } else if (p.done && p.packetsSearched < p.packetsInAll) {
    line += "; stopped";
  }
  ui::PrintAt(console, kProgressRow, 0, ui::kBlue, ui::kCyan, std::string(static_cast<std::size_t>(console.Screen().Cols()), ' '));
  ui::PrintAt(console, kProgressRow, 0, ui::kBlue, ui::kCyan, line);
}

// What came in since the last look: the new places (as entries too) and the progress.
bool TakeWhatCame(ui::Console& console, ReadingState::Found& found, std::vector<ui::ListEntry>& entries) {
  const std::size_t before = found.hits.size();
  found.progress = found.search->Poll(found.hits);
  for (std::size_t i = before; i < found.hits.size(); ++i) {
    entries.push_back({FoundEntry(found.hits[i], kFoundWidth, true, found.packetColumn)});
  }
  ShowProgress(console, found);
  return !found.progress.done;
}

// The places of the unpacked packet set up to open, as the lists would have left them.
ScreenId OpenHit(ui::Console& console, shared::Settings& settings, ReadingState& reading,
                 const FindHit& hit) {
  switch (hit.kind) {
    case HitKind::kRefused:
    case HitKind::kText: ui::Alert(console); return ScreenId::kFoundList;
    case HitKind::kLine: ViewAtTheLine(console, settings, hit, *reading.found.text); return ScreenId::kFoundList;
    case HitKind::kArticle:
      if (OpenArticleAt(reading, hit)) return ScreenId::kArticleWindow;
      ui::Alert(console);
      return ScreenId::kFoundList;
  }
  return ScreenId::kFoundList;
}

}  // namespace

ScreenId FoundList(ui::Console& console, shared::Settings& settings, ReadingState& reading) {
  const ui::KeyTable& keys = ui::KeyTableFor(ui::HelpScreen::kFoundList);
  const ui::HelpFor help(console, settings.Style(), keys);
  ReadingState::Found& found = reading.found;
  for (;;) {
    ui::ClearToGround(console);
    ui::PrintKeyHelp(console, ui::KeyHelp::kScrollWithEnter);
    std::vector<ui::ListEntry> entries;
    entries.reserve(found.hits.size());
    for (const FindHit& hit : found.hits) {
      entries.push_back({FoundEntry(hit, kFoundWidth, found.everyPacket, found.packetColumn)});
    }
    const ui::PickListOptions list{.corner = kFoundCorner, .style = ListStyle(settings), .rows = kFoundRows,
                                   .width = kFoundWidth,
                                   .title = FoundTitle(found.text ? found.text->Typed() : ""),
                                   .keys = &keys};
    int choice = ui::kNoChoice;
    if (found.everyPacket) {
      ShowProgress(console, found);
      ui::Growth growth;
      if (found.search && !found.progress.done) {
        growth.descriptor = found.search->WakeDescriptor();
        growth.more = [&](std::vector<ui::ListEntry>& items) { return TakeWhatCame(console, found, items); };
        growth.stop = [&] {
          found.search->Cancel();
          std::vector<ui::ListEntry> rest;
          TakeWhatCame(console, found, rest);
        };
      }
      choice = ui::PickFromGrowingList(console, list, entries, growth).choice;
    } else {
      choice = ui::PickList(console, list, entries).choice;
    }
    if (choice == ui::kNoChoice) return found.askedFrom;
    found.chosen = choice;
    const FindHit& hit = found.hits[static_cast<std::size_t>(choice - 1)];
    // A place in another packet than the one unpacked: the shell unpacks it first.
    if (found.everyPacket && hit.kind != HitKind::kRefused) return ScreenId::kOpenFound;
    const ScreenId next = OpenHit(console, settings, reading, hit);
    if (next != ScreenId::kFoundList) return next;
  }
}

ScreenId OpenFound(ui::Console& console, shared::Settings& settings, ReadingState& reading) {
  // A packet just unpacked: its section list anew, as the section browser would read it.
  if (ExtractSectionTitles().Ok()) reading.sectionTitleList = LoadSectionTitles();
  reading.packetSections.reset();
  return OpenHit(console, settings, reading,
                 reading.found.hits[static_cast<std::size_t>(reading.found.chosen - 1)]);
}

ScreenId AskFindEverywhere(ui::Console& console, shared::Settings& settings, ReadingState& reading,
                           const dos::StartDirectory& startDirectory) {
  const std::optional<std::string> typed = ui::AskFindText(console);
  if (!typed) return ScreenId::kMainMenu;
  FindText text(*typed);
  // The start directory and the folders below it: the walk is whole before a packet is read.
  Result<dos::PacketDirectory> directory = dos::PacketDirectory::Of(startDirectory.Descriptor());
  dos::PacketTree tree = directory.Ok() ? directory->ArchivesBelow() : dos::PacketTree{};
  const bool inFolders = std::any_of(tree.archives.begin(), tree.archives.end(),
                                     [](const dos::PacketArchive& packet) { return packet.folder != nullptr; });
  Result<std::unique_ptr<PacketSearch>> search =
      directory.Ok() ? PacketSearch::Start(std::move(directory).Value(), std::move(tree.archives), text,
                                           PacketSearch::Options{})
                     : Result<std::unique_ptr<PacketSearch>>(Failure{directory.Reason()});
  if (!search.Ok()) {
    ui::ShowNotice(console, settings.Style(), "Cannot search: " + search.Reason(), settings.noticeSeconds);
    return ScreenId::kMainMenu;
  }
  ReadingState::Found& found = reading.found;
  found = {};
  found.text = text;
  found.everyPacket = true;
  found.packetColumn = inFolders || !tree.unreadable.empty() ? kPacketPathColumn : kPacketColumn;
  found.askedFrom = ScreenId::kMainMenu;
  // The folders that could not be read come first, each as refused.
  for (const dos::UnreadableFolder& folder : tree.unreadable) {
    FindHit refused;
    refused.kind = HitKind::kRefused;
    refused.archive = folder.path;
    refused.packetName = folder.shownPath;
    refused.reason = folder.Told();
    found.hits.push_back(std::move(refused));
  }
  found.search = std::move(search).Value();
  return ScreenId::kFoundList;
}

}  // namespace newskit::news
