#include "dos/pkunzip.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "dos/host_path.h"
#include "dos/posix.h"
#include "base/cp437.h"

namespace newskit::dos {

namespace {

constexpr std::size_t kReadBlockSize = 64 * 1024;
constexpr int kTempNameAttempts = 64;

constexpr std::string_view kNotZip = "the archive is not a ZIP archive";
constexpr std::string_view kCannotOpenArchive = "the archive cannot be opened";
constexpr std::string_view kEmpty = "the archive is empty";
constexpr std::string_view kNoFile = "the archive holds no packet file";
constexpr std::string_view kBadCrc = "the archive is damaged (bad CRC)";
constexpr std::string_view kTruncated = "the archive is truncated";
constexpr std::string_view kDamaged = "the archive is damaged";
constexpr std::string_view kEncrypted = "the archive is encrypted";
constexpr std::string_view kUnsupported = "an entry's method is not supported";
constexpr std::string_view kNoWorkDirectory = "the work directory cannot be opened";
constexpr std::string_view kDiskFull = "the disk is full";
constexpr std::string_view kCannotWrite = "cannot write ";  // + the entry's DOS name

static_assert(std::ranges::all_of(
                  std::array{kNotZip, kCannotOpenArchive, kEmpty, kNoFile, kBadCrc, kTruncated,
                             kDamaged, kEncrypted, kUnsupported, kNoWorkDirectory, kDiskFull},
                  [](std::string_view reason) { return reason.size() <= kMaxReasonLength; }),
              "a reason fits the notice line");
static_assert(kCannotWrite.size() + 12 <= kMaxReasonLength, "with an 8.3 name of 12 characters");

constexpr std::size_t DecimalDigits(std::int64_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// The reason for a limit exceeded: the words around the limit's number, so that the text follows
// the limit.
struct LimitReason {
  std::string_view before;
  std::int64_t number;
  std::string_view after;

  constexpr std::size_t Length() const {
    return before.size() + DecimalDigits(number) + after.size();
  }
  std::string Text() const {
    return std::string(before) + std::to_string(number) + std::string(after);
  }
};

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
static_assert(kMaxEntryBytes % kMiB == 0 && kMaxArchiveBytes % kMiB == 0, "limits of whole MiB");

constexpr LimitReason kTooManyEntries{"the archive has over ", kMaxArchiveEntries, " entries"};
constexpr LimitReason kEntryTooLarge{"an entry is larger than ", kMaxEntryBytes / kMiB, " MiB"};
constexpr LimitReason kArchiveTooLarge{"the archive unpacks past ", kMaxArchiveBytes / kMiB,
                                       " MiB"};
static_assert(kTooManyEntries.Length() <= kMaxReasonLength &&
                  kEntryTooLarge.Length() <= kMaxReasonLength &&
                  kArchiveTooLarge.Length() <= kMaxReasonLength,
              "a reason fits the notice line");

// A temporary file in the destination that is removed unless it was renamed into place.
class TempFile {
 public:
  TempFile(int dirFd, std::string name) : dirFd_(dirFd), name_(std::move(name)) {}
  ~TempFile() {
    if (!committed_) unlinkat(dirFd_, name_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Name() const { return name_; }
  void Commit() { committed_ = true; }

 private:
  int dirFd_;
  std::string name_;
  bool committed_ = false;
};

// libarchive hands entry names over in the thread's locale. Reading under C.UTF-8 makes names
// flagged as UTF-8 in the archive arrive as UTF-8 whatever locale the program runs in; names
// without the flag arrive as their raw bytes either way.
class Utf8Locale {
 public:
  Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  ~Utf8Locale() {
    if (locale_ != locale_t{}) {
      uselocale(previous_);
      freelocale(locale_);
    }
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = locale_t{};
};

struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The reason for a failed libarchive call. libarchive gives no code that tells these cases
// apart, only its message.
std::string ArchiveReason(archive* reader) {
  const char* message = archive_error_string(reader);
  const std::string_view text = message != nullptr ? message : "";
  if (Contains(text, "Unsupported ZIP compression method") || Contains(text, "not supported")) {
    return std::string(kUnsupported);
  }
  if (Contains(text, "assphrase") || Contains(text, "ncrypt") || Contains(text, "decrypt")) {
    return std::string(kEncrypted);
  }
  if (Contains(text, "CRC")) return std::string(kBadCrc);
  if (Contains(text, "runcated") || Contains(text, "Premature end")) return std::string(kTruncated);
  return std::string(kDamaged);
}

std::string OpenReason(archive* reader) {
  const char* message = archive_error_string(reader);
  if (message != nullptr && Contains(message, "Unrecognized archive format")) {
    return std::string(kNotZip);
  }
  if (message != nullptr && Contains(message, "Failed to open")) {
    return std::string(kCannotOpenArchive);
  }
  // Reading errors right at the start (a directory, an unreadable file) end here as well.
  return archive_errno(reader) == EILSEQ ? std::string(kDamaged) : std::string(kCannotOpenArchive);
}

std::string WriteReason(int error, const std::string& dosName) {
  if (error == ENOSPC || error == EDQUOT) return std::string(kDiskFull);
  return std::string(kCannotWrite) + dosName;
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    if (!cp437::TakeUtf8(text)) return false;
  }
  return true;
}

// The entry's base name in CP437, or nothing when it cannot be a DOS file name.
std::optional<std::string> DosBaseName(const char* pathname) {
  if (pathname == nullptr) return std::nullopt;
  std::string_view name = pathname;
  const auto lastSeparator = name.find_last_of("/\\");
  if (lastSeparator != std::string_view::npos) name.remove_prefix(lastSeparator + 1);
  std::string dosName;
  if (IsUtf8(name)) {
    auto converted = cp437::FromUtf8(name);
    if (!converted) return std::nullopt;
    dosName = std::move(*converted);
  } else {
    // Old archivers wrote names in the PC character set without saying so.
    dosName = std::string(name);
  }
  if (!IsValidDosName(dosName)) return std::nullopt;
  return dosName;
}

// The names in a directory, read once per archive: the work directory is the program's own, so
// nothing but this unpacking changes it meanwhile.
std::vector<std::string> DirectoryNames(int dirFd) {
  std::vector<std::string> names;
  FileDescriptor scan(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!scan.Valid()) return names;
  const DirectoryStream dir(fdopendir(scan.Get()));
  if (!dir) return names;
  scan.Release();  // the stream closes it now
  while (const dirent* item = readdir(dir.get())) names.emplace_back(item->d_name);
  return names;
}

// A new, empty file in the destination under a hidden name no DOS lookup can see.
std::optional<TempFile> CreateTempFile(int dirFd, std::mt19937_64& random, int& fd) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".pkunzip-%016llx.tmp",
                  static_cast<unsigned long long>(random()));
    fd = openat(dirFd, name, O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) return std::optional<TempFile>(std::in_place, dirFd, name);
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

class Unpacker {
 public:
  Unpacker(archive* reader, int dirFd)
      : reader_(reader), dirFd_(dirFd), names_(DirectoryNames(dirFd)), buffer_(kReadBlockSize) {
    std::random_device seed;
    random_.seed((std::uint64_t{seed()} << 32) ^ seed());
  }

  // Writes the current entry's data to `hostName`.
  Result<> Entry(archive_entry* entry, const std::string& dosName, const std::string& hostName) {
    int fd = -1;
    std::optional<TempFile> temp = CreateTempFile(dirFd_, random_, fd);
    if (!temp) return Failure{WriteReason(errno, dosName)};
    FileDescriptor out(fd);
    std::int64_t entryBytes = 0;
    for (;;) {
      const la_ssize_t got = archive_read_data(reader_, buffer_.data(), buffer_.size());
      if (got == 0) break;
      // A bad CRC comes back as ARCHIVE_WARN: every negative result means the data is not right.
      if (got < 0) return Failure{ArchiveReason(reader_)};
      entryBytes += got;
      archiveBytes_ += got;
      if (entryBytes > kMaxEntryBytes) return Failure{kEntryTooLarge.Text()};
      if (archiveBytes_ > kMaxArchiveBytes) return Failure{kArchiveTooLarge.Text()};
      if (!WriteAll(out.Get(), buffer_.data(), static_cast<std::size_t>(got))) {
        return Failure{WriteReason(errno, dosName)};
      }
    }
    if (archive_entry_mtime_is_set(entry)) {
      // pkunzip gives each file the date and time it has in the archive; failing to is harmless.
      const timespec times[2] = {{0, UTIME_OMIT},
                                 {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
      futimens(out.Get(), times);
    }
    if (!out.Close()) return Failure{WriteReason(errno, dosName)};
    RemoveCaseVariants(hostName);
    if (renameat(dirFd_, temp->Name().c_str(), dirFd_, hostName.c_str()) != 0) {
      return Failure{WriteReason(errno, dosName)};
    }
    temp->Commit();
    if (std::find(names_.begin(), names_.end(), hostName) == names_.end()) {
      names_.push_back(hostName);
    }
    return Success();
  }

 private:
  // Removes files and links whose names differ from `hostName` only in letter case, so that the
  // unpacked file is the only one the case-blind DOS lookup can find. unlinkat never follows a
  // link; directories are left alone.
  void RemoveCaseVariants(const std::string& hostName) {
    std::erase_if(names_, [&](const std::string& name) {
      if (name == hostName || !SameDosName(name, hostName)) return false;
      struct stat info {};
      if (fstatat(dirFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return true;
      if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
      return unlinkat(dirFd_, name.c_str(), 0) == 0;
    });
  }

  archive* reader_;
  int dirFd_;
  std::vector<std::string> names_;
  std::vector<char> buffer_;
  std::mt19937_64 random_;
  std::int64_t archiveBytes_ = 0;
};

UnpackResult Stopped(UnpackResult result, std::string_view reason) {
  result.outcome = Failure{std::string(reason)};
  return result;
}

}  // namespace

UnpackResult UnpackArchive(const std::string& hostArchivePath,
                           const std::string& hostDestinationDir) {
  UnpackResult result;
  const FileDescriptor dir(
      open(hostDestinationDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.Valid()) return Stopped(std::move(result), kNoWorkDirectory);

  // Declared before the reader so that the reader is freed while the locale is still in use.
  const Utf8Locale utf8Names;
  const std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return Stopped(std::move(result), kCannotOpenArchive);
  archive_read_support_format_zip(reader.get());
  archive_read_support_filter_all(reader.get());
  if (archive_read_open_filename(reader.get(), hostArchivePath.c_str(), kReadBlockSize) !=
      ARCHIVE_OK) {
    return Stopped(std::move(result), OpenReason(reader.get()));
  }

  Unpacker unpacker(reader.get(), dir.Get());
  int entries = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return Stopped(std::move(result), ArchiveReason(reader.get()));
    if (++entries > kMaxArchiveEntries) return Stopped(std::move(result), kTooManyEntries.Text());
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const std::optional<std::string> dosName = DosBaseName(archive_entry_pathname(entry));
    if (!dosName) continue;
    if (archive_entry_is_encrypted(entry)) return Stopped(std::move(result), kEncrypted);
    const std::string hostName = cp437::ToUtf8(*dosName);
    const Result<> written = unpacker.Entry(entry, *dosName, hostName);
    if (!written.Ok()) return Stopped(std::move(result), written.Reason());
    result.files.push_back(hostName);
  }
  if (entries == 0) return Stopped(std::move(result), kEmpty);
  if (result.files.empty()) return Stopped(std::move(result), kNoFile);
  return result;
}

}  // namespace newskit::dos
