// The extended set: a folder's description, its tables read, estimates placed in a table of
// any number of rows with its e0, and the report's notes naming the set's ends.
#include "engine/table_set.h"

#include <gtest/gtest.h>

#include "engine/estimation.h"
#include "engine/lifetable.h"
#include "engine/lifetable_test_support.h"
#include "engine/records.h"
#include "engine/placement.h"
#include "engine/folder_test_support.h"

namespace zelk {
namespace {

using testing::TempFolder;

// 33 rows standing for e0 20 to 100 by 2.5, falling in every column.
LifeTable extended_table() {
  LifeTable t = testing::falling_table(33);
  t.q.resize(33);
  t.level_is_e0 = true;
  for (int r = 0; r < 33; ++r) t.e0.push_back(20 + 2.5 * r);
  return t;
}

TEST(ExtendedPlacement, AnyRowsEachWithItsE0) {
  const LifeTable t = extended_table();
  auto T = [&](int row, int column) { return t.q[row - 1][column - 1]; };
  const double marker = double(0.999f);
  struct Case {
    const char* what;
    int group;  // table column
    double q;
    Placement placement;
    double level, q1, q5;  // level is the e0; q1 and q5 the markers outside
  };
  const Case cases[] = {
      {"between rows 10 and 11", 4, T(10, 4) * 0.75 + T(11, 4) * 0.25, Placement::in_table,
       42.5 + 0.25 * 2.5, T(10, 1) * 0.75 + T(11, 1) * 0.25, T(10, 4) * 0.75 + T(11, 4) * 0.25},
      {"exactly row 17", 2, T(17, 2), Placement::in_table, 60, T(17, 1), T(17, 4)},
      {"exactly the first row", 5, T(1, 5), Placement::in_table, 20, T(1, 1), T(1, 4)},
      {"exactly the last row", 7, T(33, 7), Placement::in_table, 100, T(33, 1), T(33, 4)},
      {"above the first row", 3, T(1, 3) * 1.0001, Placement::above_table, 0, marker, marker},
      {"below the last row", 6, T(33, 6) * 0.9999, Placement::below_table, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Estimates e;
    e.at(7, c.group).q = c.q;
    place_family(7, t, e);
    const AgeGroupEstimate& a = e.at(7, c.group);
    EXPECT_EQ(a.placement, c.placement) << c.what;
    EXPECT_DOUBLE_EQ(a.level, c.level) << c.what;
    EXPECT_DOUBLE_EQ(a.e0, c.level) << c.what;
    EXPECT_DOUBLE_EQ(a.q1, c.q1) << c.what;
    EXPECT_DOUBLE_EQ(a.q5, c.q5) << c.what;
    if (c.placement == Placement::in_table) {
      EXPECT_DOUBLE_EQ(a.q4_1, (c.q5 - c.q1) / (1 - c.q1)) << c.what;
    } else {
      EXPECT_EQ(a.q4_1, c.q1) << c.what;
      // Where the table ends, for the message.
      const int end = c.placement == Placement::above_table ? 1 : 33;
      EXPECT_DOUBLE_EQ(a.table_end_level, 20 + 2.5 * (end - 1)) << c.what;
      EXPECT_DOUBLE_EQ(a.table_end_q, T(end, c.group)) << c.what;
    }
  }
}

// In the 1983 set the level stays the row count; e0 is the level for the Tessaravendill
// families, the rows' own e0 for the Coale-Demeny ones (the male table's for males).
TEST(E0Of1983Set, FromTheLevelOrTheRowsE0) {
  const std::filesystem::path data = ZELK_DATA;
  struct Case {
    int sex, family, row;
    double e0;  // of the row, in qx.csv
  };
  const Case cases[] = {
      {1, 9, 13, 47.08},  // West males, level 13
      {2, 9, 13, 50.0},   // West females: 17.5 + 2.5 level
      {3, 9, 13, 50.0},   // both sexes: the female level's
      {1, 6, 25, 0},      // North males, level 25: compared with the built-in table below
  };
  for (const Case& c : cases) {
    LifeTable t;
    load_life_table(data, c.sex, c.family, t);
    const double row_e0 = c.e0 ? c.e0 : kCoaleDemenyE0_1983[c.sex - 1][c.family - 6][c.row - 1];
    ASSERT_EQ(t.e0.size(), 25u);
    EXPECT_DOUBLE_EQ(t.e0[c.row - 1], row_e0);
    // Halfway to the next row (or from the one before, on the last).
    const int other = c.row < 25 ? c.row : c.row - 1;
    const int lower = c.row < 25 ? c.row - 1 : c.row - 2;
    Estimates e;
    e.at(c.family, 2).q = (t.q[lower][1] + t.q[other][1]) / 2;
    place_family(c.family, t, e);
    EXPECT_DOUBLE_EQ(e.at(c.family, 2).level, lower + 1.5);
    EXPECT_DOUBLE_EQ(e.at(c.family, 2).e0, (t.e0[lower] + t.e0[other]) / 2);
  }
  LifeTable t;
  load_life_table(data, 1, 3, t);
  EXPECT_TRUE(t.e0.empty());
  Estimates e;
  e.at(3, 4).q = (t.q[9][3] + t.q[10][3]) / 2;
  place_family(3, t, e);
  EXPECT_EQ(e.at(3, 4).e0, e.at(3, 4).level);
  EXPECT_DOUBLE_EQ(e.at(3, 4).level, 44.5);
}

TEST(TableSetNames, BothWays) {
  EXPECT_EQ(table_set_name(TableSet::y1983), "1983");
  EXPECT_EQ(table_set_name(TableSet::extended), "extended");
  EXPECT_EQ(table_set_named("1983"), TableSet::y1983);
  EXPECT_EQ(table_set_named("extended"), TableSet::extended);
  EXPECT_FALSE(table_set_named("Extended"));
  EXPECT_FALSE(table_set_named(""));
}

TEST(TableFolder, DescribesItself) {
  TempFolder none;
  EXPECT_EQ(describe_table_folder(none.path()).set, TableSet::y1983);
  EXPECT_TRUE(describe_table_folder(none.path()).e0.empty());

  TempFolder folder;
  folder.write("tables.set", "# comment\n\nset extended\r\nrows 3\ne0 20 22.5   25\n");
  const TableSetDescription d = describe_table_folder(folder.path());
  EXPECT_EQ(d.set, TableSet::extended);
  EXPECT_EQ(d.e0, (std::vector<double>{20, 22.5, 25}));

  struct Case {
    const char* text;
    const char* why;
  };
  const Case bad[] = {
      {"set modern\n", "names the unknown set 'modern'"},
      {"rows 3\ne0 1 2 3\n", "names no set"},
      {"set extended\nrows 3\ne0 20 22.5\n", "gives 2 e0 for 3 rows"},
      {"set extended\nrows 2\ne0 20 20\n", "the e0 of the rows do not rise from row 1 down"},
      {"set extended\nrows x\n", "the number of rows 'x' is not a number from 2"},
      {"set extended\nrows 2\ne0 20 2O\n", "the e0 '2O' is not a number"},
      {"set extended\n", "gives no rows or no e0 of the extended set"},
      {"set 1983\nrows 25\n", "the 1983 set takes no rows or e0"},
      {"set extended\nlevels 3\n", "the line 'levels ...' is not set, rows or e0"},
  };
  for (const Case& c : bad) {
    folder.write("tables.set", c.text);
    const TableSetDescription d = describe_table_folder(folder.path());
    ASSERT_TRUE(d.fault) << c.text;
    EXPECT_EQ(d.fault->message, (folder.path() / "TABLES.SET").string() + ": " + c.why) << c.text;
  }
}

// The built folder of the extended set: 33 rows read from every file, the e0 of the rows.
TEST(TableFolder, TheExtendedSetIsReadWhole) {
  LoadedTables tables(ZELK_EXTENDED_TABLES);
  ASSERT_FALSE(tables.fault());
  EXPECT_EQ(tables.description().set, TableSet::extended);
  FileFault fault;
  for (int sex = 1; sex <= 3; ++sex)
    for (int f = 1; f <= kFamilies; ++f) {
      const LifeTable& t = *tables.table(sex, f, fault);
      ASSERT_EQ(t.rows, 33);
      EXPECT_TRUE(t.level_is_e0);
      EXPECT_DOUBLE_EQ(t.e0.front(), 20);
      EXPECT_DOUBLE_EQ(t.e0.back(), 100);
    }
  // West females at e0 80 (qx-extended.csv): q(5) 0.01202.
  EXPECT_DOUBLE_EQ(tables.table(2, 9, fault)->q[24][3], 0.01202);
}

// The report of the extended set names its ends in both sections' notes; every other line
// is the 1983 report's.
TEST(ExtendedReport, NotesNameTheSetsEnds) {
  RunRecord data;
  data.title = std::string(72, ' ');
  data.month = 7;
  data.year = 1980;
  data.sex = 3;
  data.data_type = 4;
  data.first_row = {0.2, 1.1, 2.3, 3.2, 4.0, 4.5, 4.8};
  data.second_row = {0.05, 0.07, 0.08, 0.09, 0.1, 0.11, 0.12};
  DataSetReading reading;
  reading.outcome = DataSetReading::Outcome::whole;
  auto report = [&](TableSource& tables) {
    records::StringSink text;
    write_report(text, data, reading, evaluate(data, tables));
    return text.text;
  };
  LoadedTables y1983(ZELK_DATA), extended(ZELK_EXTENDED_TABLES);
  const std::string old_report = report(y1983), new_report = report(extended);
  const std::string cd_notes =
      "   NOTE: A q VALUE OF .999 DENOTES VALUE BELOW A LEVEL 1 MODEL LIFE TABLE\r\n"
      "               \"      .000       \"       ABOVE A LEVEL 25         \"\r\n";
  const std::string notes =
      "   NOTE: A q VALUE OF .999 DENOTES VALUE FROM TABLE WITH LIFE EXPECTANCY LESS THAN 20 "
      "(EXTENDED MODEL LIFE TABLES)\r\n"
      "               \"      .000                       \"                       GREATER "
      "THAN 100\r\n";
  EXPECT_NE(old_report.find(cd_notes), std::string::npos);
  EXPECT_EQ(new_report.find(cd_notes), std::string::npos);
  EXPECT_EQ(new_report.find("GREATER THAN 75"), std::string::npos);
  std::size_t at = new_report.find(notes);
  ASSERT_NE(at, std::string::npos) << new_report;
  EXPECT_NE(new_report.find(notes, at + 1), std::string::npos);  // both sections
}

}  // namespace
}  // namespace zelk
