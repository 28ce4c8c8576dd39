#include "dos/biosutil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <tuple>
#include <vector>

#include "dos/dir_search.h"
#include "dos/host_path.h"
#include "dos/path_parts.h"
#include "dos/posix.h"
#include "dos/printer.h"
#include "base/cp437.h"

namespace newskit::dos {

namespace {

// The private bytes 0-20 of a find buffer: a mark, the search's id and registry slot, and the
// position of the entry returned last. The entries themselves live in the registry.
constexpr char kMark0 = 'N';
constexpr char kMark1 = 'K';
constexpr std::size_t kIdAt = 2;
constexpr std::size_t kSlotAt = 6;
constexpr std::size_t kPositionAt = 7;

void PutLittleEndian(std::string& buffer, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    buffer[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t GetLittleEndian(const std::string& buffer, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(buffer[at + static_cast<std::size_t>(i)])}
             << (8 * i);
  }
  return value;
}

void FillEntry(std::string& buffer, const FoundEntry& entry) {
  buffer[kFindAttributeAt] = static_cast<char>(entry.attributes);
  PutLittleEndian(buffer, kFindTimeAt, entry.stamp.time, 2);
  PutLittleEndian(buffer, kFindDateAt, entry.stamp.date, 2);
  PutLittleEndian(buffer, kFindSizeAt, entry.size, 4);
  for (std::size_t i = 0; i < kFindNameWidth; ++i) {
    buffer[kFindNameAt + i] = i < entry.dosName.size() ? entry.dosName[i] : '\0';
  }
}

void FillState(std::string& buffer, std::uint32_t id, std::size_t slot, std::size_t position) {
  for (std::size_t i = 0; i < kFindAttributeAt; ++i) buffer[i] = '\0';
  buffer[0] = kMark0;
  buffer[1] = kMark1;
  PutLittleEndian(buffer, kIdAt, id, 4);
  buffer[kSlotAt] = static_cast<char>(slot);
  PutLittleEndian(buffer, kPositionAt, static_cast<std::uint32_t>(position), 4);
}

// The searches in progress. A search's slot is freed when it reports its end; an abandoned one
// is overwritten once as many newer searches have begun as there are slots, so nothing grows.
class SearchRegistry {
 public:
  // The one piece of mutable global state of the DOS services, and it has to be: a find buffer's
  // 21 private bytes can only name a search, so the search's entries must live somewhere that
  // outlasts the call that found them.
  static SearchRegistry& Instance() {
    static SearchRegistry registry;
    return registry;
  }

  // Registers the rest of a search; returns its id and slot.
  std::pair<std::uint32_t, std::size_t> Open(std::vector<SearchCandidate> candidates, int mask) {
    std::lock_guard lock(mutex_);
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].id == 0) {
        chosen = i;
        break;
      }
      if (slots_[i].lastUse < slots_[chosen].lastUse) chosen = i;
    }
    if (++nextId_ == 0) nextId_ = 1;
    slots_[chosen] = Slot{nextId_, ++clock_, mask, std::move(candidates)};
    return {nextId_, chosen};
  }

  // The next eligible entry after `position`, with its position; nothing when the search has
  // ended or is no longer known.
  std::optional<std::pair<FoundEntry, std::size_t>> Next(std::uint32_t id, std::size_t slot,
                                                         std::size_t position) {
    std::lock_guard lock(mutex_);
    if (id == 0 || slot >= slots_.size() || slots_[slot].id != id) return std::nullopt;
    Slot& search = slots_[slot];
    search.lastUse = ++clock_;
    for (std::size_t i = position + 1; i < search.candidates.size(); ++i) {
      if (auto found = ExamineCandidate(search.candidates[i], search.mask)) {
        if (i + 1 == search.candidates.size()) search = Slot{};
        return std::make_pair(std::move(*found), i);
      }
    }
    search = Slot{};
    return std::nullopt;
  }

 private:
  struct Slot {
    std::uint32_t id = 0;
    std::uint64_t lastUse = 0;
    int mask = 0;
    std::vector<SearchCandidate> candidates;
  };
  std::mutex mutex_;
  std::array<Slot, 16> slots_{};
  std::uint32_t nextId_ = 0;
  std::uint64_t clock_ = 0;
};

// The first eligible entry of a search and its position among the candidates.
std::optional<std::pair<FoundEntry, std::size_t>> FirstEligible(
    const std::vector<SearchCandidate>& candidates, int mask) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (auto found = ExamineCandidate(candidates[i], mask)) return std::make_pair(*found, i);
  }
  return std::nullopt;
}

int AnyEntry(std::string_view name, int mask) {
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return 0;
  const auto candidates = PlanSearch(name);
  if (!candidates) return 0;
  return FirstEligible(*candidates, mask) ? 1 : 0;
}

bool IsCurrentDirectory(const std::string& hostPath) {
  struct stat target {};
  struct stat current {};
  return ::stat(hostPath.c_str(), &target) == 0 && ::stat(".", &current) == 0 &&
         target.st_dev == current.st_dev && target.st_ino == current.st_ino;
}

// The argument the way ChangeDir, RemoveDir and DeleteFiles hand it to DOS; "" when empty.
std::string UpperCut(std::string_view text) { return DosUpper(text.substr(0, text.find('\0'))); }

}  // namespace

int FindFirstEntry(std::string_view pattern, std::string& buffer, int mask) {
  buffer.assign(kFindBufferSize, ' ');
  pattern = pattern.substr(0, pattern.find('\0'));
  auto candidates = PlanSearch(pattern);
  if (!candidates) return kNoMoreEntries;
  auto first = FirstEligible(*candidates, mask);
  if (!first) return kNoMoreEntries;
  std::uint32_t id = 0;
  std::size_t slot = 0;
  // A search whose first entry is its last needs no slot: its end is known already.
  if (first->second + 1 < candidates->size()) {
    std::tie(id, slot) = SearchRegistry::Instance().Open(std::move(*candidates), mask);
  }
  FillState(buffer, id, slot, first->second);
  FillEntry(buffer, first->first);
  return kFound;
}

int FindNextEntry(std::string& buffer) {
  if (buffer.size() != kFindBufferSize) return kBadBuffer;
  // A buffer of the right size that holds no search of ours: the search has no more entries.
  if (buffer[0] != kMark0 || buffer[1] != kMark1) return kNoMoreEntries;
  const std::uint32_t id = GetLittleEndian(buffer, kIdAt, 4);
  const auto slot = static_cast<std::size_t>(static_cast<unsigned char>(buffer[kSlotAt]));
  const std::size_t position = GetLittleEndian(buffer, kPositionAt, 4);
  auto next = SearchRegistry::Instance().Next(id, slot, position);
  if (!next) return kNoMoreEntries;
  FillState(buffer, id, slot, next->second);
  FillEntry(buffer, next->first);
  return kFound;
}

int FileExists(std::string_view name) { return AnyEntry(name, kMaskEverything); }

int DirectoryExists(std::string_view name) { return AnyEntry(name, kMaskFilesAndDirectories); }

std::string QueryCurrentDrive() { return "C:"; }

std::string QueryCurrentDirectory(std::string_view drive) {
  drive = drive.substr(0, drive.find('\0'));
  if (!drive.empty() && DosUpper(drive.front()) != 'C') return "";
  const auto host = CurrentHostDirectory();
  if (!host || host->empty() || host->front() != '/') return "";
  // A host name CP437 cannot spell shows "?" for what it lacks; such a path does not resolve.
  std::string dos = "C:\\" + HostPathInCp437(std::string_view(*host).substr(1));
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

int ChangeDir(std::string_view path) {
  const std::string dosPath = UpperCut(path);
  if (dosPath.empty()) return 0;
  const auto host = ResolveExisting(dosPath);
  if (!host || !IsDirectory(*host)) return 0;
  return ::chdir(host->c_str()) == 0 ? 1 : 0;
}

int MakeDir(std::string_view path) {
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return 0;
  const auto host = ResolveForCreate(path);
  if (!host) return 0;
  return ::mkdir(host->c_str(), 0777) == 0 ? 1 : 0;
}

int RemoveDir(std::string_view path) {
  const std::string dosPath = UpperCut(path);
  if (dosPath.empty()) return 0;
  const auto host = ResolveExisting(dosPath);
  // DOS refuses to remove the current directory; Linux would leave the process in a deleted one.
  if (!host || !IsDirectory(*host) || IsCurrentDirectory(*host)) return 0;
  return ::rmdir(host->c_str()) == 0 ? 1 : 0;
}

int DeleteFiles(std::string_view pattern) {
  const std::string dosPattern = UpperCut(pattern);
  if (dosPattern.empty()) return 0;
  const auto candidates = PlanSearch(dosPattern);
  if (!candidates) return 0;
  int deleted = 0;
  bool failed = false;
  for (const auto& candidate : *candidates) {
    // Never a directory.
    const auto entry = ExamineCandidate(candidate, kMaskFilesOnly);
    if (!entry) continue;
    // DOS refuses to delete a read-only file.
    if ((entry->attributes & kAttrReadOnly) != 0 || ::unlink(entry->hostPath.c_str()) != 0) {
      failed = true;
    } else {
      ++deleted;
    }
  }
  // Success only when something matched and every match is gone.
  return deleted > 0 && !failed ? 1 : 0;
}

int PrinterReadyFromStatus(std::uint8_t status) { return (status & 0x38) != 0 ? 1 : 0; }

std::uint8_t PrinterStatus(int printer) {
  // Only the first printer exists: the system's spooler.
  if (printer != 1) return 0x00;
  return FindLpProgram() ? 0x90 : 0x00;
}

int PrinterReady(int printer) { return PrinterReadyFromStatus(PrinterStatus(printer)); }

}  // namespace newskit::dos
