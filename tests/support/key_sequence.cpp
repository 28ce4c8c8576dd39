/*
 * Builds flat lists of key names, by chained calls on one object or by free functions returning
 * new lists, and makes numbered lines.
 */
#include "support/key_sequence.h"

namespace newskit::test {

Keys& Keys::Press(const std::string& key, int times) {
  for (int i = 0; i < times; ++i) keys_.push_back(key);
  return *this;
}

Keys& Keys::Then(const std::vector<std::string>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return *this;
}

Keys& Keys::Type(std::string_view text) {
  // One key per byte, so a multi-byte UTF-8 character would become several keys.
  for (char c : text) keys_.push_back(std::string(1, c));
  return *this;
}

std::vector<std::string> Times(int n, const std::string& key) {
  // A negative count is clamped first, since the cast would turn it into a huge size.
  return std::vector<std::string>(static_cast<std::size_t>(n > 0 ? n : 0), key);
}

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> Numbered(int count, std::string_view prefix, int digits,
                                  std::string_view suffix) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    // `digits` is a minimum width: with 2, 7 becomes "07" while 100 stays "100".
    if (static_cast<int>(number.size()) < digits) {
      number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    }
    lines.push_back(std::string(prefix) + number + std::string(suffix));
  }
  return lines;
}

}  // namespace newskit::test
