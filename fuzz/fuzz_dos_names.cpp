// Any text as a DOS name, pattern or path: the checks never fail on it, a valid name matches
// itself and "*.*", and path splitting yields no empty component. As a host name: whatever CP437
// conversion accepts converts back to the same bytes, and any CP437 text survives the way there
// and back.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "dos/dir_search.h"
#include "dos/host_path.h"
#include "dos/path_parts.h"

using namespace newskit::dos;
namespace cp437 = newskit::cp437;

namespace {

// The host text as ToUtf8 spells it again: the glyphs of the control codes (01h-1Fh, 7Fh), which
// FromUtf8 reads as those codes, come back as the codes themselves. Matches fall on character
// boundaries, since the text is well-formed UTF-8.
std::string WithControlGlyphsAsCodes(std::string text) {
  static const auto forms = [] {
    std::vector<std::pair<std::string, char>> glyphs;
    for (int code = 1; code <= 0x7F; ++code) {
      if (code >= 0x20 && code < 0x7F) continue;
      std::string form;
      cp437::AppendUtf8(form, cp437::kGlyphs[static_cast<std::size_t>(code)]);
      glyphs.emplace_back(std::move(form), static_cast<char>(code));
    }
    return glyphs;
  }();
  for (const auto& [form, code] : forms) {
    for (std::size_t at = 0; (at = text.find(form, at)) != std::string::npos; ++at) {
      text.replace(at, form.size(), 1, code);
    }
  }
  return text;
}

}  // namespace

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

  if (const auto dosText = cp437::FromUtf8(text)) {
    if (cp437::ToUtf8(*dosText) != WithControlGlyphsAsCodes(text)) std::abort();
  }
  if (cp437::FromUtf8(cp437::ToUtf8(text)) != text) std::abort();
  return 0;
}
