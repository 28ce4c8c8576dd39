#include "dos/text_file.h"

#include <cerrno>

#include "dos/host_file.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

constexpr int kCtrlZ = 0x1A;

// A stdio stream over the descriptor, which it then owns; null (errno set) when none can be made.
std::FILE* StreamOver(FileDescriptor& fd, const char* mode) {
  std::FILE* file = ::fdopen(fd.Get(), mode);
  if (file != nullptr) fd.Release();
  return file;
}

}  // namespace

std::optional<TextFileReader> TextFileReader::Open(std::string_view dosName) {
  Result<FileDescriptor> fd = OpenFileForReading(dosName);
  if (!fd.Ok()) return std::nullopt;
  std::FILE* file = StreamOver(fd.Value(), "rb");
  if (file == nullptr) return std::nullopt;
  return TextFileReader(file);
}

std::optional<TextFileReader> TextFileReader::Adopt(std::FILE* stream) {
  if (stream == nullptr) return std::nullopt;
  return TextFileReader(stream);
}

int TextFileReader::Peek() {
  if (failed_) return EOF;
  const int c = getc_unlocked(file_.get());
  if (c == EOF) {
    if (std::ferror(file_.get())) failed_ = true;
    return EOF;
  }
  std::ungetc(c, file_.get());
  return c;
}

bool TextFileReader::AtEnd() {
  const int c = Peek();
  return c == EOF || c == kCtrlZ;
}

bool TextFileReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  std::FILE* file = file_.get();
  while (true) {
    const int c = getc_unlocked(file);
    if (c == EOF) {
      if (std::ferror(file)) {
        failed_ = true;
        line.clear();
        return false;
      }
      return true;  // the last line had no line end
    }
    if (c == kCtrlZ) {
      // Left in place: it ends the file for every later read too.
      std::ungetc(c, file);
      return true;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      if (Peek() == '\n') getc_unlocked(file);
      return true;
    }
    // Past the limit the rest of the line is read and dropped.
    if (line.size() < kMaxLineLength) line += static_cast<char>(c);
  }
}

Result<TextFileWriter> TextFileWriter::Open(std::string_view dosName, WriteMode mode) {
  const bool create = mode == WriteMode::kCreate;
  Result<FileDescriptor> fd = OpenFileForWriting(dosName, create, !create);
  if (!fd.Ok()) return Failure{fd.Reason()};
  std::FILE* file = StreamOver(fd.Value(), create ? "wb" : "ab");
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
