#pragma once
// Text files by DOS name, read as BASIC's LINE INPUT reads them (a line ends at CR LF, LF or CR; a
// Ctrl+Z byte ends the file; a line keeps at most its first 32,767 bytes) and written with CR LF.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_scan.h"
#include "base/result.h"

namespace newskit::dos {

inline constexpr std::size_t kMaxLineLength = 32767;
// Ends a text file, as it ended one under DOS.
inline constexpr char kCtrlZ = 0x1A;

// What tells one state of a file from another: the file itself (its device and inode), its size,
// and the times it was last written and last changed. A file written again, or another renamed
// over its name, has another stamp; so has one whose modification time was set back, since the
// change time cannot be.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file the DOS name opens for reading, as TextFileReader::Open opens it; nothing
// where that finds no file it would read.
std::optional<FileStamp> StampOf(std::string_view dosName);

class TextFileReader {
 public:
  // Nothing when the file does not exist or cannot be opened for reading (a directory included).
  // No reason: a file that cannot be read is told with one fixed notice whatever the cause.
  static std::optional<TextFileReader> Open(std::string_view dosName);
  // Reads from a stream that is open already (a source other than a named file); the reader
  // closes it. Nothing for a null stream.
  static std::optional<TextFileReader> Adopt(std::FILE* stream);

  // Reads the next line without its line end; false when the file has no more data.
  bool ReadLine(std::string& line);
  // True when no data is left (the end of the file or a Ctrl+Z byte is next).
  bool AtEnd();
  // True after a read error; the lines read until then stay valid.
  bool Failed() const { return failed_; }
  // The stamp of the file as it was opened; nothing for a stream adopted or one fstat refuses.
  const std::optional<FileStamp>& Stamp() const { return stamp_; }

 private:
  explicit TextFileReader(std::FILE* file);
  // The next byte, without taking it; EOF at the end of the data and after a read error.
  int Peek();
  // Reads the next block when every byte read so far has been taken; false when none came.
  bool Fill();

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  // The bytes read and not yet taken are buffer_[start_, end_): lines are cut from whole blocks
  // rather than byte by byte.
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  // Where the text of the block read ends: at its first Ctrl+Z, or end_. Line ends are looked
  // for only before it.
  std::size_t textEnd_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  std::optional<FileStamp> stamp_;
};

// The lines of a text held in memory, cut as TextFileReader cuts a file's, for a file read whole
// from elsewhere (an archive's file).
class TextLines {
 public:
  // The bytes must stay where they are while the lines are cut.
  explicit TextLines(std::string_view bytes);
  // The next line without its line end, within the bytes; false when no line is left. Here, to
  // be built into the loop that cuts a file, once a line.
  bool Next(std::string_view& line) {
    if (next_ >= end_) return false;
    // Both line ends and the Ctrl+Z looked for in one pass over the text.
    const std::size_t stop = lineEnds_.NextFrom(next_);
    if (stop < end_ && bytes_[stop] == kCtrlZ) {
      end_ = stop;  // the text ends there, a line before it with it
      if (next_ == stop) return false;
    }
    line = bytes_.substr(next_, std::min(stop - next_, kMaxLineLength));
    // Past the line end; past the end when the text ends with no line end.
    next_ = stop + 1;
    if (next_ < end_ && bytes_[stop] == '\r' && bytes_[next_] == '\n') ++next_;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t end_;         // the first Ctrl+Z, once met; the size until then
  std::size_t next_ = 0;    // where the next line starts
  AnyOfScanner lineEnds_;   // and the Ctrl+Z, found in the same pass
};

enum class WriteMode {
  kCreate,   // an existing file is emptied, a missing one created
  kAppend,   // an existing file is added to, a missing one created
  // A file of the current directory (one name, no path) made anew: whatever stood at the name, a
  // link included, is removed unfollowed and the file created fresh. For the work directory,
  // whose files nobody else's links may redirect.
  kReplace,
};

// Every failure carries its reason in words fit for a notice ("Permission denied"). Once a write
// has failed, the later ones and Close fail with that first reason, so a caller may write every
// line and look only at what Close says.
class TextFileWriter {
 public:
  static Result<TextFileWriter> Open(std::string_view dosName, WriteMode mode);

  // Writes the line and CR LF.
  Result<> WriteLine(std::string_view line);
  // Flushes and closes; fails when anything written was lost.
  Result<> Close();

 private:
  explicit TextFileWriter(std::FILE* file) : file_(file, &std::fclose) {}
  Result<> Outcome() const;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  std::string error_;  // the first failure's reason; "" while there is none
};

}  // namespace newskit::dos
