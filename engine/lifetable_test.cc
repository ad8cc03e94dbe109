/*
 * Checks the reading of model life table files, from the name made for a sex and family to the
 * values and the faults. Two helpers build fixed-column records and whole files of them; the
 * loading tests write these to a temporary folder and read them back with load_life_table. Values
 * fall steadily with the record number, so an expected number tells which record it came from.
 */
#include "engine/lifetable.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/files.h"
#include "engine/folder_test_support.h"

namespace zelk {
namespace {

using testing::TempFolder;

// A record in the layout of the table files: the seven values as 0.ddddd.
std::string row(int label_columns, const std::string& label, const double (&q)[7]) {
  char v[7][16];
  for (int j = 0; j < 7; ++j) std::snprintf(v[j], sizeof v[j], "%7.5f", q[j]);
  std::string s = label;
  s.resize(static_cast<std::size_t>(label_columns), ' ');
  // Each value takes seven characters. With a label of 7 columns the first value falls in columns
  // 10 to 16, and the 11 characters of filler put the fourth at column 46.
  s += std::string("  ") + v[0] + "  " + v[1] + "  " + v[2] + "JUNKJUNKJUN" + v[3] + "  " + v[4] +
       "  " + v[5] + "  " + v[6];
  return s;
}

std::string table_file(int family, int records) {
  std::string text;
  // Families 1 to 5 have a label two columns narrower, so their first value starts at column 8
  // rather than 10.
  const int label = family <= 5 ? 5 : 7;
  for (int r = 1; r <= records; ++r) {
    const double q = 0.5 - r * 0.01;
    const double values[7] = {q, q + 0.001, q + 0.002, q + 0.003, q + 0.004, q + 0.005, q + 0.006};
    text += row(label, "ROW" + std::to_string(r), values) + "\r\n";
  }
  return text;
}

TEST(LifeTable, FileNames) {
  EXPECT_EQ(table_file_name(1, 1), "TAB11");
  EXPECT_EQ(table_file_name(1, 9), "TAB19");
  EXPECT_EQ(table_file_name(2, 1), "TAB21");
  EXPECT_EQ(table_file_name(3, 6), "TAB36");
  EXPECT_EQ(table_file_name(3, 9), "TAB39");
}

TEST(LifeTable, ReadsItsRowsAndIgnoresTheRest) {
  TempFolder folder;
  folder.write("TAB21", table_file(1, 45));  // records 42 to 45 are ignored
  folder.write("tab26", table_file(6, 41));  // found whatever its letter case
  LifeTable t;
  load_life_table(folder.path(), 2, 1, t);
  EXPECT_EQ(t.rows, 41);
  EXPECT_DOUBLE_EQ(t.q[0][0], 0.49);
  EXPECT_DOUBLE_EQ(t.q[40][3], 0.5 - 0.41 + 0.003);
  EXPECT_DOUBLE_EQ(t.q[40][6], 0.5 - 0.41 + 0.006);
  // The second load reuses t: family 6 takes 25 of its file's 41 records, so the count must come
  // down.
  load_life_table(folder.path(), 2, 6, t);
  EXPECT_EQ(t.rows, 25);
  EXPECT_DOUBLE_EQ(t.q[24][0], 0.25);
  EXPECT_DOUBLE_EQ(t.q[24][4], 0.254);
}

TEST(LifeTable, ValueFieldForms) {
  TempFolder folder;
  // Coale-Demeny columns: values at 10-16, 19-25, 28-34, 46-52, 55-61, 64-70, 73-79.
  std::string first(90, ' ');
  auto place = [&](int column, const std::string& text) {
    first.replace(column - 1, text.size(), text);
  };
  place(1, "LEVEL 1");
  // Without a point the digits count in units of 0.00001, so 12 reads as 0.00012; a field with its
  // own point is taken as written.
  place(10, "  12345");
  place(19, " .12345");
  place(28, "0.12345");
  place(35, "ignored col");
  place(46, "1 2 3 4");
  place(55, "     12");
  place(73, "    0.1");
  place(80, "ANYTHING");
  std::string rows;
  for (int r = 0; r < 25; ++r) rows += first + "\n";
  folder.write("TAB16", rows);
  LifeTable t;
  load_life_table(folder.path(), 1, 6, t);
  EXPECT_DOUBLE_EQ(t.q[0][0], 0.12345);
  EXPECT_DOUBLE_EQ(t.q[0][1], 0.12345);
  EXPECT_DOUBLE_EQ(t.q[0][2], 0.12345);
  EXPECT_DOUBLE_EQ(t.q[0][3], 0.01234);  // blanks inside are ignored
  EXPECT_DOUBLE_EQ(t.q[0][4], 0.00012);
  EXPECT_DOUBLE_EQ(t.q[0][5], 0.0);  // all blank
  EXPECT_DOUBLE_EQ(t.q[0][6], 0.1);
}

TEST(LifeTable, MissingShortOrNotNumericIsFatal) {
  TempFolder folder;
  folder.write("TAB12", table_file(2, 40));
  std::string bad = table_file(7, 25);
  std::size_t row6 = 0;
  // Passing five newlines leaves row6 at the start of the sixth record. Offset 11 is then column
  // 12, the first decimal, and 0.44000 becomes 0.x4000.
  for (int r = 1; r < 6; ++r) row6 = bad.find('\n', row6) + 1;
  bad[row6 + 11] = 'x';  // a letter in the first value of row 6
  folder.write("TAB17", bad);
  folder.write("TAB18", "");
  LifeTable t;
  struct Case {
    int family;
    const char* message;
  };
  const Case cases[] = {
      {1, "model life table file TAB11 is missing"},
      {2, "model life table file TAB12 is short: it holds 40 rows, 41 are needed"},
      {7, "model life table file TAB17, row 6: a value is not a number"},
      {8, "model life table file TAB18 is short: it holds 0 rows, 25 are needed"},
  };
  for (const Case& c : cases) {
    const std::optional<FileFault> fault = load_life_table(folder.path(), 1, c.family, t);
    ASSERT_TRUE(fault) << c.family;
    EXPECT_EQ(fault->message, c.message);
  }
}

}  // namespace
}  // namespace zelk
