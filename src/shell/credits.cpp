#include <array>
#include <string_view>

#include "shell/newskit.h"
#include "ui/ground.h"
#include "ui/primitives.h"

namespace newskit::shell {
namespace {

using namespace ui;

struct Piece {
  std::string_view text;
  int color;
};

// The emblem: the letters N and K drawn in strokes, with an arrow carrying the news out.
constexpr std::array<std::array<Piece, 3>, 5> kEmblem = {{
    {{{"|\\   |", kBrightWhite}, {" |  /", kCyan}, {"  -->", kYellow}}},
    {{{"| \\  |", kBrightWhite}, {" | / ", kCyan}, {"  -->", kYellow}}},
    {{{"|  \\ |", kBrightWhite}, {" |<  ", kCyan}, {" ---->", kYellow}}},
    {{{"|   \\|", kBrightWhite}, {" | \\ ", kCyan}, {"  -->", kYellow}}},
    {{{"|    |", kBrightWhite}, {" |  \\", kCyan}, {"  -->", kYellow}}},
}};

// The window's colours are its own, whatever the settings say.
constexpr WindowStyle kCreditsStyle{.boxType = 7, .textColor = kWhite, .windowForeground = kWhite,
                                    .windowBackground = kBlue};
constexpr int kEmblemColumn = 12;
constexpr int kLineColumn = 31;

}  // namespace

void ShowCredits(Console& console, std::string_view releaseBanner) {
  DrawBox(console, {4, 10, 14, 70}, kCreditsStyle, "");
  for (std::size_t line = 0; line < kEmblem.size(); ++line) {
    int col = kEmblemColumn;
    for (const Piece& piece : kEmblem[line]) {
      PrintAt(console, 5 + static_cast<int>(line), col, piece.color, kBlue, piece.text);
      col += static_cast<int>(piece.text.size());
    }
  }
  PrintAt(console, 5, kLineColumn, kLightBlue, kBlue, "Quillfeather Bulletin Software");
  PrintAt(console, 7, kLineColumn, kCyan, kBlue, "Member, Guild of Packet Reader Makers");
  PrintAt(console, 9, 33, kLightBlue, kBlue, "P R E S E N T S:");
  DrawDivider(console, {10, 10}, {10, 70}, 3, kCreditsStyle);
  PrintAt(console, 11, 0, kYellow, kBlue, releaseBanner);
  PrintAt(console, 12, 0, kYellow, kBlue, "The daily news packet reader for every board");
  PrintAt(console, 13, 0, kBrightWhite, kBlue, "Shareware: pass it on to your callers");
  PrintAt(console, 17, 0, kRed, kCyan, "Your name or BBS name here");
  PrintAt(console, 18, 0, kRed, kCyan, "Your address here");
  PrintAt(console, 19, 0, kRed, kCyan, "Your telephone number here");
}

}  // namespace newskit::shell
