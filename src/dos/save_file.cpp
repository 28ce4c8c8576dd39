#include "dos/save_file.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "dos/host_file.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

Failure Because(int error) { return Failure{ErrorText(error)}; }

}  // namespace

std::string RecordText(const std::vector<std::string>& lines) {
  std::string record;
  std::size_t size = 4;
  for (const std::string& line : lines) size += line.size() + 2;
  record.reserve(size);
  for (const std::string& line : lines) {
    record += line;
    record += "\r\n";
  }
  record += "\r\n\r\n";
  return record;
}

namespace {

constexpr auto kLockRetry = std::chrono::milliseconds(20);

// Takes the file's lock, waiting while another holds it, up to `patience`. A file system that
// keeps no locks lets the save go on unguarded rather than not at all.
Result<> Lock(int fd, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Success();
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Success();
    if (std::chrono::steady_clock::now() >= deadline) {
      return Failure{"the file is locked by another program"};
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

Result<> AppendRecord(Result<FileDescriptor> file, const std::vector<std::string>& lines,
                      std::chrono::milliseconds lockPatience) {
  if (!file.Ok()) return Failure{file.Reason()};
  const int fd = file->Get();
  // Held until the file is closed, which drops it.
  if (Result<> locked = Lock(fd, lockPatience); !locked.Ok()) return locked;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Because(errno);
  const off_t formerLength = st.st_size;

  // The whole record in one write where the system allows, so that a failure leaves at most one
  // partial record to cut away. fsync makes a write-back error (a full disk on a network file
  // system) show while the file is still open and can be cut back.
  int error = WriteAll(fd, RecordText(lines));
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error != 0) {
    // Shrinking is allowed even past a file size limit; if it fails too, the write's reason is the
    // one the user needs.
    while (::ftruncate(fd, formerLength) != 0 && errno == EINTR) {
    }
    return Because(error);
  }
  if (!file->Close()) return Because(errno);
  return Success();
}

}  // namespace

Result<> AppendToSaveFile(std::string_view dosPath, const std::vector<std::string>& lines,
                          std::chrono::milliseconds lockPatience) {
  return AppendRecord(OpenFileForWriting(dosPath, false, true), lines, lockPatience);
}

Result<> AppendToSaveFile(const StartDirectory& directory, std::string_view dosName,
                          const std::vector<std::string>& lines,
                          std::chrono::milliseconds lockPatience) {
  return AppendRecord(OpenFileForAppendingIn(directory.Descriptor(), dosName), lines, lockPatience);
}

}  // namespace newskit::dos
