/*
 * Tests the table maker at three levels: the csv reader and text writers called directly, the
 * committed and built table files read back against their csv, and the program run through the
 * shell. The reader is tested with a made-up csv that is valid as it stands, so each refusal case
 * changes that csv and looks for the matching message. Paths of the data, the csv files and the
 * program come from macros set by the build.
 */
#include "tools/mktab/life_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace mktab {
namespace {

namespace fs = std::filesystem;

using test_support::file_bytes;

// Binary mode, so the CR LF ends made by join reach the program unchanged.
void write_bytes(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A scratch folder that disappears with the test.
using ScratchFolder = test_support::TempFolder;

// A valid csv with made-up figures: row r of every table has q = (N + 1 - r) * 0.01 plus a
// small step per age, so every column falls and every value lies in (0, 1).
std::vector<std::string> synthetic_csv_lines() {
  std::vector<std::string> lines = {"sex,family,family_name,row,e0,q1,q2,q3,q5,q10,q15,q20"};
  for (int sex = 1; sex <= 3; ++sex) {
    for (int family = 1; family <= 9; ++family) {
      // The row count comes from the code under test, so the made-up tables have the 1983 sizes.
      const int n = rows_per_table(family);
      for (int row = 1; row <= n; ++row) {
        // One e0 of 50.00 serves for every row, because the 1983 set accepts any number there.
        std::string line = std::to_string(sex) + "," + std::to_string(family) + "," +
                           std::string(family_name(family)) + "," + std::to_string(row) + ",50.00";
        for (int j = 0; j < 7; ++j) {
          char value[16];
          // Row 1 of a 41-row table has q1 = 41 * 1000 + 5, written 0.41005; row 41 has 1005,
          // written 0.01005. The step between rows (1000) is larger than the whole spread over the
          // ages (60).
          std::snprintf(value, sizeof value, ",0.%05d", (n + 1 - row) * 1000 + j * 10 + 5);
          line += value;
        }
        lines.push_back(line);
      }
    }
  }
  return lines;
}

// Each line gets the line end, the last one included; an empty list gives an empty text.
std::string join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Index of the csv line holding (sex, family, row) in the synthetic csv.
size_t line_index(int sex, int family, int row) {
  size_t index = 1;
  for (int s = 1; s <= 3; ++s) {
    for (int f = 1; f <= 9; ++f) {
      if (s == sex && f == family) return index + row - 1;
      index += rows_per_table(f);
    }
  }
  // Reached only for a sex or family outside the tables; 0 is the header's index.
  return 0;
}

// Replaces field k (0-based) of a csv line.
void set_field(std::string& line, int k, const std::string& value) {
  // Steps over k commas. The field must exist: after a failed find, npos + 1 is 0 and the search
  // would begin again at the start of the line.
  size_t start = 0;
  for (int i = 0; i < k; ++i) start = line.find(',', start) + 1;
  size_t end = line.find(',', start);
  // The last field has no comma after it, so the rest of the line is replaced.
  line.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

// The message of the refusal, or an empty string when the csv is accepted. Other exceptions pass
// through and fail the test.
std::string refusal(const std::string& text) {
  std::istringstream in(text);
  try {
    read_qx_csv(in);
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

TEST(ReadQxCsv, AcceptsTheSyntheticTableWithEitherLineEnd) {
  for (const char* end : {"\r\n", "\n"}) {
    std::istringstream in(join(synthetic_csv_lines(), end));
    ModelLifeTables tables = read_qx_csv(in);
    EXPECT_EQ(tables.rows[0][0].size(), 41u);
    // Sex 3, family 9: the indices are the csv's numbers minus one.
    EXPECT_EQ(tables.rows[2][8].size(), 25u);
    EXPECT_EQ(tables.rows[0][0][0][0], 41005);  // 0.41005
    // Row 25 of 25, q20: (25 + 1 - 25) * 1000 + 6 * 10 + 5 = 1065.
    EXPECT_EQ(tables.rows[2][8][24][6], 1065);  // 0.01065
  }
}

TEST(ReadQxCsv, LineOrderDoesNotMatter) {
  std::vector<std::string> lines = synthetic_csv_lines();
  std::reverse(lines.begin() + 1, lines.end());
  std::istringstream in(join(lines));
  // Sex 2, family 5, row 41, q5: 1000 + 3 * 10 + 5 = 1035, the same as with the lines in order.
  EXPECT_EQ(read_qx_csv(in).rows[1][4][40][3], 1035);
}

// One fault: mutate makes it in a fresh copy of the valid csv lines, and message is looked for
// anywhere in the text of the refusal.
struct BadInput {
  const char* name;
  std::function<void(std::vector<std::string>&)> mutate;
  const char* message;  // a part of the refusal
};

// googletest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const BadInput& input, std::ostream* out) {
  *out << input.name;
}

class RefusedInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RefusedInput, IsRefusedWithItsReason) {
  std::vector<std::string> lines = synthetic_csv_lines();
  GetParam().mutate(lines);
  std::string why = refusal(join(lines));
  // An accepted csv gives an empty refusal, in which no message can be found, so that fails here
  // as well.
  EXPECT_NE(why.find(GetParam().message), std::string::npos) << "refusal: \"" << why << "\"";
}

// Returns a change to be applied later. The row is the one the line has before the change; fields
// count from 0: 0 sex, 1 family, 2 name, 3 row, 4 e0, 5 to 11 the values q1 to q20. The arguments
// are captured by copy because they are gone by the time the change runs.
auto set(int sex, int family, int row, int field, std::string value) {
  return [=](std::vector<std::string>& lines) {
    set_field(lines[line_index(sex, family, row)], field, value);
  };
}

// Both rows are included, hence the + 1 on the end. The positions assume the complete csv, so this
// must run before any other lines are removed.
auto erase_rows(int sex, int family, int first, int last) {
  return [=](std::vector<std::string>& lines) {
    lines.erase(lines.begin() + line_index(sex, family, first),
                lines.begin() + line_index(sex, family, last) + 1);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInput,
    ::testing::Values(
        // Malformed lines.
        BadInput{"EmptyFile", [](auto& l) { l.clear(); }, "the file is empty"},
        BadInput{"WrongHeader", [](auto& l) { l[0] = "sex,family,row,q1"; }, "line 1: header"},
        BadInput{"MissingField", [](auto& l) { l[5] = l[5].substr(0, l[5].rfind(',')); },
                 "line 6: has 11 fields, not 12"},
        BadInput{"ExtraField", [](auto& l) { l[5] += ",0.00100"; },
                 "line 6: has 13 fields, not 12"},
        BadInput{"NotANumber", set(1, 2, 3, 8, "0.2x000"), "q5 \"0.2x000\" is not a decimal"},
        BadInput{"SixDecimals", set(1, 2, 3, 5, "0.123456"), "is not a decimal number of at most"},
        BadInput{"Exponent", set(1, 2, 3, 5, "1e-2"), "is not a decimal"},
        BadInput{"EmptyValue", set(3, 9, 25, 11, ""), "q20 \"\" is not a decimal"},
        BadInput{"SexCode", set(1, 1, 1, 0, "4"), "sex \"4\" is not 1, 2 or 3"},
        BadInput{"FamilyNumber", set(1, 1, 1, 1, "0"), "family \"0\" is not 1 to 9"},
        BadInput{"FamilyName", set(2, 7, 1, 2, "NORTH"),
                 "family name \"NORTH\" does not match family 7 (SOUTH)"},
        BadInput{"RowNotAWholeNumber", set(1, 1, 1, 3, "1.5"), "row \"1.5\" is not a whole"},
        BadInput{"BadE0", set(1, 1, 1, 4, "abc"), "e0 \"abc\" is not a decimal"},
        BadInput{"EmptyLineInside", [](auto& l) { l.insert(l.begin() + 10, ""); },
                 "line 11: empty line inside the table"},
        // Values outside (0, 1).
        BadInput{"Zero", set(1, 6, 25, 5, "0.00000"), "q1 0.00000 is not strictly between 0 and 1"},
        BadInput{"One", set(2, 1, 1, 11, "1.00000"), "q20 1.00000 is not strictly between"},
        BadInput{"Negative", set(2, 1, 41, 7, "-0.00010"), "q3 -0.00010 is not strictly between"},
        BadInput{"Large", set(2, 1, 1, 6, "3.5"), "q2 3.5 is not strictly between"},
        // Rows per table.
        BadInput{"RowBeyondTessaravendillTable", set(1, 3, 41, 3, "42"),
                 "row 42 is outside 1..41 of sex 1, family 3 (SO ASIAN)"},
        BadInput{"RowBeyondCoaleDemenyTable", set(3, 8, 25, 3, "26"),
                 "row 26 is outside 1..25 of sex 3, family 8 (EAST)"},
        BadInput{"RowZero", set(3, 8, 1, 3, "0"), "row 0 is outside 1..25"},
        BadInput{"DuplicateRow", set(1, 1, 18, 3, "17"),
                 "row 17 of sex 1, family 1 (LATIN AM) was already given on line 18"},
        BadInput{"MissingRow", erase_rows(1, 5, 17, 17),
                 "sex 1, family 5 (GENERAL) has 40 of its 41 rows; row 17 is missing"},
        BadInput{"MissingLastRow", erase_rows(2, 9, 25, 25),
                 "sex 2, family 9 (WEST) has 24 of its 25 rows; row 25 is missing"},
        BadInput{"MissingTable", erase_rows(2, 3, 1, 41), "no rows for sex 2, family 3 (SO ASIAN)"},
        BadInput{"HeaderOnly", [](auto& l) { l.resize(1); },
                 "no rows for sex 1, family 1 (LATIN AM)"},
        // Columns that do not fall strictly.
        BadInput{"TieDownAColumn", set(2, 6, 11, 8, "0.16035"),
                 "sex 2, family 6 (NORTH), q5: row 11 (0.16035) is not below row 10 (0.16035)"},
        BadInput{"RiseDownAColumn", set(3, 4, 41, 5, "0.02010"),
                 "sex 3, family 4 (FAR EAST), q1: row 41 (0.02010) is not below row 40 (0.02005)"},
        BadInput{"RiseAtTheTop", set(1, 9, 2, 11, "0.30000"),
                 "q20: row 2 (0.30000) is not below row 1 (0.25065)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same values go through both layouts, which differ only in the label: five columns for "E0
// 35", seven for "LEVEL 1", so every value moves right by two.
TEST(TableFileText, PlacesEveryValueInItsColumns) {
  std::vector<TableRow> rows = {{20420, 26279, 29875, 33647, 36809, 38401, 40511}};
  EXPECT_EQ(table_file_text(1, rows),
            "E0 35  0.20420  0.26279  0.29875           0.33647  0.36809  0.38401  0.40511\r\n");
  EXPECT_EQ(table_file_text(9, rows),
            "LEVEL 1  0.20420  0.26279  0.29875           0.33647  0.36809  0.38401  0.40511\r\n");
}

// --- The committed files -----------------------------------------------------------------

// One value field read as the engine reads it: blanks ignored; with a point the value is
// taken as written, without one the last five digits are decimals.
double read_value_field(const std::string& record, int first_column) {
  std::string field = record.substr(first_column - 1, 7);
  std::string digits;
  for (char c : field) {
    if (c != ' ') digits += c;
  }
  if (digits.find('.') != std::string::npos) return std::stod(digits);
  return std::stod(digits) / 100000.0;
}

// The first column of each value field, Tessaravendill files; Coale-Demeny files are two
// columns further right.
constexpr std::array<int, 7> kTessaravendillColumns = {8, 17, 26, 44, 53, 62, 71};

std::vector<std::string> records_of(const fs::path& path) {
  std::string text = file_bytes(path);
  std::vector<std::string> records;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void; the
    // break then ends the loop. A missing file reads as empty and gives no records.
    EXPECT_NE(end, std::string::npos) << path << ": last record has no CR LF";
    if (end == std::string::npos) break;
    records.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

// Reads straight from the committed file, without the csv or the reader under test. A row the file
// doesn't have makes at() throw, which fails the test.
std::array<double, 7> committed_row(int sex, int family, int row) {
  std::vector<std::string> records =
      records_of(fs::path(MKTAB_DATA_DIR) / table_file_name(sex, family));
  const std::string& record = records.at(row - 1);
  std::array<double, 7> values;
  for (int j = 0; j < 7; ++j) {
    values[j] = read_value_field(record, kTessaravendillColumns[j] + (family >= 6 ? 2 : 0));
  }
  return values;
}

// The 27 files in `folder` hold every value of `tables`, `rows(family)` records each, in the
// layout of the 1983 files.
template <class Rows>
void expect_files_hold(const fs::path& folder, const ModelLifeTables& tables, Rows rows) {
  for (int sex = 1; sex <= 3; ++sex) {
    for (int family = 1; family <= 9; ++family) {
      std::string name = table_file_name(sex, family);
      std::vector<std::string> records = records_of(folder / name);
      // The expected count is a callable, since it depends on the family in the 1983 set but not
      // in the extended one. A failed ASSERT leaves this function only; the calling test goes on.
      ASSERT_EQ(static_cast<int>(records.size()), rows(family)) << name;
      for (size_t r = 0; r < records.size(); ++r) {
        // The last value starts at column 71 and is seven wide, which ends the record at column
        // 77, or 79 with the wider label. The check also ensures that the fields read below lie
        // inside the record.
        ASSERT_EQ(records[r].size(), family >= 6 ? 79u : 77u) << name << " record " << r + 1;
        for (int j = 0; j < 7; ++j) {
          int column = kTessaravendillColumns[j] + (family >= 6 ? 2 : 0);
          // Rounding brings the field back to the integer unit of the tables; the product in
          // floating point may fall just beside the whole number.
          EXPECT_EQ(std::lround(read_value_field(records[r], column) * 100000),
                    tables.rows[sex - 1][family - 1][r][j])
              << name << " record " << r + 1 << " value " << j + 1;
        }
      }
    }
  }
}

TEST(CommittedTables, EveryValueReadsBackToTheCsv) {
  std::ifstream csv(MKTAB_QX_CSV);
  // Stops here with the path; otherwise the reader would only report an empty file.
  ASSERT_TRUE(csv) << "cannot open " << MKTAB_QX_CSV;
  ModelLifeTables tables = read_qx_csv(csv);
  expect_files_hold(MKTAB_DATA_DIR, tables, [](int family) { return rows_per_table(family); });
}

// Leaves out q10 and q15, for which there are no figures below.
struct SpotCheck {
  int sex, family, row;
  double q1, q2, q3, q5, q20;
};

// The spot checks published with the source tables.
TEST(CommittedTables, MatchThePublishedSpotChecks) {
  const SpotCheck checks[] = {
      {1, 9, 13, 0.14015, 0.16682, 0.18358, 0.20154, 0.24677},  // CD West, males
      {3, 9, 13, 0.12973, 0.15697, 0.17403, 0.19226, 0.23922},  // CD West, both sexes
      {1, 5, 1, 0.19994, 0.24854, 0.27942, 0.31313, 0.38456},   // GENERAL, males
      {1, 5, 41, 0.02047, 0.02199, 0.02306, 0.02436, 0.02866},  // GENERAL, males
      {2, 5, 2, 0.16024, 0.21397, 0.24873, 0.28752, 0.37356},   // GENERAL, females
  };
  for (const SpotCheck& c : checks) {
    std::array<double, 7> v = committed_row(c.sex, c.family, c.row);
    // Adds the file and row to each failure message of this round of the loop.
    SCOPED_TRACE(table_file_name(c.sex, c.family) + " row " + std::to_string(c.row));
    EXPECT_DOUBLE_EQ(v[0], c.q1);
    EXPECT_DOUBLE_EQ(v[1], c.q2);
    EXPECT_DOUBLE_EQ(v[2], c.q3);
    EXPECT_DOUBLE_EQ(v[3], c.q5);
    // Index 6 is q20; 4 and 5 are the ages without a figure.
    EXPECT_DOUBLE_EQ(v[6], c.q20);
  }
  // West females, level 13, from the 1983 tables; GENERAL at e0 55 from the abridged source.
  EXPECT_DOUBLE_EQ(committed_row(2, 9, 13)[0], 0.11879);
  // Index 3 is q5.
  EXPECT_DOUBLE_EQ(committed_row(2, 9, 13)[3], 0.18252);
  // Row 21 of a Tessaravendill table is e0 35 + 20 = 55.
  EXPECT_DOUBLE_EQ(committed_row(1, 5, 21)[0], 0.09367);
  EXPECT_DOUBLE_EQ(committed_row(2, 5, 21)[3], 0.13917);
}

// --- The program -------------------------------------------------------------------------

int run_mktab(const std::string& csv, const fs::path& out, const fs::path& messages) {
  std::string command = std::string("'") + MKTAB_PROGRAM + "' '" + csv + "' '" + out.string() +
                        "' 2>'" + messages.string() + "'";
  return std::system(command.c_str());
}

TEST(MktabProgram, RegeneratesTheCommittedFilesByteForByte) {
  ScratchFolder scratch;
  fs::path out = scratch.path() / "tables";
  // Must hold before the folder is listed, as directory_iterator throws when the folder isn't
  // there.
  ASSERT_EQ(run_mktab(MKTAB_QX_CSV, out, scratch.path() / "messages"), 0)
      << file_bytes(scratch.path() / "messages");
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    ++files;
    fs::path committed = fs::path(MKTAB_DATA_DIR) / entry.path().filename();
    EXPECT_EQ(file_bytes(entry.path()), file_bytes(committed)) << committed;
  }
  // The loop only looks at files that were made; the count is what notices one that is missing or
  // extra. The 1983 set has no description file, so 27 is the full number.
  EXPECT_EQ(files, 27);
}

TEST(MktabProgram, RefusesBadInputAndWritesNothing) {
  ScratchFolder scratch;
  std::vector<std::string> lines = synthetic_csv_lines();
  set(1, 1, 2, 5, "0.41005")(lines);  // a tie down the q1 column of TAB11
  // Row 1 of the first table has q1 = 0.41005, and row 2 now has the same. The fault shows only in
  // the check of whole columns, after every line has been read and stored.
  write_bytes(scratch.path() / "bad.csv", join(lines));
  fs::path out = scratch.path() / "tables";
  EXPECT_NE(run_mktab((scratch.path() / "bad.csv").string(), out, scratch.path() / "messages"), 0);
  // The output folder itself must be absent, which shows that the input was refused before
  // anything was created.
  EXPECT_FALSE(fs::exists(out));
  std::string messages = file_bytes(scratch.path() / "messages");
  EXPECT_NE(messages.find("q1: row 2 (0.41005) is not below row 1 (0.41005)"), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("nothing written"), std::string::npos) << messages;
}

TEST(MktabProgram, RefusesAMissingCsvAndWrongArguments) {
  ScratchFolder scratch;
  fs::path messages = scratch.path() / "messages";
  // The output folder here is the scratch folder, so a table written by mistake would be counted
  // at the end of the test.
  EXPECT_NE(run_mktab((scratch.path() / "none.csv").string(), scratch.path(), messages), 0);
  EXPECT_NE(file_bytes(messages).find("cannot open"), std::string::npos);
  // No arguments at all. This run writes to the same messages file and replaces the text of the
  // first.
  std::string command = std::string("'") + MKTAB_PROGRAM + "' 2>'" + messages.string() + "'";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(file_bytes(messages).find("usage: mktab <qx.csv> <output folder>"), std::string::npos);
  // Only the messages file is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

// --- The extended set ---------------------------------------------------------------------

// The 27 files made at build time hold qx-extended.csv's every value in the 1983 set's
// columns, 33 rows each, and the folder says what it holds.
TEST(ExtendedTables, EveryValueReadsBackToTheCsv) {
  std::ifstream csv(MKTAB_QX_EXTENDED_CSV);
  ASSERT_TRUE(csv) << "cannot open " << MKTAB_QX_EXTENDED_CSV;
  ModelLifeTables tables = read_qx_csv(csv, Set::extended);
  // The same 33 for every family, so the argument is ignored.
  expect_files_hold(MKTAB_EXTENDED_DIR, tables, [](int) { return 33; });
  // The description must match byte for byte what set_file_text makes from the csv.
  EXPECT_EQ(file_bytes(fs::path(MKTAB_EXTENDED_DIR) / std::string(kSetFileName)),
            set_file_text(tables));
  // The rows the source names: West females at e0 80, and at e0 50 against the 1983 level.
  EXPECT_EQ(tables.rows[1][8][24][3], 1202);
  // Index 24 is row 25: 17.5 + 2.5 * 25 = 80, or 8000000 in units of 0.00001.
  EXPECT_EQ(tables.e0[1][8][24], 8000000);
}

TEST(ExtendedTables, DescriptionAndLabels) {
  ModelLifeTables tables;
  tables.set = Set::extended;
  // set_file_text takes the number of rows from the first table only, so the others can stay
  // empty.
  tables.rows[0][0].resize(33);
  const std::string text = set_file_text(tables);
  EXPECT_NE(text.find("\nset extended\nrows 33\ne0 20.0 22.5 25.0 "), std::string::npos) << text;
  EXPECT_NE(text.find(" 97.5 100.0\n"), std::string::npos) << text;
  // Identical rows would be refused by the reader, but table_file_text writes what it is given,
  // and here only the labels should differ.
  std::vector<TableRow> rows(33, {20420, 26279, 29875, 33647, 36809, 38401, 40511});
  const std::string tessaravendill = table_file_text(1, rows, Set::extended);
  const std::string coale_demeny = table_file_text(9, rows, Set::extended);
  // One whole record of 77 columns, its CR LF, and the first 6 characters of the next make 85.
  EXPECT_EQ(tessaravendill.substr(0, 85),
            " 20.0  0.20420  0.26279  0.29875           0.33647  0.36809  0.38401  0.40511\r\n"
            " 22.5 ");
  // The last record: 79 columns and CR LF, 81 in all. "100.0" is right-aligned in seven columns.
  EXPECT_EQ(coale_demeny.substr(coale_demeny.size() - 81),
            "  100.0  0.20420  0.26279  0.29875           0.33647  0.36809  0.38401  0.40511\r\n");
}

// The extended csv: 33 rows in every family, row r at e0 17.5 + 2.5 r.
std::vector<std::string> synthetic_extended_lines() {
  std::vector<std::string> lines = {"sex,family,family_name,row,e0,q1,q2,q3,q5,q10,q15,q20"};
  for (int sex = 1; sex <= 3; ++sex)
    for (int family = 1; family <= 9; ++family)
      for (int row = 1; row <= 33; ++row) {
        char line[160];
        // The e0 is worked out here and not by calling extended_row_e0, so an error in that
        // function would show as a refusal.
        std::snprintf(line, sizeof line, "%d,%d,%s,%d,%.1f", sex, family,
                      std::string(family_name(family)).c_str(), row, 17.5 + 2.5 * row);
        std::string text = line;
        for (int j = 0; j < 7; ++j) {
          char value[16];
          // The same pattern as in the 1983 csv with 33 rows: q1 runs from 0.33005 in row 1 down
          // to 0.01005 in row 33.
          std::snprintf(value, sizeof value, ",0.%05d", (34 - row) * 1000 + j * 10 + 5);
          text += value;
        }
        lines.push_back(text);
      }
  return lines;
}

TEST(ExtendedTables, RefusesRowsOfTheWrongCountOrE0) {
  // Does the same as refusal() above, but reads the text as the extended set.
  auto refused = [](const std::vector<std::string>& lines) {
    std::istringstream in(join(lines));
    try {
      read_qx_csv(in, Set::extended);
    } catch (const InputError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  std::vector<std::string> lines = synthetic_extended_lines();
  // The unchanged csv must pass, so that the refusals below come from the one change made in each.
  EXPECT_EQ(refused(lines), "");
  std::vector<std::string> wrong_e0 = lines;
  set_field(wrong_e0[5], 4, "30.5");  // sex 1, LATIN AM, row 5
  EXPECT_EQ(refused(wrong_e0),
            "line 6: e0 30.5 of row 5 is not 30.00000, the e0 of that row of the extended set");
  std::vector<std::string> short_table = lines;
  // The header is at index 0, so row 33 of the first table is at index 33. The lines after it move
  // up, which the reader doesn't mind.
  short_table.erase(short_table.begin() + 33);  // sex 1, LATIN AM, row 33
  EXPECT_EQ(refused(short_table),
            "sex 1, family 1 (LATIN AM) has 32 of its 33 rows; row 33 is missing");
  // The 1983 set's csv is not the extended set's.
  std::ifstream csv(MKTAB_QX_CSV);
  std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
  std::istringstream in(text);
  // The message is left open, as several rules apply: rows past 33 are out of range, and the e0 of
  // a row differs between the sets.
  EXPECT_THROW(read_qx_csv(in, Set::extended), InputError);
}

TEST(MktabProgram, MakesTheExtendedFolderAndTheEngineE0Source) {
  ScratchFolder scratch;
  fs::path out = scratch.path() / "extended";
  std::string command = std::string("'") + MKTAB_PROGRAM + "' --extended '" +
                        MKTAB_QX_EXTENDED_CSV + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    ++files;
    // Compares with the folder made during the build, so two runs on the same csv must give the
    // same bytes.
    EXPECT_EQ(file_bytes(entry.path()),
              file_bytes(fs::path(MKTAB_EXTENDED_DIR) / entry.path().filename()))
        << entry.path();
  }
  // The 27 table files and the set's description.
  EXPECT_EQ(files, 28);
  // The 1983 csv gives the e0 of the Coale-Demeny rows: West males level 13, 47.08.
  fs::path source = scratch.path() / "e0.cc";
  // With --e0-source the second argument names a single source file, not a folder.
  command = std::string("'") + MKTAB_PROGRAM + "' --e0-source '" + MKTAB_QX_CSV + "' '" +
            source.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = file_bytes(source);
  EXPECT_NE(text.find("const CoaleDemenyE0 kCoaleDemenyE0_1983"), std::string::npos);
  // Three neighbouring levels in one search, which also checks the separator and the five
  // decimals.
  EXPECT_NE(text.find("44.51000, 47.08000, 49.55000"), std::string::npos) << text;
}

}  // namespace
}  // namespace mktab
