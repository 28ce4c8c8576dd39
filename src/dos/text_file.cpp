#include "dos/text_file.h"

#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <memory>

#include "dos/host_file.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

constexpr int kCtrlZ = 0x1A;

// What a named file is read by at a time: a stream made plainly over a descriptor reads only
// st_blksize (often 4 KiB) with each system call.
constexpr std::size_t kReadBlock = 64 * 1024;

bool EndsText(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// The length of the text at the start of `bytes`: up to its first CR, LF or Ctrl+Z, or all of it.
std::size_t TextRun(std::string_view bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a bit for each byte that is one of the three.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (; bytes.size() - i >= 16; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                     _mm_cmpeq_epi8(chunk, ctrlZ));
    if (const int mask = _mm_movemask_epi8(ends); mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
  }
#endif
  while (i < bytes.size() && !EndsText(bytes[i])) ++i;
  return i;
}

// The bytes the stream has read from its file and not yet handed out, where they lie in its
// buffer, seen through the two fields that glibc's own getc_unlocked reads; and taking some of
// them, as that many getc_unlocked calls would. Elsewhere none are seen, and every byte is taken
// by getc_unlocked.
std::string_view Buffered(std::FILE* file) {
#if defined(__GLIBC__)
  return {file->_IO_read_ptr, static_cast<std::size_t>(file->_IO_read_end - file->_IO_read_ptr)};
#else
  (void)file;
  return "";
#endif
}

void Take(std::FILE* file, std::size_t count) {
#if defined(__GLIBC__)
  file->_IO_read_ptr += count;
#else
  (void)file;
  (void)count;
#endif
}

// The next byte of a stream whose buffer is empty, read and put back; EOF at the end of the file
// and after a read error, which sets `failed`. Kept out of line, so that the peek at a byte
// already buffered is small enough to inline.
[[gnu::noinline]] int PeekByReading(std::FILE* file, bool& failed) {
  const int c = getc_unlocked(file);
  if (c == EOF) {
    if (std::ferror(file)) failed = true;
    return EOF;
  }
  std::ungetc(c, file);
  return c;
}

// A named file's descriptor and the buffer its stream reads into. The stream owns both and frees
// them in its close function; fclose calls that last, when a stream that is only read has nothing
// left to do with its buffer.
struct BlockSource {
  FileDescriptor fd;
  char buffer[kReadBlock];
};

ssize_t ReadBlock(void* cookie, char* buffer, std::size_t size) {
  return ::read(static_cast<BlockSource*>(cookie)->fd.Get(), buffer, size);
}

int CloseBlockSource(void* cookie) {
  delete static_cast<BlockSource*>(cookie);
  return 0;
}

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
  std::unique_ptr<BlockSource> source(new BlockSource);  // the buffer left uninitialised
  source->fd = std::move(fd.Value());
  cookie_io_functions_t io{};
  io.read = ReadBlock;
  io.close = CloseBlockSource;
  std::FILE* file = ::fopencookie(source.get(), "rb", io);
  if (file == nullptr) return std::nullopt;
  BlockSource* owned = source.release();
  // Should it fail, the stream keeps a buffer of its own choosing.
  (void)std::setvbuf(file, owned->buffer, _IOFBF, sizeof owned->buffer);
  return TextFileReader(file);
}

std::optional<TextFileReader> TextFileReader::Adopt(std::FILE* stream) {
  if (stream == nullptr) return std::nullopt;
  return TextFileReader(stream);
}

int TextFileReader::Peek() {
  if (failed_) return EOF;
  const std::string_view buffered = Buffered(file_.get());
  if (!buffered.empty()) return static_cast<unsigned char>(buffered.front());
  return PeekByReading(file_.get(), failed_);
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
    // The text the stream holds already, up to the byte that ends it, taken in one piece; past
    // the limit the rest of the line is read and dropped.
    const std::string_view buffered = Buffered(file);
    if (const std::size_t run = TextRun(buffered); run > 0) {
      line.append(buffered.data(), std::min(run, kMaxLineLength - line.size()));
      Take(file, run);
    }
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
    // Text that began past the end of the buffer, read into it anew.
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
