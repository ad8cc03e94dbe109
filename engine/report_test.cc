/*
 * Renders one made-up ReportInput into a string and pins the layout of both report sections by
 * line, column and line length. sample_input builds the values, lines_of cuts the text at its line
 * ends, and expect_layout compares the pieces using positions counted within a section. The
 * Coale-Demeny section takes the first 59 lines and the Tessaravendill section the next 61, so a
 * line added to or dropped from the first shifts each check on the second. The numbers are chosen
 * for how they print and are not a consistent estimate.
 */
#include "engine/report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelk {
namespace {

// Splits at CR LF only, so a bare LF stays inside a line and upsets its length or text. Empty
// lines are kept, as the line counts and the zero lengths in the tables rely on them.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // After the last match start lies just past the final CR LF. If it is not the end of the text,
  // the last line had no line end, and that remainder is missing from the result.
  EXPECT_EQ(start, text.size());
  return lines;
}

ReportInput sample_input(bool mean_age_default) {
  ReportInput in;
  in.title = "SAMPLE TITLE";
  in.title.resize(72, ' ');
  in.sex = 3;
  in.month = 7;
  in.year = 1980;
  in.mean_age = mean_age_default ? 27.0 : 26.5;
  in.mean_age_default = mean_age_default;
  in.averages.parity.fill(1.234);
  in.averages.surviving.fill(0.9876);
  in.estimates.proportion_dead.fill(0.2);
  // Every family and age group gets the same estimates, so one expected text serves all columns.
  // The two cells changed afterwards show that families and ages are not mixed up.
  for (auto& family : in.estimates.family)
    for (auto& a : family) {
      // The values need rounding to three decimals and print without a leading zero: 0.1234 as
      // .123, and q1 below, 0.0999, as .100.
      a.q = 0.1234;
      a.time_reference = 12.3;
      a.reference_date = 1968.2;
      a.q1 = 0.0999;
      a.q4_1 = 0;
      // A float widened to double is not exactly 0.999, yet it has to print as .999, the value
      // that the note under the table explains.
      a.q5 = double(0.999f);
    }
  // The first index is the family and the second the age group: (6, 2) is NORTH at 20-24, (9, 7)
  // is WEST at 45-49. The time 1.4 is padded to the width of 12.3 and prints as ( 1.4).
  in.estimates.at(6, 2).time_reference = 1.4;
  in.estimates.at(9, 7).q5 = 0.9996;  // rounds to 1.000: too wide
  return in;
}

// (line, first column, text), columns counted from 1.
struct At {
  // Counted from 1 within the section, not within the whole report.
  int line;
  int column;
  std::string text;
};

// first_line is the report line, counted from 1, on which the section starts. The table at gives
// texts and their places, lengths gives pairs of line and full length. A text check says nothing
// about what follows the text, so the lengths are what catch trailing blanks or extra columns.
void expect_layout(const std::vector<std::string>& lines, int first_line, const std::vector<At>& at,
                   const std::vector<std::pair<int, int>>& lengths) {
  for (const At& a : at) {
    const std::string& line = lines.at(static_cast<std::size_t>(first_line + a.line - 2));
    // substr throws if the line ends before the column. If the line ends inside the text, it
    // returns a shorter piece and the comparison fails.
    EXPECT_EQ(line.substr(static_cast<std::size_t>(a.column - 1), a.text.size()), a.text)
        << "line " << a.line << " column " << a.column;
  }
  for (auto [line, length] : lengths)
    EXPECT_EQ(lines.at(static_cast<std::size_t>(first_line + line - 2)).size(),
              static_cast<std::size_t>(length))
        << "line " << line;
}

// With the three blanks put before them, both rules are 131 characters long, as the length tables
// expect.
const std::string kEquals(128, '=');
const std::string kDashes(128, '-');

TEST(Report, CoaleDemenySectionColumns) {
  records::StringSink out;
  write_estimation_report(out, sample_input(true));
  const auto lines = lines_of(out.text);
  // An ASSERT, because the checks below index the lines directly.
  ASSERT_EQ(lines.size(), 59u + 61u);
  EXPECT_EQ(lines[0], "1");
  const std::string title = sample_input(true).title;
  expect_layout(
      lines, 1,
      {{2, 13, "INDIRECT ESTIMATION OF EARLY AGE MORTALITY FOR " + title},
       {3, 1, std::string(12, ' ') + "BOTH SEXES      "},
       {4, 13, "ENUMERATION DATE: JUL 1980"},
       {5, 1, "   " + kEquals},
       {6, 17, "AVERAGE NO."},
       {6, 82, "COALE-DEMENY MODELS"},
       {7, 3, " AGE OF "},
       {7, 18, "CHILDREN"},
       {7, 32, "PROPORTION"},
       {7, 45, "AGE"},
       {7, 82, "(TRUSSELL EQUATIONS)"},
       {8, 3, " WOMAN  "},
       {8, 15, "BORN"},
       {8, 21, "SURVIVING"},
       {8, 35, "DEAD"},
       {8, 46, "x"},
       {8, 61, " NORTH  "},
       {8, 80, " SOUTH  "},
       {8, 99, "  EAST  "},
       {8, 118, "  WEST  "},
       {9, 58, "q(x)"},
       {9, 66, "t(x)"},
       {9, 77, "q(x)"},
       {9, 85, "t(x)"},
       {9, 96, "q(x)"},
       {9, 104, "t(x)"},
       {9, 115, "q(x)"},
       {9, 123, "t(x)"},
       {10, 1, "   " + kDashes},
       {11, 1, "   15-19      1.234      .988     .200       1"},
       {11, 52, "      .123   (12.3)"},
       {11, 71, "      .123   (12.3)"},
       {11, 109, "      .123   (12.3)"},
       {12, 4, "20-24"},
       {12, 45, " 2"},
       {12, 52, "      .123   ( 1.4)      .123   (12.3)"},
       {17, 4, "45-49"},
       {17, 45, "20"},
       {19, 1, "   " + kEquals},
       {20, 1, "   COALE-DEMENY: "},
       {20, 27, " NORTH  "},
       {20, 54, " SOUTH  "},
       {20, 81, "  EAST  "},
       {20, 108, "  WEST  "},
       {21, 1, "   " + kDashes},
       {22, 3, " AGE OF "},
       {22, 23, "REFERENCE"},
       {22, 50, "REFERENCE"},
       {22, 77, "REFERENCE"},
       {22, 104, "REFERENCE"},
       {23, 3, " WOMAN  "},
       {23, 23, "DATE"},
       {23, 34, "q"},
       {23, 50, "DATE"},
       {23, 61, "q"},
       {23, 77, "DATE"},
       {23, 88, "q"},
       {23, 104, "DATE"},
       {23, 115, "q"},
       {24, 1, "   " + kDashes},
       {25, 1, "   INFANT MORTALITY RATE:  q(1)"},
       {27, 1, "   15-19              1968.2   .100"},
       {27, 50, "1968.2   .100"},
       {27, 77, "1968.2   .100"},
       {27, 104, "1968.2   .100"},
       {33, 4, "45-49"},
       {35, 1, "   " + kDashes},
       {36, 1, "   PROBABILITY OF DYING BETWEEN AGES 1 AND 5:  q"},
       {37, 1, std::string(46, ' ') + "4 1"},
       {38, 23, "1968.2   .000"},
       {44, 104, "1968.2   .000"},
       {46, 1, "   " + kDashes},
       {47, 1, "   PROBABILITY OF DYING BY AGE 5:  q(5)"},
       {49, 23, "1968.2   .999"},
       {55, 86, ".999"},
       {55, 104, "1968.2   ****"},
       {57, 1, "   " + kEquals},
       {58, 1, "   NOTE: A q VALUE OF .999 DENOTES VALUE BELOW A LEVEL 1 MODEL LIFE TABLE"},
       {59, 16, "\""},
       {59, 23, ".000"},
       {59, 34, "\""},
       {59, 42, "ABOVE A LEVEL 25"},
       {59, 67, "\""}},
      {{2, 131},  {3, 28},   {4, 38},   {5, 131},  {6, 100},  {7, 101},  {8, 129},  {9, 126},
       {10, 131}, {11, 127}, {17, 127}, {18, 0},   {19, 131}, {20, 125}, {21, 131}, {22, 121},
       {23, 120}, {24, 131}, {25, 31},  {26, 0},   {27, 116}, {33, 116}, {34, 0},   {35, 131},
       {36, 48},  {37, 49},  {38, 116}, {44, 116}, {45, 0},   {46, 131}, {47, 39},  {48, 0},
       {49, 116}, {55, 116}, {56, 0},   {57, 131}, {58, 73},  {59, 67}});
  // These columns must be blank in all seven age rows. In row 15-19, for example, the age ends in
  // column 8, q(x) in column 61, and the bracket of t(x) opens in column 65, so a field that grew
  // by a character would run into one of them.
  for (int line = 11; line <= 17; ++line)  // the blanks between the fields
    for (int column : {9, 30, 31, 32, 33, 34, 39, 44, 47, 51, 62, 64})
      EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)][static_cast<std::size_t>(column - 1)],
                ' ')
          << line << ":" << column;
}

// Five families share the width here, so a block is 16 wide instead of 19: 51 + 5 * 16 = 131. The
// mean age line and the blank line after it make this section two lines longer than the other.
TEST(Report, TessaravendillSectionColumns) {
  records::StringSink out;
  write_estimation_report(out, sample_input(true));
  const auto lines = lines_of(out.text);
  ASSERT_EQ(lines.size(), 120u);
  constexpr int first = 60;  // line 1 of the section
  EXPECT_EQ(lines[first - 1], "1");
  expect_layout(
      lines, first,
      {{2, 13, "INDIRECT ESTIMATION OF EARLY AGE MORTALITY FOR SAMPLE TITLE"},
       {4, 13, "ENUMERATION DATE: JUL 1980"},
       {5, 1, "   " + kEquals},
       {6, 17, "AVERAGE NO."},
       {6, 81, "TESSARAVENDILL MODELS"},
       {7, 3, " AGE OF "},
       {7, 45, "AGE"},
       {7, 78, "(PALLONI-HELIGMAN EQUATIONS)"},
       {8, 46, "x"},
       {8, 56, "LATIN AM"},
       {8, 72, "CHILEAN "},
       {8, 88, "SO ASIAN"},
       {8, 104, "FAR EAST"},
       {8, 120, "GENERAL "},
       {9, 55, "q(x)"},
       {9, 63, "t(x)"},
       {9, 71, "q(x)"},
       {9, 79, "t(x)"},
       {9, 87, "q(x)"},
       {9, 95, "t(x)"},
       {9, 103, "q(x)"},
       {9, 111, "t(x)"},
       {9, 119, "q(x)"},
       {9, 127, "t(x)"},
       {10, 1, "   " + kDashes},
       {11, 1, "   15-19      1.234      .988     .200       1"},
       {11, 52, "   .123   (12.3)   .123   (12.3)"},
       {11, 116, "   .123   (12.3)"},
       {19, 1, "   MEAN AGE AT MATERNITY = 27.00  (DEFUALT VALUE USED)"},
       {21, 1, "   " + kEquals},
       {22, 1, "   TESSARAVENDILL: LATIN AM"},
       {22, 44, "CHILEAN "},
       {22, 68, "SO ASIAN"},
       {22, 92, "FAR EAST"},
       {22, 116, "GENERAL "},
       {23, 1, "   " + kDashes},
       {24, 3, " AGE OF "},
       {24, 20, "REFERENCE"},
       {24, 44, "REFERENCE"},
       {24, 68, "REFERENCE"},
       {24, 92, "REFERENCE"},
       {24, 116, "REFERENCE"},
       {25, 3, " WOMAN  "},
       {25, 20, "DATE"},
       {25, 31, "q"},
       {25, 44, "DATE"},
       {25, 55, "q"},
       {25, 68, "DATE"},
       {25, 79, "q"},
       {25, 92, "DATE"},
       {25, 103, "q"},
       {25, 116, "DATE"},
       {25, 127, "q"},
       {26, 1, "   " + kDashes},
       {27, 1, "   INFANT MORTALITY RATE:  q(1)"},
       {29, 1, "   15-19           1968.2   .100"},
       {29, 44, "1968.2   .100"},
       {29, 68, "1968.2   .100"},
       {29, 92, "1968.2   .100"},
       {29, 116, "1968.2   .100"},
       {37, 1, "   " + kDashes},
       {38, 1, "   PROBABILITY OF DYING BETWEEN AGES 1 AND 5:  q"},
       {39, 1, std::string(46, ' ') + "4 1"},
       {40, 20, "1968.2   .000"},
       {48, 1, "   " + kDashes},
       {49, 1, "   PROBABILITY OF DYING BY AGE 5:  q(5)"},
       {51, 125, ".999"},
       {59, 1, "   " + kEquals},
       {60, 1,
        "   NOTE: A q VALUE OF .999 DENOTES VALUE FROM TABLE WITH LIFE EXPECTANCY LESS THAN 35"},
       {61, 16, "\""},
       {61, 23, ".000"},
       {61, 50, "\""},
       {61, 74, "GREATER THAN 75"}},
      {{2, 131},  {8, 131},  {9, 130},  {11, 131}, {17, 131}, {18, 0}, {19, 54},
       {20, 0},   {21, 131}, {22, 138}, {24, 130}, {25, 132}, {28, 0}, {29, 128},
       {35, 128}, {36, 0},   {39, 49},  {40, 128}, {46, 128}, {47, 0}, {50, 0},
       {51, 128}, {57, 128}, {58, 0},   {60, 85},  {61, 88}});
}

TEST(Report, PlainMeanAgeLine) {
  records::StringSink out;
  write_estimation_report(out, sample_input(false));
  const auto lines = lines_of(out.text);
  EXPECT_EQ(lines[59 + 18], "   MEAN AGE AT MATERNITY = 26.50");
}

}  // namespace
}  // namespace zelk
