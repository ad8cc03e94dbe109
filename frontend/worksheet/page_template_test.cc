/*
 * Tests the template reader on small handmade templates and on the templates shipped with the
 * program. make_template wraps given field records in a valid head, so that a test varies just the
 * part it is about, and reader_of feeds the text to read_template line by line. The fault cases
 * are a table of bad records and the message part each must produce. Shipped templates first pass
 * the layout checks of expect_sound_page and are then compared, as sets of grid slots, with the
 * record columns expected for their page.
 */
#include "frontend/worksheet/page_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "frontend/worksheet/grid.h"
#include "tests/support/file_bytes.h"

namespace worksheet {
namespace {

LineReader reader_of(const std::string& text) {
  // LineReader is a std::function and needs a copyable callable, which a stream is not; the shared
  // pointer also keeps the stream alive after this function returns.
  auto stream = std::make_shared<std::istringstream>(text);
  return [stream](std::string& line) {
    if (!std::getline(*stream, line)) return false;
    // std::getline strips only the line feed, so the carriage return of a CRLF file is removed
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
}

std::string read_file(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(NUVIR_DATA_DIR) / name;
  EXPECT_TRUE(std::filesystem::exists(path)) << name;
  return test_support::file_bytes(path);
}

// A template of 23 image lines, the given marker lines, page count 2, two skipped lines and
// the given field records.
std::string make_template(const std::string& records, const std::string& markers = "") {
  std::string t;
  for (int i = 1; i <= kImageLines; ++i) t += "image line " + std::to_string(i) + "\n";
  return t + markers + "2\nskipped\nskipped\n" + records;
}

const char* kTwoFields = "1,2,2,5,10,3,11,5,N\n2,1,1,6,5,1,1,72,C\n";

TEST(PageTemplate, ReadsImageMarkersPageCountAndFields) {
  PageTemplate t = read_template("t.res", reader_of(make_template(kTwoFields, "* 05\n*  9 x\n")));
  ASSERT_EQ(t.image.size(), 23u);
  EXPECT_EQ(t.image[22], "image line 23");
  EXPECT_EQ(t.marker_lines, (std::vector<int>{6, 10}));
  EXPECT_EQ(t.page_count, 2);
  ASSERT_EQ(t.fields.size(), 2u);
  const Field& f = t.fields[0];
  EXPECT_EQ(f.next, 2);
  EXPECT_EQ(f.screen_row, 5);
  EXPECT_EQ(f.screen_col, 10);
  EXPECT_EQ(f.grid_line, 3);
  EXPECT_EQ(f.grid_col, 11);
  EXPECT_EQ(f.width, 5);
  EXPECT_TRUE(f.numeric());
  EXPECT_FALSE(t.fields[1].numeric());
}

// One record is spread as 4 + 3 + 2 values over three lines; the blank line at the end must not
// add a tenth.
TEST(PageTemplate, ValuesMaySpreadOverLinesAndCarryBlanks) {
  PageTemplate t =
      read_template("t.res", reader_of(make_template("1, 1, 1, 5\n 10 ,3,11\n5,N\n\n")));
  ASSERT_EQ(t.fields.size(), 1u);
  EXPECT_EQ(t.fields[0].screen_col, 10);
  EXPECT_EQ(t.fields[0].type, "N");
}

TEST(PageTemplate, SeventyFiveFieldsAreReadAndASeventySixthEndsTheProgram) {
  auto records = [](int n) {
    std::string r;
    // All records sit on the same cell and link to field 1. That is enough here, since
    // read_template checks ranges and not overlaps.
    for (int i = 1; i <= n; ++i) r += std::to_string(i) + ",1,1,1,1,1,1,1,C\n";
    return r;
  };
  EXPECT_EQ(read_template("t.res", reader_of(make_template(records(75)))).fields.size(), 75u);
  try {
    read_template("t.res", reader_of(make_template(records(76))));
    FAIL();
  } catch (const TooManyFields& e) {
    EXPECT_STREQ(e.what(), " Error in program. Increase dimensions past 75 values ");
  }
}

TEST(PageTemplate, EndingBeforeTheFieldRecordsIsNotATemplate) {
  std::string full = make_template(kTwoFields);
  // The cut falls right after the page-count line, so the first of the two lines that must follow
  // it is missing.
  std::string cut = full.substr(0, full.find("skipped\nskipped"));
  EXPECT_THROW(read_template("t.res", reader_of(cut)), TemplateTooShort);
}

struct FaultCase {
  std::string records;
  std::string markers;
  std::string fault;  // part of the message
};

// The fault text is looked for as a part of the message, because the message also carries the
// record and its place in the file.
class PageTemplateFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PageTemplateFault, IsRefusedWithAMessageNamingTheTemplateAndTheFault) {
  const FaultCase& c = GetParam();
  try {
    read_template("e2c-zelk.res", reader_of(make_template(c.records, c.markers)));
    FAIL() << "accepted";
  } catch (const TemplateFault& e) {
    EXPECT_EQ(e.name, "e2c-zelk.res");
    EXPECT_NE(e.fault.find(c.fault), std::string::npos) << e.fault;
    EXPECT_NE(std::string(e.what()).find("e2c-zelk.res"), std::string::npos);
  }
}

// The range cases lie just outside a limit, such as rows 0 and 24 around 1 to 23, while the other
// values of the record stay valid. In "1O" the second character is the letter O.
INSTANTIATE_TEST_SUITE_P(
    Checks, PageTemplateFault,
    ::testing::Values(
        FaultCase{"1,1,1,0,10,3,11,5,N\n", "", "screen row 0 is outside 1 to 23"},
        FaultCase{"1,1,1,24,10,3,11,5,N\n", "", "screen row 24 is outside 1 to 23"},
        FaultCase{"1,1,1,5,0,3,11,5,N\n", "", "screen column 0 is below 1"},
        FaultCase{"1,1,1,5,71,3,1,10,N\n", "", "screen column 71 + width 10 = 81, past 80"},
        FaultCase{"1,1,1,5,10,0,11,5,N\n", "", "grid line 0 is outside 1 to 20"},
        FaultCase{"1,1,1,5,10,21,11,5,N\n", "", "grid line 21 is outside 1 to 20"},
        FaultCase{"1,1,1,5,10,3,64,10,N\n", "", "grid column 64 + width 10 - 1 = 73, past 72"},
        FaultCase{"1,1,1,5,10,3,0,5,N\n", "", "grid column 0 is below 1"},
        FaultCase{"1,1,1,5,10,3,11,0,N\n", "", "width 0 is outside 1 to 72"},
        FaultCase{"1,2,1,5,10,3,11,5,N\n", "", "next field 2 is outside 1 to 1"},
        FaultCase{"1,1,0,5,10,3,11,5,N\n", "", "previous field 0 is outside 1 to 1"},
        FaultCase{"1,1,1,5,1O,3,11,5,N\n", "", "screen column \"1O\" is not a whole number"},
        FaultCase{"1,1,1,5,10,3,11,,N\n", "", "width \"\" is not a whole number"},
        FaultCase{"1,1,1,5,10,3,11,5\n", "", "the last field record has 8 values"},
        FaultCase{"", "", "there are no field records"},
        FaultCase{"\n\n", "", "there are no field records"},
        FaultCase{kTwoFields, "* 20\n", "puts the EOF marker on grid line 21, outside 1 to 20"}));

TEST(PageTemplate, APageCountOtherThanOneOrTwoIsRefused) {
  std::string t = make_template(kTwoFields);
  // Searching for the digit together with "skipped" finds the page-count line and not the 2 that
  // ends an image line.
  t.replace(t.find("2\nskipped"), 1, "3");
  EXPECT_THROW(read_template("t.res", reader_of(t)), TemplateFault);
}

// The templates shipped in data/: every field must stand on the record columns of the data
// set, so that a saved worksheet reads back in the engine as typed.
struct Slot {
  int line, col, width;
  // std::set needs an ordering; the default one compares line, then column, then width.
  auto operator<=>(const Slot&) const = default;
};

std::set<Slot> slots_of(const PageTemplate& t) {
  // A set makes the comparison independent of the order in which a template lists its fields.
  std::set<Slot> s;
  for (const Field& f : t.fields) s.insert({f.grid_line, f.grid_col, f.width});
  return s;
}

PageTemplate shipped(const std::string& name) {
  return read_template(name, reader_of(read_file(name)));
}

// Checks what read_template does not: overlaps, labels hidden under fields, and the Tab chain.
void expect_sound_page(const std::string& name, const PageTemplate& t) {
  SCOPED_TRACE(name);
  EXPECT_EQ(t.page_count, 2);
  // No two fields share a grid cell, or a screen cell with a field or its cursor cell.
  std::set<std::pair<int, int>> cells, screen;
  for (const Field& f : t.fields) {
    for (int p = 0; p < f.width; ++p) {
      // insert reports false in second when an earlier field already holds the cell.
      EXPECT_TRUE(cells.insert({f.grid_line, f.grid_col + p}).second) << "grid overlap";
      EXPECT_TRUE(screen.insert({f.screen_row, f.screen_col + p}).second) << "screen overlap";
    }
  }
  // A second loop, because a cursor cell has to be compared with the cells of all fields,
  // including later ones.
  for (const Field& f : t.fields) {
    EXPECT_FALSE(screen.count({f.screen_row, f.screen_col + f.width})) << "cursor cell taken";
    // The image under a field and its cursor cell is blank: no label is hidden by a field.
    const std::string& row = t.image[f.screen_row - 1];
    // The upper bound includes the cursor cell. Columns count from 1, hence row[c - 1], and a
    // column past the end of the image line counts as blank.
    for (int c = f.screen_col; c <= f.screen_col + f.width; ++c)
      EXPECT_TRUE(c > static_cast<int>(row.size()) || row[c - 1] == ' ')
          << "field on row " << f.screen_row << " hides '" << row[c - 1] << "'";
  }
  // Tab walks every field once and comes back; Shift+Tab walks back the same way.
  int n = static_cast<int>(t.fields.size());
  std::set<int> seen;
  int d = 1;
  for (int i = 0; i < n; ++i) {
    seen.insert(d);
    EXPECT_EQ(t.fields[t.fields[d - 1].next - 1].previous, d);
    d = t.fields[d - 1].next;
  }
  // Both checks are needed: with 4 fields, a loop of just 2 would also be back at field 1 after 4
  // steps, but would have seen 2 fields.
  EXPECT_EQ(d, 1);
  EXPECT_EQ(static_cast<int>(seen.size()), n);
}

TEST(ShippedTemplates, PageOneHoldsTheTitleAndTheHeaderFields) {
  PageTemplate t = shipped("e1-zelk.res");
  expect_sound_page("e1-zelk.res", t);
  EXPECT_EQ(slots_of(t),
            (std::set<Slot>{
                {1, 1, 72}, {2, 1, 2}, {2, 4, 4}, {2, 9, 1}, {2, 11, 5}, {2, kDataTypeCell, 1}}));
  for (const Field& f : t.fields) EXPECT_EQ(f.numeric(), f.grid_line == 2);
  EXPECT_EQ(t.marker_lines, std::vector<int>{6});
}

// records holds the grid lines that the page fills, and width the cells of one figure.
struct PageTwo {
  const char* name;
  std::vector<int> records;
  int width;
};

class ShippedPageTwo : public ::testing::TestWithParam<PageTwo> {};

TEST_P(ShippedPageTwo, MapsSevenAgeGroupsOntoTheRecordColumnsOfItsDataType) {
  const PageTwo& c = GetParam();
  PageTemplate t = shipped(c.name);
  expect_sound_page(c.name, t);
  std::set<Slot> expected;
  // With width 10 the seven columns start at 1, 11 and so on to 61, and end at cell 70; with width
  // 6 the last one starts at 37 and ends at cell 42.
  for (int record : c.records)
    for (int k = 1; k <= 7; ++k) expected.insert({record, 1 + c.width * (k - 1), c.width});
  EXPECT_EQ(slots_of(t), expected);
  for (const Field& f : t.fields) EXPECT_TRUE(f.numeric());
  // The marker follows record 5, so a type 4 or 5 data set keeps the record the engine needs.
  EXPECT_EQ(t.marker_lines, std::vector<int>{6});
  // Each screen row is one age group: all of its fields are the same field of their records.
  for (const Field& f : t.fields)
    for (const Field& g : t.fields)
      if (f.screen_row == g.screen_row) {
        EXPECT_EQ(f.grid_col, g.grid_col);
      }
  // Enter and Down go down a column of figures, Tab across the row of an age group.
  for (int d = 1; d < static_cast<int>(t.fields.size()); ++d) {
    const Field& f = t.fields[d - 1];
    // Seven fields make one screen column, so after field 7, 14 and so on the next one starts a
    // new column and is not compared.
    if (d % 7 != 0) {
      EXPECT_EQ(t.fields[d].screen_col, f.screen_col);
      EXPECT_EQ(t.fields[d].screen_row, f.screen_row + 1);
    }
    const Field& next = t.fields[f.next - 1];
    // The last seven fields form the rightmost column, where Tab has to leave the row.
    if (d <= static_cast<int>(t.fields.size()) - 7) {
      EXPECT_EQ(next.screen_row, f.screen_row);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DataTypes, ShippedPageTwo,
                         ::testing::Values(PageTwo{"e2a-zelk.res", {3, 4, 5}, 10},
                                           PageTwo{"e2b-zelk.res", {3, 4, 5}, 10},
                                           PageTwo{"e2c-zelk.res", {3, 4, 5}, 10},
                                           PageTwo{"e2d-zelk.res", {3, 4}, 6},
                                           PageTwo{"e2e-zelk.res", {3, 4}, 6}));

}  // namespace
}  // namespace worksheet
