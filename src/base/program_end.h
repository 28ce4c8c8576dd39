#pragma once
// The one exception of the program: it ends the run (the file-error notice, a terminating signal)
// and `main` turns it into the exit status.

#include <string>

namespace newskit {

struct ProgramEnd {
  int exitStatus = 0;
  // Repeated on standard error once the terminal is restored, so it stays visible; may be empty.
  std::string message;
  // A terminating signal: the work directory is emptied of packet files as at Exit.
  bool bySignal = false;
};

}  // namespace newskit
