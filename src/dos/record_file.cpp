#include "dos/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "dos/host_file.h"

namespace newskit::dos {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and tells whether the close reported an error.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// The byte offset of record n, when it is representable.
std::optional<off_t> RecordOffset(std::size_t recordSize, long n) {
  if (recordSize == 0 || n < 1) return std::nullopt;
  const auto index = static_cast<unsigned long long>(n - 1);
  if (index > static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) / recordSize) {
    return std::nullopt;
  }
  return static_cast<off_t>(index * recordSize);
}

std::string Describe(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<long> RecordCount(std::string_view dosName, std::size_t recordSize) {
  if (recordSize == 0) return std::nullopt;
  int error = 0;
  Descriptor file(OpenFileForReading(dosName, error));
  if (file.Get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return std::nullopt;
  return static_cast<long>(static_cast<unsigned long long>(st.st_size) / recordSize);
}

std::optional<std::string> ReadRecord(std::string_view dosName, std::size_t recordSize, long n) {
  const auto offset = RecordOffset(recordSize, n);
  if (!offset) return std::nullopt;
  int error = 0;
  Descriptor file(OpenFileForReading(dosName, error));
  if (file.Get() < 0) return std::nullopt;
  std::string record(recordSize, '\0');
  std::size_t done = 0;
  while (done < recordSize) {
    const ssize_t got = ::pread(file.Get(), record.data() + done, recordSize - done,
                                *offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // an error, or the record is not whole
    done += static_cast<std::size_t>(got);
  }
  return record;
}

std::string WriteRecord(std::string_view dosName, std::size_t recordSize, long n,
                        std::string_view record) {
  if (record.size() != recordSize) return "The record has the wrong length";
  const auto offset = RecordOffset(recordSize, n);
  if (!offset) return "No such record";
  int error = 0;
  Descriptor file(OpenFileForWriting(dosName, false, false, error));
  if (file.Get() < 0) return Describe(error);
  std::size_t done = 0;
  while (done < recordSize) {
    const ssize_t put = ::pwrite(file.Get(), record.data() + done, recordSize - done,
                                 *offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Describe(put < 0 ? errno : EIO);
    done += static_cast<std::size_t>(put);
  }
  // Some file systems report a lost write only when the file is closed.
  if (file.Close() != 0) return Describe(errno);
  return "";
}

}  // namespace newskit::dos
