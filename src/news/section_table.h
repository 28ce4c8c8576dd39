#pragma once
// The 21 sections of a packet: the number typed in the section menu, the section file, the menu
// label, the name in the viewer title, and the section header by which the section browser finds
// the file (sections 8 and 19 have none: they are read through the section menu only).

#include <array>
#include <optional>
#include <string_view>

namespace newskit::news {

struct Section {
  int number;
  std::string_view fileName;   // as the program spells it; found in any letter case
  std::string_view menuLabel;
  std::string_view viewTitle;
  std::string_view header;     // "" for none
};

inline constexpr std::array<Section, 21> kSectionTable = {{
    {1, "headline.usa", "Today's Headlines", "Headlines", "HEADLINES"},
    {2, "advertis.usa", "Advertising & TV", "Advertising & TV", "ADVERTISING"},
    {3, "BANKING.USA", "Banking and the Economy", "Banking", "BANKING & ECONOMY"},
    {4, "ENERGY.USA", "Energy", "Energy", "ENERGY"},
    {5, "HEALTH.USA", "Health", "Health", "HEALTH"},
    {6, "INSURE.USA", "Insurance", "Insurance", "INSURANCE"},
    {7, "INTERNTL.USA", "International", "International", "INTERNATIONAL NEWS"},
    {8, "ISSUES.USA", "Issues and Debate", "Issues and Debate", ""},
    {9, "LEGAL.USA", "Business Law", "Business Law", "BUSINESS LAW"},
    {10, "NEWS.USA", "News", "News", "NEWS"},
    {11, "PERSONAL.USA", "Personal Investing", "Personal Investing", "PERSONAL INVESTING"},
    {12, "REALTORS.USA", "Real Estate", "Real Estate", "REAL ESTATE"},
    {13, "SPORTS.USA", "Sports", "Sports", "SPORTS"},
    {14, "TECHNOL.USA", "Technology", "Technology", "TECHNOLOGY"},
    {15, "TELECOM.USA", "Telecommunications", "Telecommunications", "TELECOMMUNICATIONS"},
    {16, "TRAVEL.USA", "Travel", "Travel", "TRAVEL"},
    {17, "TRENDS.USA", "Trends and Marketing", "Trends & Marketing", "TRENDS & MARKETING"},
    {18, "BONUS.USA", "Bonus", "Bonus", "BONUS"},
    {19, "WEATHER.USA", "Weather", "Weather", ""},
    {20, "SCORES.USA", "Scores", "Scores", "SCORES"},
    {21, "SNAP.USA", "Snapshots", "Snapshots", "SNAPSHOTS"},
}};

// The row of a section number, 1 to 21.
std::optional<Section> SectionNumbered(int number);

}  // namespace newskit::news
