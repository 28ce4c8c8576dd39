#pragma once
// The directory search beneath FindFirstEntry, FindNextEntry, the existence tests and DeleteFiles:
// DOS wildcard matching over 8.3 names, the entries of one search in name order, and the DOS view
// of a host entry (attributes, date and time words, size). Internal to dos/.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace newskit::dos {

struct DosTimestamp {
  std::uint16_t time = 0;  // bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
  std::uint16_t date = 0;  // bits 9-15 years since 1980, 5-8 month, 0-4 day
};

// The words of a local broken-down time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
DosTimestamp EncodeDosTimestamp(const std::tm& local);
DosTimestamp DosTimestampOf(std::time_t when);

// The 11-character padded form (8 name + 3 extension) of a search pattern's last component, "*"
// filling the rest of its field with "?"; nothing when it cannot be an 8.3 pattern.
std::optional<std::string> PatternFields(std::string_view pattern);
// The padded form of an entry name ("." and ".." included).
std::string NameFields(std::string_view name);
// Whether a name matches a pattern the DOS way, without regard to case.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// A visible name of a directory as a search lists it: its DOS name in capitals and the host's.
struct MatchedName {
  std::string dosName;
  std::string hostName;
};

// The visible names of the directory open as `dirFd` that match `pattern`, in name order (the
// host's order is arbitrary; DOS users expect names in order). "." and ".." are none of them.
std::vector<MatchedName> NamesMatching(int dirFd, std::string_view pattern);
// The same over the entry names of a directory read already.
std::vector<MatchedName> NamesMatching(std::vector<std::string> entryNames, std::string_view pattern);

// The attributes the search gives a host entry, from its status (a link followed) and whether it
// may be written; none for what is neither a regular file nor a directory.
std::optional<std::uint8_t> AttributesOf(const struct stat& status, bool writable);

struct SearchCandidate {
  std::string dosName;  // upper case, as the find buffer shows it
  std::string hostPath;
};

// The entries that may answer a search for `dosPattern`, in the order the search returns them:
// "." and ".." first (subdirectories only), then the visible names matching the pattern in name
// order. Nothing when the path is invalid. Whether each is eligible is decided when it is reached.
std::optional<std::vector<SearchCandidate>> PlanSearch(std::string_view dosPattern);

struct FoundEntry {
  std::string dosName;
  std::string hostPath;
  std::uint8_t attributes = 0;
  DosTimestamp stamp;
  std::uint32_t size = 0;
};

// The entry as the search shows it now, when it still exists and the mask admits it. Only regular
// files and directories exist for the search.
std::optional<FoundEntry> ExamineCandidate(const SearchCandidate& candidate, int mask);

}  // namespace newskit::dos
