#include "support/screen_text.h"

#include <cstdio>

#include "base/cp437.h"

namespace newskit::test {

std::string RowText(const ui::ScreenBuffer& screen, int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col) text += static_cast<char>(screen.At(row, col).character);
  return text;
}

std::string RowUtf8(const ui::ScreenBuffer& screen, int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col) {
    cp437::AppendUtf8(text, cp437::ToUnicode(screen.At(row, col).character));
  }
  return text;
}

std::uint8_t CharAt(const ui::ScreenBuffer& screen, int row, int col) {
  return screen.At(row, col).character;
}

std::uint8_t AttrAt(const ui::ScreenBuffer& screen, int row, int col) {
  return screen.At(row, col).attribute;
}

std::string ScreenDump(const ui::ScreenBuffer& screen) {
  std::string dump;
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d|", row);
    dump += number;
    dump += RowUtf8(screen, row);
    dump += "|\n";
  }
  return dump;
}

}  // namespace newskit::test
