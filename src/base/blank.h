#pragma once
// Blank text as the program's files and fields mean it: empty, or spaces (code 32) only. A tab is
// no space here: a packet line or a settings field holding one is not blank.

#include <string_view>

namespace newskit {

inline bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace newskit
