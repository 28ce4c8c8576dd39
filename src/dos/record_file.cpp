#include "dos/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "dos/host_file.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

// The byte offset of record n, when it is representable.
std::optional<off_t> RecordOffset(std::size_t recordSize, long n) {
  if (recordSize == 0 || n < 1) return std::nullopt;
  const auto index = static_cast<unsigned long long>(n - 1);
  if (index > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) / recordSize) {
    return std::nullopt;
  }
  return static_cast<off_t>(index * recordSize);
}

}  // namespace

std::optional<long> RecordCount(std::string_view dosName, std::size_t recordSize) {
  if (recordSize == 0) return std::nullopt;
  const Result<FileDescriptor> file = OpenFileForReading(dosName);
  if (!file.Ok()) return std::nullopt;
  struct stat st {};
  if (::fstat(file->Get(), &st) != 0) return std::nullopt;
  return static_cast<long>(static_cast<unsigned long long>(st.st_size) / recordSize);
}

std::optional<std::string> ReadRecord(std::string_view dosName, std::size_t recordSize, long n) {
  const auto offset = RecordOffset(recordSize, n);
  if (!offset) return std::nullopt;
  const Result<FileDescriptor> file = OpenFileForReading(dosName);
  if (!file.Ok()) return std::nullopt;
  std::string record(recordSize, '\0');
  std::size_t done = 0;
  while (done < recordSize) {
    const ssize_t got = ::pread(file->Get(), record.data() + done, recordSize - done,
                                *offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // an error, or the record is not whole
    done += static_cast<std::size_t>(got);
  }
  return record;
}

Result<> WriteRecord(std::string_view dosName, std::size_t recordSize, long n,
                     std::string_view record) {
  if (record.size() != recordSize) return Failure{"The record has the wrong length"};
  const auto offset = RecordOffset(recordSize, n);
  if (!offset) return Failure{"No such record"};
  Result<FileDescriptor> file = OpenFileForWriting(dosName, false, false);
  if (!file.Ok()) return Failure{file.Reason()};
  std::size_t done = 0;
  while (done < recordSize) {
    const ssize_t put = ::pwrite(file->Get(), record.data() + done, recordSize - done,
                                 *offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Failure{ErrorText(put < 0 ? errno : EIO)};
    done += static_cast<std::size_t>(put);
  }
  // Some file systems report a lost write only when the file is closed.
  if (!file->Close()) return Failure{ErrorText(errno)};
  return Success();
}

}  // namespace newskit::dos
