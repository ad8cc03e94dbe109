/*
 * Compares the messages and the input report byte for byte with expected strings, and tries the
 * value tests at their limits. A StringSink collects what a writer produces; the expected text is
 * put together from blanks, literals and kEnd, so a shifted column, a lost trailing blank or a
 * missing empty line fails. The report is tested with the averages table of data type 4.
 */
#include "engine/checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelk {
namespace {

// Also used to right-align numbers as width minus length, so n must not be negative: a negative
// count would turn into a huge size.
std::string blanks(int n) {
  return std::string(n, ' ');
}
// Lines end in carriage return and line feed, the last one included.
const std::string kEnd = "\r\n";

TEST(Checks, HeaderErrorTexts) {
  records::StringSink data_type;
  write_data_type_error(data_type, 9);
  EXPECT_EQ(data_type.text,
            kEnd + kEnd + blanks(9) + "ERROR IN INPUT DATA" + kEnd + blanks(9) +
                "WHEN INDICATING THE DATA TYPE, A VALUE OF 1 THROUGH 5 MUST BE CHOSEN" + kEnd +
                blanks(9) + "BUT THE VALUE ENTERED WAS" + "   9" + kEnd);

  records::StringSink month;
  write_month_error(month, 0);
  const std::string month_line =
      blanks(9) + "THE MONTH IS INDICATED BY A VALUE OF 1 THROUGH 12, BUT " + "   0" + " WAS GIVEN";
  // Checks the expected string itself, before it is compared with the output: 9 + 55 + 4 + 10 =
  // 78.
  EXPECT_EQ(month_line.size(), 78u);  // columns 10-64, 65-68, 69-78
  EXPECT_EQ(month.text,
            "1" + kEnd + kEnd + blanks(9) + "ERROR IN INPUT DATA" + kEnd + month_line + kEnd);

  // A negative code shows that the sign takes one of the four columns, leaving a single blank
  // before -12.
  records::StringSink sex;
  write_sex_error(sex, -12);
  const std::string sex_line =
      blanks(9) + "THE SEX IS INDICATED BY A VALUE OF 1 THROUGH 3, BUT " + " -12" + " WAS GIVEN";
  EXPECT_EQ(sex_line.size(), 75u);  // columns 10-61, 62-65, 66-75
  EXPECT_EQ(sex.text,
            "1" + kEnd + kEnd + blanks(9) + "ERROR IN INPUT DATA" + kEnd + sex_line + kEnd);
}

TEST(Checks, WomenMustBeGreaterThanZero) {
  // 0.5 passes, which fixes the limit as above 0 and not as at least 1.
  EXPECT_TRUE(women_valid({500, 480, 1, 450, 430, 410, 0.5}));
  EXPECT_FALSE(women_valid({500, 480, 0, 450, 430, 410, 400}));
  EXPECT_FALSE(women_valid({500, 480, 1, 450, 430, 410, -1}));

  records::StringSink out;
  // Only the third value is wrong, yet all seven must be listed.
  write_women_error(out, {500, 480, 0, 450, 430, 410, 400});
  std::string expected = "1" + kEnd + kEnd + blanks(9) + "ERROR IN INPUT DATA" + kEnd + blanks(9) +
                         "THE NUMBER OF WOMEN TABULATED MUST BE GREATER THAN 0. VALUES GIVEN "
                         "WERE:" +
                         kEnd + kEnd;
  // "500." has 4 characters, so 11 blanks come before it in the 15 columns.
  for (const char* v : {"500.", "480.", "0.", "450.", "430.", "410.", "400."})
    expected += blanks(15 - static_cast<int>(std::string(v).size())) + v + kEnd;
  EXPECT_EQ(out.text, expected);
}

TEST(Checks, AveragesFailEveryGroupThatBreaksARule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Row parity, surviving;
    std::vector<int> failing;
  };
  // Parity 10 fails while 9.999 passes, so the upper limit is excluded. In the third case group 2
  // fails because 2 is less than 2.5. In the last case group 7 has infinity for both values: P >=
  // S holds there, and only P < 10 catches it.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, {}},  // S = P passes
      {{1, 2, 10, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 0, 7}, {3, 6}},
      {{1, 2, 9.999, 4, 5, 6, 7}, {1, 2.5, 3, 4, 5, -1, 7}, {2, 6}},
      // values that no comparison holds for must fail, not slip through
      {{nan, 2, 3, 4, 5, 6, 7}, {1, nan, 3, 4, 5, 6, 7}, {1, 2}},
      {{inf, 2, 3, 4, 5, 6, inf}, {1, 2, 3, 4, 5, 6, inf}, {1, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(failing_age_groups({c.parity, c.surviving}), c.failing);

  records::StringSink out;
  // Groups 3 and 6 must come out as 25-29 and 40-44, which ties the numbering from 1 to the
  // printed ages.
  write_averages_error(out, {3, 6});
  EXPECT_EQ(out.text, kEnd + kEnd + kEnd + blanks(9) + "ERROR IN INPUT DATA SHOWN ABOVE" + kEnd +
                          blanks(9) +
                          "AVERAGE PARITY MUST BE BETWEEN 0 AND 10 AND CHILDREN SURVIVING" + kEnd +
                          blanks(9) + "MUST BE LESS OR EQUAL TO CHILDREN EVER BORN" + kEnd + kEnd +
                          blanks(9) + "ERROR IN AGE GROUP 25-29" + kEnd + blanks(9) +
                          "ERROR IN AGE GROUP 40-44" + kEnd);
}

TEST(Checks, MeanAgeRange) {
  for (double ok : {15.0, 27.0, 50.0}) EXPECT_TRUE(mean_age_in_range(ok)) << ok;
  // 0.0 is out of range here although the input report takes it as not given.
  for (double bad : {14.9, 50.1, 0.0, 275.0, std::nan("")})
    EXPECT_FALSE(mean_age_in_range(bad)) << bad;
  records::StringSink out;
  write_mean_age_error(out);
  EXPECT_EQ(out.text, kEnd + kEnd + blanks(9) + "ERROR IN INPUT DATA:" + kEnd + blanks(9) +
                          "MEAN AGE AT MATERNITY OUT OF RANGE - MUST BE 15-50." + kEnd);
}

TEST(Checks, ProcedureFailedNotice) {
  records::StringSink out;
  write_procedure_failed(out);
  EXPECT_EQ(out.text, kEnd + kEnd + "    PROCEDURE FAILED TO RUN DUE TO USER ERROR IN DATA ENTRY" +
                          kEnd + kEnd + "    PLEASE CHECK THAT ALL DATA ARE CORRECTLY CODED" +
                          kEnd);
}

TEST(InputReport, AveragesTableOfDataType4) {
  RunRecord run;
  // 4 + 68 characters fill the 72 columns of the title field.
  run.title = "TEST" + blanks(68);
  run.month = 11;
  run.year = 1990;
  run.sex = 3;
  run.data_type = 4;
  // Zero brings out the note about the default at the end of the report.
  run.mean_age = 0;
  // 10.5 would fail the averages check; the report must print it all the same. The women row is
  // left unset because this table does not show it.
  run.first_row = {0.18, 1.05, 2.21, 3.30, 4.12, 4.68, 10.5};
  // 0.0457 has a fourth decimal, so the expected .046 tests rounding to three.
  run.second_row = {0.0457, .061, .069, .078, .089, .101, 1.0};
  records::StringSink out;
  write_input_report(out, run);
  const std::string rule =
      blanks(9) + "---------" + blanks(12) + "-------" + blanks(11) + "-----------";
  // The blanks that fill up the title and the 16 columns of the sex heading stay in the output.
  std::string expected = "1" + kEnd + blanks(9) + "INPUT DATA FOR " + run.title + kEnd + blanks(9) +
                         "BOTH SEXES      " + kEnd + blanks(9) + "ENUMERATION DATE: NOV 1990" +
                         kEnd + kEnd + kEnd + rule + kEnd;
  expected += blanks(9) + "Age Group" + blanks(12) + "Average" + blanks(11) + "Proportion  " + kEnd;
  expected += blanks(12) + "of" + blanks(16) + "Parity" + blanks(12) + "of Children " + kEnd;
  expected += blanks(11) + "Woman" + blanks(35) + "Dead" + blanks(5) + kEnd;
  expected += rule + kEnd;
  // Values below 1 are printed without a zero before the point.
  const char* parity[] = {".180", "1.050", "2.210", "3.300", "4.120", "4.680", "10.500"};
  const char* dead[] = {".046", ".061", ".069", ".078", ".089", ".101", "1.000"};
  for (int i = 0; i < 7; ++i) {
    const std::string p = parity[i], d = dead[i];
    // The ages are computed here instead of being read from the vocabulary, so a wrong table entry
    // shows up: i = 2 gives 25-29.
    expected += blanks(11) + std::to_string(15 + 5 * i) + "-" + std::to_string(19 + 5 * i) +
                blanks(20 - static_cast<int>(p.size())) + p +
                blanks(20 - static_cast<int>(d.size())) + d + kEnd;
  }
  expected += kEnd + kEnd + blanks(9) +
              "MEAN AGE AT MATERNITY WAS NOT GIVEN.  THE DEFAULT VALUE OF 27.0 WILL BE USED." +
              kEnd;
  EXPECT_EQ(out.text, expected);
}

}  // namespace
}  // namespace zelk
