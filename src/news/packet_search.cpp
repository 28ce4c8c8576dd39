#include "news/packet_search.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "base/capitals.h"
#include "news/section_table.h"

namespace newskit::news {

namespace {

// How much of a long line a hit keeps before the hit itself.
constexpr std::size_t kTextBeforeHit = 64;
// Hits a worker gathers before it hands them over under the lock.
constexpr std::size_t kHitBatch = 64;
// The same for a formatter's text: larger, since the caller only prints it, and each batch handed
// over costs a wake of the caller (on one processor, two switches between threads).
constexpr std::size_t kWrittenBatch = 512;
constexpr std::size_t kTextBatch = std::size_t{64} << 10;
// The memory of each block of a worker's buffer kept from one packet to the next: a year's
// packet (a megabyte of text) fits.
constexpr std::size_t kBufferKept = std::size_t{2} << 20;
// Hits a packet may have waiting to be handed out before its worker waits for the caller.
constexpr std::size_t kReadyPerPacket = 1'000;

// The section files, in the section table's order, as an archive is asked for them.
const std::array<std::string_view, kSectionTable.size()>& SectionFileNames() {
  static const auto names = [] {
    std::array<std::string_view, kSectionTable.size()> list{};
    for (std::size_t i = 0; i < kSectionTable.size(); ++i) list[i] = kSectionTable[i].fileName;
    return list;
  }();
  return names;
}

std::string FileNameOf(int section) {
  const std::optional<Section> row = SectionNumbered(section);
  return row ? Capitals(row->fileName) : std::string();
}

// The part [first, second) of a line that a hit in it keeps.
std::pair<std::size_t, std::size_t> KeptPart(std::size_t lineSize, TextSpan span) {
  if (lineSize <= kMaxHitText) return {0, lineSize};
  const std::size_t start = span.start > kTextBeforeHit ? span.start - kTextBeforeHit : 0;
  return {start, std::min(lineSize, std::max(start + kMaxHitText, span.start + span.length))};
}

FindHit KeptHit(const HitView& view) {
  FindHit hit;
  hit.kind = view.kind;
  hit.section = view.section;
  hit.fileName = std::string(view.fileName);
  hit.title = std::string(view.title);
  hit.titleLine = view.titleLine;
  hit.line = view.line;
  hit.text = std::string(view.text);
  hit.textStart = view.textStart;
  hit.span = view.span;
  return hit;
}

struct LineHit {
  std::size_t line;
  TextSpan span;
};

// The first hit of each line of the file that holds one, in line order, found by looking through
// the whole file at once rather than line by line: only a line that holds a place NextPossibleAt
// gives is tried.
std::vector<LineHit> FirstHitsOfLines(const SectionFile& file, const FindText& text) {
  const std::string_view bytes = file.Bytes();
  const auto begin = [&](std::size_t line) {
    return static_cast<std::size_t>(file.Line(line).data() - bytes.data());
  };
  const auto end = [&](std::size_t line) { return begin(line) + file.Line(line).size(); };
  std::vector<LineHit> hits;
  std::size_t line = 0;
  for (std::size_t at = text.NextPossibleAt(bytes, 0); at < bytes.size();) {
    // The first line from `line` on that ends after `at`: looked for in steps that double, as
    // it is most often a few lines on, then halved to it; the lines before `low` end at or before `at`.
    std::size_t low = line;
    std::size_t high = line;
    for (std::size_t step = 1; high < file.LineCount() && end(high) <= at; step *= 2) {
      low = high + 1;
      high += step;
    }
    high = std::min(high, file.LineCount());
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (end(middle) > at) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    if (low == file.LineCount()) break;
    line = low;
    if (at < begin(line)) {
      at = text.NextPossibleAt(bytes, begin(line));  // `at` ended a line, or was cut off it
      continue;
    }
    if (const auto span = text.FirstIn(file.Line(line))) hits.push_back(LineHit{line, *span});
    at = text.NextPossibleAt(bytes, end(line));
    ++line;
  }
  return hits;
}

}  // namespace

HitView ViewOf(const FindHit& hit) {
  return {hit.kind, hit.section, hit.fileName, hit.title,    hit.titleLine,
          hit.line, hit.text,    hit.textStart, hit.span};
}

bool FindInSection(int section, const SectionFile& file, const FindText& text, const HitSink& take,
                   ArticleHits which) {
  return ViewHitsInSection(
      section, file, text, [&](const HitView& view) { return take(KeptHit(view)); }, which);
}

bool ViewHitsInSection(int section, const SectionFile& file, const FindText& text,
                       const HitViewSink& take, ArticleHits which) {
  if (text.FindsNothing()) return true;
  const std::vector<LineHit> lineHits = FirstHitsOfLines(file, text);
  if (lineHits.empty()) return true;
  const std::vector<Article>& articles = file.Articles();
  // The lines that belong to an article: its title line, the line its text is read under and
  // its text. Articles of one title share the text under its first line.
  std::vector<bool> inArticle(file.LineCount(), false);
  for (const Article& article : articles) {
    inArticle[article.titleLine] = true;
    std::fill(inArticle.begin() + static_cast<std::ptrdiff_t>(article.textBegin - 1),
              inArticle.begin() + static_cast<std::ptrdiff_t>(article.textEnd), true);
  }

  const std::string fileName = FileNameOf(section);
  const auto give = [&](const Article* article, const LineHit& found) {
    HitView hit;
    hit.kind = article != nullptr ? HitKind::kArticle : HitKind::kLine;
    hit.section = section;
    hit.fileName = fileName;
    if (article != nullptr) {
      hit.title = file.Title(*article);
      hit.titleLine = article->titleLine;
    }
    hit.line = found.line;
    const std::string_view line = file.Line(found.line);
    const auto [start, end] = KeptPart(line.size(), found.span);
    hit.text = line.substr(start, end - start);
    hit.textStart = start;
    hit.span = {found.span.start - start, found.span.length};
    return take(hit);
  };
  const auto firstFrom = [&](std::size_t line) {
    return std::lower_bound(lineHits.begin(), lineHits.end(), line,
                            [](const LineHit& hit, std::size_t at) { return hit.line < at; });
  };
  // Each article at its title line, the lines outside every article in their places.
  auto outside = lineHits.begin();
  const auto giveOutsideBefore = [&](std::size_t line) {
    for (; outside != lineHits.end() && outside->line < line; ++outside) {
      if (!inArticle[outside->line] && !give(nullptr, *outside)) return false;
    }
    return true;
  };
  // The first hit at or after the title line of the article at hand: the titles come in line
  // order, and nearly every text starts under its own title, so both are found by going on.
  auto atTitle = lineHits.begin();
  for (const Article& article : articles) {
    if (!giveOutsideBefore(article.titleLine)) return false;
    while (atTitle != lineHits.end() && atTitle->line < article.titleLine) ++atTitle;
    const bool titleHit = atTitle != lineHits.end() && atTitle->line == article.titleLine;
    if (titleHit) {
      if (!give(&article, *atTitle)) return false;
      if (which == ArticleHits::kFirst) continue;
    }
    auto hit = article.textBegin == article.titleLine + 1 ? atTitle + (titleHit ? 1 : 0)
                                                          : firstFrom(article.textBegin);
    for (; hit != lineHits.end() && hit->line < article.textEnd; ++hit) {
      if (!give(&article, *hit)) return false;
      if (which == ArticleHits::kFirst) break;
    }
  }
  return giveOutsideBefore(file.LineCount());
}

std::vector<PacketSection> ReadUnpackedPacket() {
  std::vector<PacketSection> sections;
  for (const Section& row : kSectionTable) {
    SectionFile file = SectionFile::Read(row.fileName);
    if (file.LineCount() > 0) sections.push_back({row.number, std::move(file)});
  }
  return sections;
}

PacketHits FindInPacket(std::span<const PacketSection> sections, const FindText& text,
                        std::size_t maxHits) {
  PacketHits found;
  const HitSink take = [&](FindHit&& hit) {
    if (maxHits != 0 && found.hits.size() == maxHits) {
      found.capReached = true;
      return false;
    }
    found.hits.push_back(std::move(hit));
    return true;
  };
  for (const PacketSection& section : sections) {
    if (!FindInSection(section.section, section.file, text, take)) break;
  }
  return found;
}

// Gathers one packet's hits (or the text its formatter writes of them) and hands them to its slot
// a batch at a time, waiting while the slot holds as many as it may until the caller has taken
// them.
class PacketSearch::Emitter {
 public:
  Emitter(PacketSearch& search, std::size_t index)
      : search_(search), index_(index), packet_(search.packets_[index]) {}

  bool Take(FindHit&& hit) {
    EndText();  // what was written stands before it
    Name(hit);
    batch_.push_back(std::move(hit));
    return ++hits_ < kHitBatch || Flush(false);
  }

  bool Write(const HitView& hit) {
    search_.options_.format(text_, packet_, hit);
    return (++hits_ < kWrittenBatch && text_.size() < kTextBatch) || Flush(false);
  }

  // Hands over what is gathered; `last` marks the packet searched. False once the search stops.
  bool Flush(bool last) {
    EndText();
    const std::size_t hits = hits_;
    bool head = false;
    {
      std::unique_lock lock(search_.mutex_);
      Slot& slot = search_.slots_[index_];
      search_.workersWait_.wait(lock, [&] {
        return search_.stopped_ || slot.readyCount < kReadyPerPacket;
      });
      if (search_.stopped_) return false;
      if (!batch_.empty()) {
        slot.readyCount += hits;
        slot.ready.push_back({std::move(batch_), hits});
      }
      if (last) {
        slot.finished = true;
        ++search_.searched_;
      }
      head = index_ == search_.head_;
    }
    batch_ = {};
    hits_ = 0;
    if (!last) batch_.reserve(kHitBatch);
    // A packet after the first not handed out is news only for the count of packets searched.
    if (head || last) search_.wake_.Signal();
    return true;
  }

 private:
  // The text written so far as an entry of the batch.
  void EndText() {
    if (text_.empty()) return;
    FindHit written;
    written.kind = HitKind::kText;
    Name(written);
    written.text = std::move(text_);
    text_ = {};
    batch_.push_back(std::move(written));
  }

  void Name(FindHit& hit) const {
    hit.archive = packet_.path;
    hit.packetName = packet_.shownPath;
    hit.packetFolder = packet_.folder;
    hit.packetStamp = packet_.stamp;
    hit.packetTime = packet_.modified;
  }

  PacketSearch& search_;
  std::size_t index_;
  const dos::PacketArchive& packet_;
  std::vector<FindHit> batch_;
  std::string text_;  // what the formatter wrote of the hits not yet in the batch
  std::size_t hits_ = 0;  // in the batch and the text
};

PacketSearch::PacketSearch(dos::PacketDirectory directory, std::vector<dos::PacketArchive> archives,
                           FindText text, Options options)
    : directory_(std::move(directory)),
      text_(std::move(text)),
      options_(options),
      packets_(std::move(archives)),
      slots_(packets_.size()) {}

Result<std::unique_ptr<PacketSearch>> PacketSearch::Start(dos::PacketDirectory directory,
                                                          FindText text, Options options) {
  std::vector<dos::PacketArchive> archives = directory.Archives();
  return Start(std::move(directory), std::move(archives), std::move(text), options);
}

Result<std::unique_ptr<PacketSearch>> PacketSearch::Start(dos::PacketDirectory directory,
                                                          std::vector<dos::PacketArchive> archives,
                                                          FindText text, Options options) {
  std::unique_ptr<PacketSearch> search(
      new PacketSearch(std::move(directory), std::move(archives), std::move(text), options));
  if (!search->wake_.Valid()) return Failure{"no descriptor is left to wait on"};
  const std::size_t wanted = static_cast<std::size_t>(
      std::max(1, options.threads > 0 ? options.threads : dos::UsableProcessors()));
  const std::size_t threads = std::min(wanted, search->packets_.size());
  // Each worker reads one packet at a time; the packets searched and not yet handed out hold only
  // their hits (at most kReadyPerPacket waiting each), so a few of them per worker keep the
  // workers busy while the first packet not handed out is still being read.
  search->window_ = 4 * threads;
  dos::SettleTimeZone();
  dos::ReturnLargeBlocksWhenFreed();
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      search->workers_.emplace_back([raw = search.get()] { raw->Work(); });
    } catch (const std::system_error& failure) {
      if (search->workers_.empty()) {
        return Failure{std::string("no thread could be started: ") + failure.what()};
      }
      break;  // fewer workers do the same work
    }
  }
  {
    std::lock_guard lock(search->mutex_);
    search->workersGo_ = true;
  }
  search->workersWait_.notify_all();
  search->wake_.Signal();
  return search;
}

PacketSearch::~PacketSearch() {
  Cancel();
  for (std::thread& worker : workers_) worker.join();
}

void PacketSearch::Work() {
  // The archive and its section files, read into the same memory packet after packet.
  dos::ArchiveBuffer buffer;
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      workersWait_.wait(lock, [&] {
        if (!workersGo_) return stopped_;
        return stopped_ || next_ >= packets_.size() ||
               (next_ < head_ + window_ &&
                (reading_.empty() || committed_ + EstimateLocked(next_) <= options_.memoryBudget));
      });
      if (stopped_ || next_ >= packets_.size()) return;
      index = next_++;
      const std::size_t estimate = EstimateLocked(index);
      reading_[index] = {estimate, 0};
      committed_ += estimate;
    }
    SearchPacket(index, buffer);
    // What a packet of a usual size needs is kept for the next; a larger one's memory goes back.
    buffer.archive.TrimTo(kBufferKept);
    buffer.files.TrimTo(kBufferKept);
    {
      std::lock_guard lock(mutex_);
      const InFlight& done = reading_[index];
      committed_ -= std::max(done.reserved, done.held);
      bytesHeld_ -= done.held;
      reading_.erase(index);
      HeldChangedLocked();
    }
    workersWait_.notify_all();  // room, and maybe another packet first among those read
  }
}

std::size_t PacketSearch::EstimateLocked(std::size_t index) const {
  const auto archive = static_cast<std::size_t>(std::max<std::int64_t>(packets_[index].stamp.size, 0));
  return std::min(options_.memoryBudget, archive / 8 * unpackedEighths_);
}

bool PacketSearch::Hold(std::size_t index, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  InFlight& packet = reading_[index];
  const std::size_t more = std::max(packet.reserved, packet.held + bytes) -
                           std::max(packet.reserved, packet.held);
  workersWait_.wait(lock, [&] {
    return stopped_ || more == 0 || index == reading_.begin()->first ||
           committed_ + more <= options_.memoryBudget;
  });
  if (stopped_) return false;
  packet.held += bytes;
  bytesHeld_ += bytes;
  committed_ += more;
  HeldChangedLocked();
  return true;
}

void PacketSearch::Keep(std::size_t index, std::size_t bytes, bool readingDone) {
  {
    std::lock_guard lock(mutex_);
    InFlight& packet = reading_[index];
    const std::size_t before = std::max(packet.reserved, packet.held);
    const std::size_t kept = std::min(packet.held, bytes);
    if (readingDone) {
      if (kept > 0 && packets_[index].stamp.size > 0) {
        // What the last packet read unpacked to, in eighths of its archive's size, for the
        // estimate of the next ones.
        const auto archive = static_cast<std::size_t>(packets_[index].stamp.size);
        unpackedEighths_ = std::max<std::size_t>(8, (kept * 8 + archive - 1) / archive);
      }
      packet.reserved = 0;
    }
    bytesHeld_ -= packet.held - kept;
    packet.held = kept;
    committed_ -= before - std::max(packet.reserved, packet.held);
    HeldChangedLocked();
  }
  workersWait_.notify_all();
}

void PacketSearch::HeldChangedLocked() const {
  if (options_.onBytesHeld) options_.onBytesHeld(bytesHeld_);
}

void PacketSearch::SearchPacket(std::size_t index, dos::ArchiveBuffer& buffer) {
  Emitter emitter(*this, index);
  const HitSink take = [&](FindHit&& hit) { return emitter.Take(std::move(hit)); };
  const HitViewSink write = [&](const HitView& hit) { return emitter.Write(hit); };
  const dos::PacketArchive& packet = packets_[index];
  const auto refused = [&](std::string reason) {
    FindHit hit;
    hit.kind = HitKind::kRefused;
    hit.reason = std::move(reason);
    return take(std::move(hit));
  };
  // The bytes of the files decoded, which the budget counts until the packet is done with: they
  // stay in the worker's buffer while its files are searched, a file replaced by a later one of
  // its name too.
  std::size_t decoded = 0;
  try {
    const dos::PacketFileViews files = directory_.ReadViews(
        packet, SectionFileNames(), buffer, [this] { return stopping_.load(std::memory_order_relaxed); },
        [&](std::size_t bytes) {
          decoded += bytes;
          return Hold(index, bytes);
        });
    Keep(index, decoded, true);
    if (!files.outcome.Ok()) {
      if (stopping_.load(std::memory_order_relaxed) || !refused(files.outcome.Reason())) return;
    } else {
      for (std::size_t i = 0; i < files.files.size(); ++i) {
        if (!files.files[i]) continue;
        const std::string_view bytes = *files.files[i];
        // A hit lies within a line, so a file whose bytes hold none, looked through all at once,
        // has none in any line: it is not even cut into lines and articles.
        if (text_.FirstIn(bytes)) {
          const SectionFile file = SectionFile::OverBytes(bytes);  // the buffer outlives it
          const int section = kSectionTable[i].number;
          if (!(options_.format
                    ? ViewHitsInSection(section, file, text_, write, options_.articleHits)
                    : FindInSection(section, file, text_, take, options_.articleHits))) {
            return;
          }
        }
      }
    }
  } catch (const std::bad_alloc&) {
    if (!refused("there was not enough memory to search it")) return;
  }
  emitter.Flush(true);
}

SearchProgress PacketSearch::Poll(std::vector<FindHit>& hits) {
  wake_.Clear();
  std::unique_lock lock(mutex_);
  // Whether a worker may be waiting for what this poll does: the window moved, a full slot was
  // emptied, or the search stopped. Waking them all for nothing, at every poll, keeps them
  // fighting for the lock.
  bool workersMayGoOn = false;
  const std::size_t headBefore = head_;
  while (!stopped_ && head_ < packets_.size()) {
    Slot& slot = slots_[head_];
    if (slot.readyCount >= kReadyPerPacket) workersMayGoOn = true;
    for (Slot::Batch& batch : slot.ready) {
      if (options_.format) {
        // Text written by the formatter: no cap.
        for (FindHit& entry : batch.entries) hits.push_back(std::move(entry));
        handed_ += batch.hits;
        continue;
      }
      for (FindHit& hit : batch.entries) {
        if (options_.maxHits != 0 && handed_ == options_.maxHits) {
          capReached_ = true;
          stopped_ = true;
          stopping_ = true;
          break;
        }
        hits.push_back(std::move(hit));
        ++handed_;
      }
      if (stopped_) break;
    }
    slot.readyCount = 0;
    if (!slot.finished) {
      slot.ready.clear();  // its worker fills it again
      break;
    }
    std::vector<Slot::Batch>().swap(slot.ready);
    if (stopped_) break;
    ++head_;
  }
  workersMayGoOn = workersMayGoOn || stopped_ || head_ != headBefore;
  SearchProgress progress;
  progress.packetsSearched = searched_;
  progress.packetsInAll = packets_.size();
  progress.hitsHanded = handed_;
  progress.capReached = capReached_;
  progress.done = DoneLocked();
  lock.unlock();
  if (workersMayGoOn) workersWait_.notify_all();
  return progress;
}

void PacketSearch::Cancel() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    stopping_ = true;
  }
  workersWait_.notify_all();
  wake_.Signal();
}

bool PacketSearch::Done() const {
  std::lock_guard lock(mutex_);
  return DoneLocked();
}

bool PacketSearch::DoneLocked() const { return stopped_ || head_ == packets_.size(); }

}  // namespace newskit::news
