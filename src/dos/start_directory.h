#pragma once
// The directory the program started in, held open for the whole run. It is the way back from
// the work directory that no link, rename or ".." can lead astray, and it carries the advisory
// lock that keeps a second reader out of the same directory (the kernel drops it when the program
// ends, however it ends). Also the check that a subdirectory is a real one, not a link to one.

#include <string_view>

#include "base/result.h"

namespace newskit::dos {

class StartDirectory {
 public:
  // Holds nothing: Return fails.
  StartDirectory() = default;
  ~StartDirectory();
  StartDirectory(StartDirectory&& other) noexcept;
  StartDirectory& operator=(StartDirectory&& other) noexcept;
  StartDirectory(const StartDirectory&) = delete;
  StartDirectory& operator=(const StartDirectory&) = delete;

  // Opens the current directory and takes its lock. Fails when another run holds the lock, or
  // when the directory cannot be opened; the reason is fit for standard error.
  static Result<StartDirectory> Claim();

  bool Held() const { return fd_ >= 0; }

  // Makes the start directory the current one again, by itself rather than by any path.
  bool Return() const;

 private:
  explicit StartDirectory(int fd) : fd_(fd) {}
  int fd_ = -1;  // the open directory; closing it drops the lock
};

// Whether `name` (a DOS name, any letter case) is a directory of the current directory itself:
// not a link to one, not a file or anything else.
bool IsRealSubdirectory(std::string_view name);

// Changes into the real subdirectory `name`; a link, a file or a missing name is refused and
// the current directory stays.
bool EnterRealSubdirectory(std::string_view name);

}  // namespace newskit::dos
