#include "dos/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/path_parts.h"
#include "dos/posix.h"
#include "base/cp437.h"

namespace newskit::dos {

namespace {

constexpr std::string_view kForbidden = ".\"/\\[]:|<>+=;,*?";

bool IsNameChar(unsigned char c) {
  return c > 0x20 && c != 0x7F && kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

bool AllNameChars(std::string_view part) {
  for (char c : part) {
    if (!IsNameChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Walks the components below `start`; `count` of them (all when npos).
std::optional<std::string> WalkComponents(std::string start, const DosPathParts& parts,
                                          std::size_t count) {
  std::string current = std::move(start);
  for (std::size_t i = 0; i < count && i < parts.components.size(); ++i) {
    const std::string& component = parts.components[i];
    if (component == "." || component == "..") {
      if (!IsDirectory(current)) return std::nullopt;
      if (component == "..") {
        // DOS has no parent of the root; ".." there is an error, not the root again.
        if (current == "/") return std::nullopt;
        current = ParentHostPath(current);
      }
      continue;
    }
    auto next = ResolveComponent(current, component);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  return current;
}

}  // namespace

bool IsValidDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllNameChars(base)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = name.substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 && AllNameChars(extension);
}

std::optional<std::string> VisibleDosName(std::string_view hostName) {
  auto name = cp437::FromUtf8(hostName);
  if (!name || !IsValidDosName(*name)) return std::nullopt;
  return name;
}

std::optional<std::string> DosNameOf(std::string_view hostName) { return VisibleDosName(hostName); }

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string ParentHostPath(const std::string& hostPath) {
  const std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

std::optional<std::string> CurrentHostDirectory() {
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::optional<std::string> ResolveHere(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  const auto here = CurrentHostDirectory();
  if (!here || name.empty()) return std::nullopt;
  return ResolveComponent(*here, name);
}

std::optional<DosPathParts> SplitDosPath(std::string_view dosPath) {
  // DOS sees the text up to its first NUL byte.
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  DosPathParts parts;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (DosUpper(dosPath[0]) != 'C') return std::nullopt;
    dosPath.remove_prefix(2);
  }
  parts.absolute = !dosPath.empty() && (dosPath.front() == '\\' || dosPath.front() == '/');
  parts.trailingSeparator = !dosPath.empty() && (dosPath.back() == '\\' || dosPath.back() == '/');
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    const std::size_t end = dosPath.find_first_of("\\/", start);
    const std::string_view piece =
        dosPath.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) parts.components.emplace_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::optional<std::string> StartHostDirectory(const DosPathParts& parts) {
  if (parts.absolute) return std::string("/");
  return CurrentHostDirectory();
}

std::optional<std::string> ResolveComponent(const std::string& hostDirectory,
                                            std::string_view component) {
  // O_PATH: a directory that may be searched but not read still finds the exact spelling.
  const FileDescriptor dir(::open(hostDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return std::nullopt;
  const auto name = FindEntryIn(dir.Get(), component);
  if (!name) return std::nullopt;
  return JoinHostPath(hostDirectory, *name);
}

std::vector<std::string> EntryNamesIn(int dirFd) {
  std::vector<std::string> names;
  // The stream takes a descriptor of its own, so that the caller's stays open and unmoved.
  FileDescriptor scan(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!scan.Valid()) return names;
  const DirectoryStream dir(::fdopendir(scan.Get()));
  if (!dir) return names;
  scan.Release();
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

std::optional<std::string> FindEntryIn(int dirFd, std::string_view component) {
  if (component.empty() || component.find_first_of("*?/") != std::string_view::npos) {
    return std::nullopt;
  }
  if (component == "." || component == "..") return std::nullopt;
  const std::string spelled = cp437::ToUtf8(component);
  struct stat st {};
  if (::fstatat(dirFd, spelled.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return spelled;
  std::optional<std::string> best;
  for (std::string& hostName : EntryNamesIn(dirFd)) {
    const auto name = cp437::FromUtf8(hostName);
    if (!name || !SameDosName(*name, component)) continue;
    if (!best || hostName < *best) best = std::move(hostName);
  }
  return best;
}

std::optional<std::string> ResolveDirectoryPart(const DosPathParts& parts, std::size_t count) {
  auto start = StartHostDirectory(parts);
  if (!start) return std::nullopt;
  auto directory = WalkComponents(std::move(*start), parts, count);
  if (!directory || !IsDirectory(*directory)) return std::nullopt;
  return directory;
}

std::optional<std::string> ResolveExisting(std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  if (dosPath.empty()) return std::nullopt;
  const auto parts = SplitDosPath(dosPath);
  if (!parts) return std::nullopt;
  auto start = StartHostDirectory(*parts);
  if (!start) return std::nullopt;
  auto path = WalkComponents(std::move(*start), *parts, parts->components.size());
  if (!path) return std::nullopt;
  if (parts->trailingSeparator && !IsDirectory(*path)) return std::nullopt;
  return path;
}

std::string HostPathInCp437(std::string_view hostPath) {
  std::string shown;
  while (!hostPath.empty()) {
    const std::size_t slash = hostPath.find('/');
    const std::string_view component = hostPath.substr(0, slash);
    if (auto name = cp437::FromUtf8(component)) {
      shown += *name;
    } else {
      std::string_view text = component;
      while (!text.empty()) {
        const auto ch = cp437::TakeUtf8(text);
        const auto code = ch ? cp437::FromUnicode(*ch) : std::nullopt;
        shown += code ? static_cast<char>(*code) : '?';
      }
    }
    if (slash == std::string_view::npos) break;
    shown += '/';
    hostPath.remove_prefix(slash + 1);
  }
  return shown;
}

std::optional<std::string> HostPathTried(std::string_view dosPath) {
  const auto parts = SplitDosPath(dosPath);
  if (!parts) return std::nullopt;
  auto start = StartHostDirectory(*parts);
  if (!start) return std::nullopt;
  std::string tried = std::move(*start);
  bool found = true;
  for (const std::string& component : parts->components) {
    std::optional<std::string> next;
    if (found && component != "." && component != "..") next = ResolveComponent(tried, component);
    if (next) {
      tried = std::move(*next);
    } else {
      found = false;
      tried = JoinHostPath(tried, cp437::ToUtf8(component));
    }
  }
  return tried;
}

std::optional<std::string> ResolveForCreate(std::string_view dosPath) {
  const auto parts = SplitDosPath(dosPath);
  if (!parts || parts->components.empty() || parts->trailingSeparator) return std::nullopt;
  const std::string& last = parts->components.back();
  if (last == "." || last == "..") return std::nullopt;
  const auto directory = ResolveDirectoryPart(*parts, parts->components.size() - 1);
  if (!directory) return std::nullopt;
  // An existing entry of any letter case is the one meant; a new one is spelled as given.
  if (auto existing = ResolveComponent(*directory, last)) return existing;
  if (!IsValidDosName(last)) return std::nullopt;
  return JoinHostPath(*directory, cp437::ToUtf8(last));
}

}  // namespace newskit::dos
