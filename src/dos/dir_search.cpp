#include "dos/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "dos/attributes.h"
#include "dos/path_parts.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

constexpr std::size_t kNameField = 8;
constexpr std::size_t kExtensionField = 3;

// Appends one field of a pattern; false when the field is too long.
bool AppendPatternField(std::string& out, std::string_view part, std::size_t width) {
  std::size_t used = 0;
  for (char c : part) {
    if (c == '*') {
      // Whatever follows "*" in its field is ignored, as DOS does.
      out.append(width - used, '?');
      return true;
    }
    if (used == width) return false;
    out += DosUpper(c);
    ++used;
  }
  out.append(width - used, ' ');
  return true;
}

std::string DotFields(std::string_view dots) {
  std::string fields(dots);
  fields.resize(kNameField + kExtensionField, ' ');
  return fields;
}

}  // namespace

DosTimestamp EncodeDosTimestamp(const std::tm& local) {
  int year = local.tm_year + 1900;
  int month = local.tm_mon + 1;
  int day = local.tm_mday;
  int hour = local.tm_hour;
  int minute = local.tm_min;
  int second = local.tm_sec;
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  // A leap second (60) is not expressible; it is the last even second of its minute.
  second = std::min(second, 59);
  DosTimestamp stamp;
  stamp.time = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  stamp.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  return stamp;
}

DosTimestamp DosTimestampOf(std::time_t when) {
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) {
    // Beyond what the C library can break down: clamp by the sign.
    local = std::tm{};
    local.tm_year = when < 0 ? 0 : 300;
    local.tm_mday = 1;
  }
  return EncodeDosTimestamp(local);
}

std::optional<std::string> PatternFields(std::string_view pattern) {
  if (pattern == "." || pattern == "..") return DotFields(pattern);
  if (pattern.empty()) return std::nullopt;
  const std::size_t dot = pattern.find('.');
  const std::string_view base = pattern.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  std::string fields;
  if (!AppendPatternField(fields, base, kNameField)) return std::nullopt;
  if (!AppendPatternField(fields, extension, kExtensionField)) return std::nullopt;
  return fields;
}

std::string NameFields(std::string_view name) {
  if (name == "." || name == "..") return DotFields(name);
  const std::size_t dot = name.find('.');
  std::string base = DosUpper(name.substr(0, dot));
  std::string extension =
      dot == std::string_view::npos ? std::string() : DosUpper(name.substr(dot + 1));
  base.resize(kNameField, ' ');
  extension.resize(kExtensionField, ' ');
  return base + extension;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  const auto fields = PatternFields(pattern);
  if (!fields) return false;
  const std::string nameFields = NameFields(name);
  for (std::size_t i = 0; i < fields->size(); ++i) {
    if ((*fields)[i] != '?' && (*fields)[i] != nameFields[i]) return false;
  }
  return true;
}

std::vector<MatchedName> NamesMatching(int dirFd, std::string_view pattern) {
  return NamesMatching(EntryNamesIn(dirFd), pattern);
}

std::vector<MatchedName> NamesMatching(std::vector<std::string> entryNames, std::string_view pattern) {
  std::vector<MatchedName> listed;
  for (std::string& hostName : entryNames) {
    const auto name = VisibleDosName(hostName);
    if (!name || !MatchesDosPattern(pattern, *name)) continue;
    listed.push_back({DosUpper(*name), std::move(hostName)});
  }
  std::sort(listed.begin(), listed.end(), [](const MatchedName& a, const MatchedName& b) {
    return a.dosName != b.dosName ? a.dosName < b.dosName : a.hostName < b.hostName;
  });
  return listed;
}

std::optional<std::uint8_t> AttributesOf(const struct stat& status, bool writable) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(status.st_mode)) {
    attributes = kAttrDirectory;
  } else if (S_ISREG(status.st_mode)) {
    // Linux keeps no archive bit; DOS sets it on every write, so every file carries it.
    attributes = kAttrArchive;
  } else {
    return std::nullopt;
  }
  if (!writable) attributes |= kAttrReadOnly;
  return attributes;
}

std::optional<std::vector<SearchCandidate>> PlanSearch(std::string_view dosPattern) {
  const auto parts = SplitDosPath(dosPattern);
  if (!parts || parts->components.empty() || parts->trailingSeparator) return std::nullopt;
  const std::string& pattern = parts->components.back();
  if (!PatternFields(pattern)) return std::nullopt;
  const auto directory = ResolveDirectoryPart(*parts, parts->components.size() - 1);
  if (!directory) return std::nullopt;

  std::vector<SearchCandidate> candidates;
  if (*directory != "/") {
    if (MatchesDosPattern(pattern, ".")) candidates.push_back({".", *directory});
    if (MatchesDosPattern(pattern, "..")) candidates.push_back({"..", ParentHostPath(*directory)});
  }
  if (pattern == "." || pattern == "..") return candidates;

  const FileDescriptor dir(::open(directory->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return std::nullopt;
  std::vector<MatchedName> listed = NamesMatching(dir.Get(), pattern);
  candidates.reserve(candidates.size() + listed.size());
  for (auto& entry : listed) {
    candidates.push_back({std::move(entry.dosName), JoinHostPath(*directory, entry.hostName)});
  }
  return candidates;
}

std::optional<FoundEntry> ExamineCandidate(const SearchCandidate& candidate, int mask) {
  struct stat st {};
  if (::stat(candidate.hostPath.c_str(), &st) != 0) return std::nullopt;
  const std::optional<std::uint8_t> attributes =
      AttributesOf(st, ::access(candidate.hostPath.c_str(), W_OK) == 0);
  if (!attributes) return std::nullopt;
  if ((*attributes & kAttrDirectory) != 0 && (mask & kAttrDirectory) == 0) return std::nullopt;
  FoundEntry found;
  found.attributes = *attributes;
  if (S_ISREG(st.st_mode)) {
    constexpr auto kMaxSize = static_cast<off_t>(std::numeric_limits<std::int32_t>::max());
    found.size = static_cast<std::uint32_t>(std::min(st.st_size, kMaxSize));
  }
  found.stamp = DosTimestampOf(st.st_mtime);
  found.dosName = candidate.dosName;
  found.hostPath = candidate.hostPath;
  return found;
}

}  // namespace newskit::dos
