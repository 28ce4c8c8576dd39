#include "dos/packet_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "dos/dir_search.h"
#include "dos/host_path.h"
#include "dos/path_parts.h"
#include "dos/pkunzip.h"
#include "dos/posix.h"

namespace newskit::dos {

Result<PacketDirectory> PacketDirectory::Open(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure{ErrorText(errno)};
  return PacketDirectory(fd);
}

Result<PacketDirectory> PacketDirectory::Of(int directoryFd) {
  const int fd = ::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Failure{ErrorText(errno)};
  return PacketDirectory(fd);
}

PacketDirectory::PacketDirectory(PacketDirectory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

PacketDirectory& PacketDirectory::operator=(PacketDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PacketDirectory::~PacketDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

PacketStamp StampOfStat(const struct stat& st) {
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The stamp of the regular file `hostName` of the directory `dirFd` (a link followed).
std::optional<PacketStamp> StampAt(int dirFd, const std::string& hostName) {
  struct stat st {};
  if (::fstatat(dirFd, hostName.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return StampOfStat(st);
}

}  // namespace

std::optional<PacketStamp> PacketDirectory::StampOf(const std::string& hostName) const {
  return StampAt(fd_, hostName);
}

namespace {

// The work directory's name, which no walk enters: its files are an unpacked packet's.
constexpr std::string_view kWorkDirectoryName = "USAT$$$";

// Newest first; of the same time by path, the higher first (USAT1222 before USAT1221).
bool NewerFirst(const PacketArchive& a, const PacketArchive& b) {
  if (a.modified != b.modified) return a.modified > b.modified;
  if (a.shownPath != b.shownPath) return a.shownPath > b.shownPath;
  return a.path > b.path;
}

// A folder below the one searched, as the walk reaches it: its descriptor and its paths.
struct Folder {
  std::shared_ptr<const PacketFolder> held;  // none: the directory searched itself
  int fd = -1;
  std::string path;       // "" or "1995/", as the host spells it
  std::string shownPath;  // the same in CP437
};

// The entries of a folder: their names, and those that may be folders (what the folder's listing
// says is a folder, or does not say what it is), which alone need a look of their own.
struct FolderEntries {
  std::vector<std::string> names;
  std::vector<std::string> mayBeFolders;
};

// The entries of the folder, or why it cannot be read.
Result<FolderEntries> ListFolder(int dirFd) {
  FileDescriptor scan(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!scan.Valid()) return Failure{ErrorText(errno)};
  const DirectoryStream dir(::fdopendir(scan.Get()));
  if (!dir) return Failure{ErrorText(errno)};
  scan.Release();
  FolderEntries entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return Failure{ErrorText(errno)};
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.names.emplace_back(name);
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) entries.mayBeFolders.emplace_back(name);
  }
  return entries;
}

// The packets of the folder by the picker's rule (NamesMatching, then the filter on the
// attributes of what a link leads to).
void AddPacketsOf(const Folder& folder, std::vector<MatchedName> matched,
                  std::vector<PacketArchive>& archives) {
  for (MatchedName& name : matched) {
    // Followed, as the picker follows a link to a packet.
    struct stat st {};
    if (::fstatat(folder.fd, name.hostName.c_str(), &st, 0) != 0) continue;
    // The filter admits a packet whatever its read-only bit, so whether the file may be written
    // is not asked (a call for each packet of a large archive of years).
    static_assert(kPacketFilter.find('R') == std::string_view::npos);
    const std::optional<std::uint8_t> attributes = AttributesOf(st, true);
    if (!attributes || !FilterAdmits(kPacketFilter, *attributes)) continue;
    std::string path = folder.path + name.hostName;
    std::string shownPath = folder.shownPath + name.dosName;
    archives.push_back({std::move(name.hostName), std::move(name.dosName),
                        static_cast<std::int64_t>(st.st_mtime), StampOfStat(st), std::move(path),
                        std::move(shownPath), folder.held});
  }
}

}  // namespace

PacketFolder::~PacketFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<PacketStamp> PacketFolder::StampOf(const std::string& hostName) const {
  return StampAt(fd_, hostName);
}

int ListPackets(DirTable& table) {
  std::string spec(kPacketPattern);
  return ListDirectory(spec, table, kPacketFilter);
}

std::vector<PacketArchive> PacketDirectory::Archives() const {
  std::vector<PacketArchive> archives;
  AddPacketsOf({nullptr, fd_, "", ""}, NamesMatching(fd_, kPacketPattern), archives);
  std::sort(archives.begin(), archives.end(), NewerFirst);
  return archives;
}

PacketTree PacketDirectory::ArchivesBelow() const {
  PacketTree tree;
  // Each folder by its device and inode, so that one mounted below itself is walked once.
  std::set<std::pair<dev_t, ino_t>> walked;
  const auto firstVisit = [&](int fd) {
    struct stat st {};
    return ::fstat(fd, &st) != 0 || walked.insert({st.st_dev, st.st_ino}).second;
  };
  firstVisit(fd_);
  std::vector<Folder> toWalk{{nullptr, fd_, "", ""}};
  while (!toWalk.empty()) {
    const Folder folder = std::move(toWalk.back());
    toWalk.pop_back();
    Result<FolderEntries> entries = ListFolder(folder.fd);
    if (!entries.Ok()) {
      tree.unreadable.push_back({folder.path.substr(0, folder.path.size() - 1),
                                 folder.shownPath.substr(0, folder.shownPath.size() - 1),
                                 entries.Reason()});
      continue;
    }
    AddPacketsOf(folder, NamesMatching(std::move(entries.Value().names), kPacketPattern),
                 tree.archives);
    std::vector<Folder> below;
    for (const std::string& hostName : entries.Value().mayBeFolders) {
      struct stat st {};
      if (::fstatat(folder.fd, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
        continue;
      }
      if (SameDosName(hostName, kWorkDirectoryName)) continue;
      const std::string path = folder.path + hostName + "/";
      const std::string shownPath = folder.shownPath + HostPathInCp437(hostName) + "/";
      // Never through a link, even one put in the directory's place since it was looked at.
      const int fd = ::openat(folder.fd, hostName.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) continue;
        tree.unreadable.push_back({path.substr(0, path.size() - 1),
                                   shownPath.substr(0, shownPath.size() - 1), ErrorText(errno)});
        continue;
      }
      auto held = std::make_shared<const PacketFolder>(fd);
      if (!firstVisit(fd)) continue;
      below.push_back({std::move(held), fd, path, shownPath});
    }
    // Walked in name order, so that the folders that cannot be read are told in path order.
    std::sort(below.begin(), below.end(),
              [](const Folder& a, const Folder& b) { return a.path > b.path; });
    for (Folder& next : below) toWalk.push_back(std::move(next));
  }
  std::sort(tree.archives.begin(), tree.archives.end(), NewerFirst);
  return tree;
}

namespace {

// Whether a file of the archive is one of those asked for, in any letter case.
std::function<bool(std::string_view)> AnyOf(std::span<const std::string_view> wanted) {
  return [wanted](std::string_view dosName) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](std::string_view name) { return SameDosName(name, dosName); });
  };
}

// Each file read, put in the place of the name it was asked for by.
template <typename File, typename Bytes>
void PlaceByName(std::vector<File>& read, std::span<const std::string_view> wanted,
                 std::vector<std::optional<Bytes>>& into) {
  into.resize(wanted.size());
  for (File& file : read) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (SameDosName(wanted[i], file.dosName)) {
        into[i] = std::move(file.bytes);
        break;
      }
    }
  }
}

}  // namespace

PacketFiles PacketDirectory::Read(const PacketArchive& packet,
                                  std::span<const std::string_view> wanted,
                                  const std::function<bool()>& stopped,
                                  const std::function<bool(std::size_t bytes)>& hold) const {
  const int folderFd = packet.folder ? packet.folder->Descriptor() : fd_;
  ArchiveContents contents = ReadArchive(folderFd, packet.hostName, AnyOf(wanted), stopped, hold);
  PacketFiles read{contents.outcome, {}};
  if (contents.outcome.Ok()) PlaceByName(contents.files, wanted, read.files);
  return read;
}

PacketFileViews PacketDirectory::ReadViews(const PacketArchive& packet,
                                           std::span<const std::string_view> wanted,
                                           ArchiveBuffer& buffer,
                                           const std::function<bool()>& stopped,
                                           const std::function<bool(std::size_t bytes)>& hold) const {
  const int folderFd = packet.folder ? packet.folder->Descriptor() : fd_;
  ArchiveViews views = ReadArchiveFiles(folderFd, packet.hostName, AnyOf(wanted), buffer, stopped, hold);
  PacketFileViews read{views.outcome, {}};
  if (views.outcome.Ok()) PlaceByName(views.files, wanted, read.files);
  return read;
}

}  // namespace newskit::dos
