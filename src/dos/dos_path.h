#pragma once
// Joining DOS path texts.

#include <string>
#include <string_view>

namespace newskit::dos {

// directory + "\" + name, without doubling the backslash of a root such as "C:\".
inline std::string JoinDosPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

}  // namespace newskit::dos
