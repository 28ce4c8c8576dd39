#pragma once
// The small pieces over POSIX calls that several DOS services share: owners of a descriptor and of
// a directory stream, the directory test, writing all of a buffer, an errno value in words, and
// letter case folded the DOS way. Internal to dos/.

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace newskit::dos {

// Owns a file descriptor (-1 for none) and closes it when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Hands the descriptor to a new owner (a stdio stream, a directory stream).
  int Release();
  // Closes now; false when the close failed, which on some file systems is the first sign that
  // written data was lost (errno tells why).
  bool Close();

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const;
};
using DirectoryStream = std::unique_ptr<DIR, DirCloser>;

bool IsDirectory(const std::string& hostPath);

// The most bytes handed to write(2) at once. Given many MiB in one write, the kernel keeps a
// file's cached pages in blocks of up to 2 MiB, and a free block that large is slow to come by
// where free memory is fragmented or handed back to a virtual machine's host: unpacking 60 MB in
// writes of 5 MB took 130 ms in the kernel the first time, in writes of 256 KiB 17 ms, and later
// writes of either size took the same.
constexpr std::size_t kMostBytesAWrite = 256 * 1024;

// write(2)'s signature, so that a test can watch the pieces WriteAll hands over.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);

// Writes all of the bytes to the descriptor, at most kMostBytesAWrite at a time; 0 when done,
// else the errno of the first failure.
int WriteAll(int fd, std::string_view bytes, WriteCall write = ::write);

// An errno value in words fit for a notice ("Permission denied").
std::string ErrorText(int error);

// Upper case the DOS way: the letters a to z only, so that CP437 and UTF-8 bytes stay as they are.
char DosUpper(char c);
std::string DosUpper(std::string_view text);
// Whether two names are equal without regard to case, the way DOS compares them.
bool SameDosName(std::string_view a, std::string_view b);

}  // namespace newskit::dos
