#pragma once
// Text in capitals as BASIC's UCASE$ makes it: the letters a to z only, so that the accented
// letters of code page 437 and every other byte stay as they are.

#include <string>
#include <string_view>

namespace newskit {

inline std::string Capitals(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace newskit
