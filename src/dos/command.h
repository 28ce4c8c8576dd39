#pragma once
// The command interpreter. It runs no shell: it knows one program, `pkunzip`, and runs it
// in-process on the current directory.

#include <string_view>

#include "base/result.h"

namespace newskit::dos {

struct CommandResult {
  // Success, or why the command failed in words fit for a notice.
  Result<> outcome;
  // Files the command produced (for pkunzip: the entries unpacked, before a failure too).
  int filesWritten = 0;
};

// Runs a DOS command line such as "pkunzip ..\USAT1221.ZIP" (the name may carry trailing blanks).
CommandResult RunCommand(std::string_view commandLine);

}  // namespace newskit::dos
