#pragma once
// A text file in a framed window, scrolled line by line or page by page until Esc.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_file.h"
#include "ui/console/console.h"
#include "ui/geometry.h"
#include "ui/window_style.h"

namespace newskit::ui {

// Reads the text file into lines[0], lines[1], ... (at most lines.size() lines) and returns the
// line count: 0 when the file does not exist or cannot be read (a directory, no permission, a
// read error), n when all n lines were read, -n when the lines were filled before the end of the
// file. An empty file is one empty line.
int LoadTextLines(std::string_view fileName, std::vector<std::string>& lines);
// The same over a reader that is open already.
int LoadTextLines(dos::TextFileReader& reader, std::vector<std::string>& lines);

// A line as the viewer shows it: cut or padded with blanks to exactly `width` characters.
std::string FitLine(std::string_view line, int width);

// Shows the lines in a window whose top-left corner is `corner`, with `width` text columns and
// `visibleRows` rows (lowered to the line count when the text is shorter, and rows and width to
// what fits on the screen), scrolled by the cursor keys until Esc. The frame and divider are in
// the style's frame colours, the text and the position mark in its text colour. Mode 0, scrolling
// by keys, is the only mode; other values act as 0. No lines: nothing is drawn.
void ViewLines(Console& console, Point corner, const WindowStyle& style,
               std::span<const std::string> lines, int& visibleRows, int width,
               std::string_view title, int mode);

// Reads up to maxLines lines of the file and shows them with ViewLines; a cut text ends with a
// row of asterisks. Returns the count of LoadTextLines; for 0 (no file) and -1 nothing is drawn.
int TextViewer(Console& console, std::string_view fileName, int maxLines, Point corner,
               const WindowStyle& style, int& visibleRows, int width, std::string_view title,
               int mode);

}  // namespace newskit::ui
