#pragma once
// Key sequences that read as what a user types, and numbered lines to fill lists and texts.
//
//   ScriptedConsole console(Keys().Down(3).Enter());
//   ScriptedConsole console(Keys().Type("12").Enter().Left().Enter());

#include <string>
#include <string_view>
#include <vector>

#include "ui/console/keys.h"

namespace newskit::test {

class Keys {
 public:
  Keys& Press(const std::string& key, int times = 1);
  Keys& Then(const std::vector<std::string>& keys);
  // Each character of the text as one key.
  Keys& Type(std::string_view text);

  Keys& Up(int times = 1) { return Press(ui::keys::kUp, times); }
  Keys& Down(int times = 1) { return Press(ui::keys::kDown, times); }
  Keys& Left(int times = 1) { return Press(ui::keys::kLeft, times); }
  Keys& Right(int times = 1) { return Press(ui::keys::kRight, times); }
  Keys& Home() { return Press(ui::keys::kHome); }
  Keys& End() { return Press(ui::keys::kEnd); }
  Keys& PgUp(int times = 1) { return Press(ui::keys::kPgUp, times); }
  Keys& PgDn(int times = 1) { return Press(ui::keys::kPgDn, times); }
  Keys& Enter() { return Press(ui::keys::kEnter); }
  Keys& Esc(int times = 1) { return Press(ui::keys::kEsc, times); }
  Keys& Space() { return Press(ui::keys::kSpace); }

  const std::vector<std::string>& List() const { return keys_; }
  operator std::vector<std::string>() const { return keys_; }  // NOLINT: a sequence is its list

 private:
  std::vector<std::string> keys_;
};

// The key n times.
std::vector<std::string> Times(int n, const std::string& key);
// The keys of a, then those of b.
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b);

// prefix + the number with `digits` places (zeros in front) + suffix, for 1 to count:
// Numbered(3, "Entry ") is "Entry 01", "Entry 02", "Entry 03".
std::vector<std::string> Numbered(int count, std::string_view prefix, int digits = 2,
                                  std::string_view suffix = "");

}  // namespace newskit::test
