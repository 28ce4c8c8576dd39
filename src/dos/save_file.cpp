#include "dos/save_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

Result<> AppendToSaveFile(std::string_view dosPath, const std::vector<std::string>& lines) {
  Result<FileDescriptor> file = OpenFileForWriting(dosPath, false, true);
  if (!file.Ok()) return Failure{file.Reason()};
  const int fd = file->Get();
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

}  // namespace newskit::dos
