#pragma once
// Find in a packet and in every packet. The hits of one packet's section files, one reading of
// each (section_file.h) and the one rule of find (FindText); and the search of every packet of a
// directory, read into memory through the unpacker's own reading on worker threads, its hits
// handed to the caller in order as they become ready.
//
// A hit is one entry of the list of hits:
// - an article whose title or text holds the text: one entry per article, for its first hit (the
//   title before the text, the text line by line), at the article's title line; or, asked for,
//   one entry for each line of it that holds the text (ArticleHits);
// - a line outside every article that holds it (the headline file's headlines, a section's
//   banner, a paragraph past an article's text): one entry per line;
// - a packet that was refused (damaged, hostile, no ZIP archive): one entry naming it and why.
// The lines of an article are its title line, its text and the line its text is read under (the
// first line equal to its title). Entries come newest packet first, within a packet in the
// order of the section table, within a file in line order (an article at its title line).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/find_text.h"
#include "base/result.h"
#include "dos/packet_directory.h"
#include "dos/pkunzip.h"
#include "dos/threads.h"
#include "news/section_file.h"

namespace newskit::news {

// kText: hits written as text by the search's formatter (PacketSearch::Options::format), a run of
// them in `text`.
enum class HitKind { kArticle, kLine, kRefused, kText };

// The most of a line a hit keeps: a longer line is kept as this many bytes around the hit (from a
// little before it), or as far as the hit's end when the hit itself is longer.
inline constexpr std::size_t kMaxHitText = 512;

struct FindHit {
  HitKind kind = HitKind::kArticle;
  // The packet, for the hits of every packet; empty (0) for the hits of the unpacked packet.
  // The archive's path below the directory searched, as the host spells it (UTF-8,
  // "1995/USAT1222.ZIP"; its name alone in the directory itself), and as a screen shows it
  // (CP437, its DOS name last as the packet list shows it: "1995/USAT1222.ZIP").
  std::string archive;
  std::string packetName;
  // The folder below the directory searched that holds it, held open; none in the directory.
  std::shared_ptr<const dos::PacketFolder> packetFolder;
  std::int64_t packetTime = 0;  // its modification time, seconds since the epoch: its date
  dos::PacketStamp packetStamp; // the archive as it was searched, to tell one put in its place
  // The section: its number in the section table and its file, in capitals ("HEADLINE.USA").
  int section = 0;
  std::string fileName;
  // kArticle: the article's title line, whole and as the article list shows it, and its line.
  std::string title;
  std::size_t titleLine = 0;
  // The line of the hit in the file (from 0), and its text: the whole line, or the part of it
  // that begins at byte `textStart` when the line is longer than kMaxHitText. CP437.
  std::size_t line = 0;
  std::string text;
  std::size_t textStart = 0;
  TextSpan span;  // the hit, within `text`
  // kRefused: why, in the unpacker's words ("the archive is damaged (bad CRC)").
  std::string reason;

  bool InTitle() const { return kind == HitKind::kArticle && line == titleLine; }
  bool operator==(const FindHit&) const = default;
};

// The caps on the hits kept: a list holds at most this many entries; past it the find stops and
// says so.
inline constexpr std::size_t kMaxHitsKept = 10'000;

// Takes each hit as it is found; false stops the find.
using HitSink = std::function<bool(FindHit&&)>;

// A hit of an article or a line as it is met: what a FindHit keeps, as views into the reading
// searched, valid only while the call that is handed it lasts. For a caller that writes the hits
// out rather than keeping them, so that a hit costs no copy.
struct HitView {
  HitKind kind = HitKind::kArticle;  // kArticle or kLine
  int section = 0;
  std::string_view fileName;
  std::string_view title;  // kArticle
  std::size_t titleLine = 0;
  std::size_t line = 0;
  std::string_view text;  // as FindHit::text keeps it
  std::size_t textStart = 0;
  TextSpan span;

  bool InTitle() const { return kind == HitKind::kArticle && line == titleLine; }
};

using HitViewSink = std::function<bool(const HitView&)>;

// A kept hit seen as it was met: views into the hit, valid while it lasts.
HitView ViewOf(const FindHit& hit);

// Which hits of an article are given: its first (the lists of places found, one place an
// article) or every line of it that holds the text, its title line first (`newskit --find`, read
// as grep's output is), each an entry of its own at the article's place.
enum class ArticleHits { kFirst, kEvery };

// The hits of one section file (the section's number, 1 to 21), in line order. Returns false
// when `take` stopped it.
bool FindInSection(int section, const SectionFile& file, const FindText& text, const HitSink& take,
                   ArticleHits which = ArticleHits::kFirst);
// The same, each hit handed as a view.
bool ViewHitsInSection(int section, const SectionFile& file, const FindText& text,
                       const HitViewSink& take, ArticleHits which = ArticleHits::kFirst);

// A section file of a packet, by its number in the section table.
struct PacketSection {
  int section = 0;
  SectionFile file;
};

// The section files of the unpacked packet (the current directory): every file of the section
// table there, in the table's order; a file missing or unreadable is left out.
std::vector<PacketSection> ReadUnpackedPacket();

struct PacketHits {
  std::vector<FindHit> hits;
  // More hits were there than the cap kept.
  bool capReached = false;
};

// The hits of one packet's section files, given in the order of the section table: the list of
// find in the packet, and each packet's part of the list of find in every packet. At most
// `maxHits` (0: no cap).
PacketHits FindInPacket(std::span<const PacketSection> sections, const FindText& text,
                        std::size_t maxHits = kMaxHitsKept);

struct SearchProgress {
  std::size_t packetsSearched = 0;  // read and searched (refused ones too), in whatever order
  std::size_t packetsInAll = 0;
  std::size_t hitsHanded = 0;       // entries Poll has handed out, all told
  // The cap's entries are handed out and there was more: the search stopped there.
  bool capReached = false;
  // Nothing more will come: every packet handed out, the cap reached or the search cancelled.
  bool done = false;
};

// The memory the files of the archives being read may hold together, whatever the number of
// processors: past it a worker waits before it holds more, but for the worker of the first packet
// being read, which always goes on (so that a packet larger than the budget is read all the
// same, and the search never waits on itself). The files held are thus at most this much and the
// first packet's (an archive gives at most 64 MiB).
inline constexpr std::size_t kArchiveMemoryBudget = std::size_t{16} << 20;

// A search of every packet of a directory. The archives are read by worker threads (one per
// usable processor, never more than packets), a few packets ahead of the first one not yet handed
// out and never more, their files within the budget: the memory held is that of the archives
// being read and of the hits waiting to be handed out, whatever the number of packets, of hits
// and of processors. The caller never blocks: it waits in poll(2) for WakeDescriptor() to be
// readable (beside the keyboard), then calls Poll.
class PacketSearch {
 public:
  struct Options {
    std::size_t maxHits = kMaxHitsKept;  // 0: no cap, for a caller that keeps no hits
    int threads = 0;                     // 0: one per usable processor
    ArticleHits articleHits = ArticleHits::kFirst;
    std::size_t memoryBudget = kArchiveMemoryBudget;
    // When set, the workers write each hit of an article or a line out with it, as they find it
    // (so that writing the hits of many packets runs on every processor, not on the caller's
    // alone), and Poll hands out the text written instead: kText entries, a few dozen hits' text
    // each, in order, for the caller to print as it stands. Refused packets come as kRefused
    // entries in their place. hitsHanded counts the hits written; a formatter takes no cap
    // (maxHits must be 0 with it).
    std::function<void(std::string& out, const dos::PacketArchive& packet, const HitView& hit)>
        format = nullptr;
    // Told the bytes of files held, all workers together, each time they change (under the
    // search's lock: it must not call the search).
    std::function<void(std::size_t held)> onBytesHeld = nullptr;
  };

  // Starts the search of every packet of `directory` (as it lists them now) for `text`. Fails
  // only when no worker thread or no wake descriptor could be had.
  static Result<std::unique_ptr<PacketSearch>> Start(dos::PacketDirectory directory, FindText text,
                                                     Options options);
  static Result<std::unique_ptr<PacketSearch>> Start(dos::PacketDirectory directory, FindText text) {
    return Start(std::move(directory), std::move(text), Options{});
  }
  // The same over the packets `archives` of `directory` and of the folders below it
  // (PacketDirectory::ArchivesBelow), in their order.
  static Result<std::unique_ptr<PacketSearch>> Start(dos::PacketDirectory directory,
                                                     std::vector<dos::PacketArchive> archives,
                                                     FindText text, Options options);

  // Cancels and waits for the workers, each of which stops within the block it reads.
  ~PacketSearch();
  PacketSearch(const PacketSearch&) = delete;
  PacketSearch& operator=(const PacketSearch&) = delete;

  // Appends to `hits` every entry ready since the last call, in order, and says how far the
  // search is. Quiets WakeDescriptor() first, so that what comes after wakes the caller again.
  SearchProgress Poll(std::vector<FindHit>& hits);
  // Stops the search at once: Poll hands out nothing more and says done; what was handed stays
  // the caller's.
  void Cancel();
  bool Done() const;
  // Readable (POLLIN) whenever Poll has something new: entries, a packet searched, the end.
  int WakeDescriptor() const { return wake_.Descriptor(); }

 private:
  struct Slot {
    // Found and not yet handed out, in the batches they came in: each a small block, where one
    // list of them all would grow into blocks that go back to the system (and are asked for
    // again) packet after packet, which stops every processor the workers run on.
    struct Batch {
      std::vector<FindHit> entries;
      std::size_t hits = 0;  // the entries, or the hits a formatter wrote into them
    };
    std::vector<Batch> ready;
    std::size_t readyCount = 0;  // hits
    bool finished = false;
  };
  class Emitter;

  PacketSearch(dos::PacketDirectory directory, std::vector<dos::PacketArchive> archives,
               FindText text, Options options);
  void Work();
  void SearchPacket(std::size_t index, dos::ArchiveBuffer& buffer);
  bool DoneLocked() const;
  // The budget. A packet taken reserves what it is expected to hold (its archive's size times what
  // the packets read before unpacked to), so that the packets read at once are those that fit and
  // each is read through without waiting; a packet that holds more than it reserved waits for
  // room before it holds the rest, unless it is the first being read.
  struct InFlight {
    std::size_t reserved = 0;  // until its reading is done
    std::size_t held = 0;
  };
  std::size_t EstimateLocked(std::size_t index) const;
  // `bytes` more held for the packet `index`; false once the search stops.
  bool Hold(std::size_t index, std::size_t bytes);
  // The packet holds only `bytes` now; `readingDone`: its reservation is given back.
  void Keep(std::size_t index, std::size_t bytes, bool readingDone);
  void HeldChangedLocked() const;

  const dos::PacketDirectory directory_;
  const FindText text_;
  const Options options_;
  const std::vector<dos::PacketArchive> packets_;
  const dos::WakeEvent wake_;

  mutable std::mutex mutex_;
  std::condition_variable workersWait_;  // the window moved, a slot emptied, bytes given back, or the end
  // The workers wait until every one of them is started: a worker at work takes the faults of the
  // memory it touches, which hold up the making of the next thread's stack.
  bool workersGo_ = false;
  std::size_t window_ = 1;               // how far past `head_` a worker may take a packet
  std::size_t next_ = 0;                 // the first packet no worker has taken
  std::size_t head_ = 0;                 // the first packet not wholly handed out
  std::vector<Slot> slots_;
  std::map<std::size_t, InFlight> reading_;  // the packets taken and not yet searched
  std::size_t bytesHeld_ = 0;                 // the bytes of their files held now
  std::size_t committed_ = 0;                 // and what they hold or reserved, the greater
  std::size_t unpackedEighths_ = 32;          // text deflates to about a third or a quarter
  std::size_t searched_ = 0;
  std::size_t handed_ = 0;
  bool capReached_ = false;
  bool stopped_ = false;
  std::atomic<bool> stopping_{false};    // the same, read by the workers without the lock

  std::vector<std::thread> workers_;
};

}  // namespace newskit::news
