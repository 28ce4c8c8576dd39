// Any text as a DOS name, pattern or path: the checks never fail on it, a valid name matches
// itself and "*.*", and path splitting yields no empty component.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dos/dir_search.h"
#include "dos/host_path.h"
#include "dos/path_parts.h"

using namespace newskit::dos;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (IsValidDosName(text)) {
    if (!PatternFields(text) || !MatchesDosPattern(text, text) || !MatchesDosPattern("*.*", text)) {
      std::abort();
    }
  }
  const auto half = text.size() / 2;
  MatchesDosPattern(text.substr(0, half), text.substr(half));
  if (const auto parts = SplitDosPath(text)) {
    for (const auto& component : parts->components) {
      if (component.empty()) std::abort();
    }
  }
  return 0;
}
