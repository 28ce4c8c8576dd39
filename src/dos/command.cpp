#include "dos/command.h"

#include <optional>
#include <string>
#include <vector>

#include "dos/host_path.h"
#include "dos/pkunzip.h"
#include "dos/posix.h"

namespace newskit::dos {

namespace {

// The command interpreter parts words at blanks and tabs alike.
bool IsWordSeparator(char c) { return c == ' ' || c == '\t'; }

// The words of a command line. No character but a blank means anything here: there is no shell
// behind this, so "$", "&", ";" and quotes are plain parts of a name.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsWordSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsWordSeparator(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

CommandResult RunCommand(std::string_view commandLine) {
  const std::vector<std::string_view> words = SplitWords(commandLine);
  if (words.empty() || !SameDosName(words[0], "pkunzip")) {
    return CommandResult{Failure{"unknown command"}};
  }
  if (words.size() != 2) return CommandResult{Failure{"pkunzip needs one archive name"}};
  const std::optional<std::string> archivePath = ResolveExisting(words[1]);
  if (!archivePath) return CommandResult{Failure{"the archive cannot be found"}};
  // The program's unzip, like pkunzip without a target, unpacks into the current directory.
  const UnpackResult unpacked = UnpackArchive(*archivePath, ".");
  return CommandResult{unpacked.outcome, static_cast<int>(unpacked.files.size())};
}

}  // namespace newskit::dos
