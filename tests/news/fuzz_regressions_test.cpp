// Inputs the fuzz targets found faults with, kept so that the faults stay fixed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/article_window.h"

namespace newskit::news {
namespace {

using Lines = std::vector<std::string>;

// A line one character wider than the window whose last character is a blank breaks at that
// blank, which is dropped: the line is one full row, with no empty row after it.
TEST(WrapRegressions, ABlankJustPastTheWidthEndsTheLineWithoutAnEmptyRow) {
  EXPECT_EQ(WrapLine(std::string(72, 'x') + " ", 72), (Lines{std::string(72, 'x')}));
  EXPECT_EQ(WrapLine("abc ", 3), (Lines{"abc"}));
  EXPECT_EQ(WrapLine("   leading blanks and a break   ", 31),
            (Lines{"   leading blanks and a break  "}));
  EXPECT_EQ(WrapLine("aaa bbb ", 3), (Lines{"aaa", "bbb"}));
  EXPECT_EQ(WrapArticle({"one two ", "", "three"}, 7), (Lines{"one two", "", "three"}));
}

// The same line with more blanks at its end keeps them as a row of their own: only the blank at
// the break is dropped.
TEST(WrapRegressions, BlanksPastTheBreakStayARow) {
  EXPECT_EQ(WrapLine("abc  ", 3), (Lines{"abc", " "}));
}

}  // namespace
}  // namespace newskit::news
