#include "dos/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/byte_scan.h"
#include "dos/host_file.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

// How much of a file is read at a time.
constexpr std::size_t kReadBlock = 64 * 1024;

// The bytes up to the first `end`, or all of them: one search over the whole, so that the line
// ends are looked for only where the text goes on.
std::string_view TextBefore(char end, std::string_view bytes) {
  const void* found = bytes.empty() ? nullptr : std::memchr(bytes.data(), end, bytes.size());
  if (found == nullptr) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()));
}

// A stdio stream over the descriptor, which it then owns; null (errno set) when none can be made.
std::FILE* StreamOver(FileDescriptor& fd, const char* mode) {
  std::FILE* file = ::fdopen(fd.Get(), mode);
  if (file != nullptr) fd.Release();
  return file;
}

std::optional<FileStamp> StampOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  constexpr std::int64_t kNsPerSecond = 1000000000;
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::int64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec,
                   static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNsPerSecond + st.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> StampOf(std::string_view dosName) {
  const Result<FileDescriptor> fd = OpenFileForReading(dosName);
  if (!fd.Ok()) return std::nullopt;
  return StampOfDescriptor(fd.Value().Get());
}

TextFileReader::TextFileReader(std::FILE* file)
    : file_(file, &std::fclose), buffer_(new char[kReadBlock]) {}

std::optional<TextFileReader> TextFileReader::Open(std::string_view dosName) {
  Result<FileDescriptor> fd = OpenFileForReading(dosName);
  if (!fd.Ok()) return std::nullopt;
  // Taken before a byte is read: a change made while the file is read gives a later stamp.
  std::optional<FileStamp> stamp = StampOfDescriptor(fd.Value().Get());
  std::FILE* file = StreamOver(fd.Value(), "rb");
  if (file == nullptr) return std::nullopt;
  // The reader keeps a block of its own; a second buffer in the stream would only copy it.
  (void)std::setvbuf(file, nullptr, _IONBF, 0);
  TextFileReader reader(file);
  reader.stamp_ = std::move(stamp);
  return reader;
}

std::optional<TextFileReader> TextFileReader::Adopt(std::FILE* stream) {
  if (stream == nullptr) return std::nullopt;
  return TextFileReader(stream);
}

bool TextFileReader::Fill() {
  if (start_ < end_) return true;
  if (ended_ || failed_) return false;
  start_ = 0;
  end_ = std::fread(buffer_.get(), 1, kReadBlock, file_.get());
  textEnd_ = TextBefore(kCtrlZ, std::string_view(buffer_.get(), end_)).size();
  if (end_ > 0) return true;
  if (std::ferror(file_.get())) {
    failed_ = true;
  } else {
    ended_ = true;
  }
  return false;
}

int TextFileReader::Peek() {
  if (!Fill()) return EOF;
  return static_cast<unsigned char>(buffer_[start_]);
}

bool TextFileReader::AtEnd() {
  const int c = Peek();
  return c == EOF || c == static_cast<unsigned char>(kCtrlZ);
}

bool TextFileReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    if (!Fill()) {
      if (failed_) {
        line.clear();
        return false;
      }
      return true;  // the last line had no line end
    }
    // The text up to the byte that ends it, taken in one piece; past the limit the rest of the
    // line is read and dropped.
    const char* block = buffer_.get();
    const std::size_t stop = FirstOfEither(std::string_view(block, textEnd_), start_, '\r', '\n');
    line.append(block + start_, std::min(stop - start_, kMaxLineLength - line.size()));
    start_ = stop;
    if (start_ == end_) continue;
    const char c = block[start_];
    // A Ctrl+Z is left in place: it ends the file for every later read too.
    if (c == kCtrlZ) return true;
    ++start_;
    if (c == '\r' && Peek() == '\n') ++start_;
    return true;
  }
}

// The first Ctrl+Z ends the text, as it ends a file: no line is cut after it.
TextLines::TextLines(std::string_view bytes)
    : bytes_(bytes), end_(bytes.size()), lineEnds_(bytes, '\r', '\n', kCtrlZ) {}

Result<TextFileWriter> TextFileWriter::Open(std::string_view dosName, WriteMode mode) {
  const bool append = mode == WriteMode::kAppend;
  Result<FileDescriptor> fd = mode == WriteMode::kReplace
                                  ? CreateFreshFileIn(AT_FDCWD, dosName)
                                  : OpenFileForWriting(dosName, !append, append);
  if (!fd.Ok()) return Failure{fd.Reason()};
  std::FILE* file = StreamOver(fd.Value(), append ? "ab" : "wb");
  if (file == nullptr) return Failure{ErrorText(errno)};
  return TextFileWriter(file);
}

Result<> TextFileWriter::Outcome() const {
  if (error_.empty()) return Success();
  return Failure{error_};
}

Result<> TextFileWriter::WriteLine(std::string_view line) {
  if (!error_.empty()) return Outcome();
  if (!file_) {
    error_ = "The file is closed";
  } else if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
             std::fwrite("\r\n", 1, 2, file_.get()) != 2) {
    error_ = ErrorText(errno);
  }
  return Outcome();
}

Result<> TextFileWriter::Close() {
  if (!file_) return Outcome();
  std::FILE* file = file_.release();
  const bool flushed = std::fflush(file) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  if (error_.empty() && (!flushed || !closed)) {
    error_ = ErrorText(!flushed ? flushError : closeError);
  }
  return Outcome();
}

}  // namespace newskit::dos
