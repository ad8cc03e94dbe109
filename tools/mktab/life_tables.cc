/*
 * Turns a csv of model life tables into checked tables in memory, and those into fixed-column
 * table files, a description of the extended set and a C++ source of e0 values. Reading sizes the
 * tables for the chosen set, checks each data line on its own and stores it, then checks what only
 * the whole input can show: first that no row is missing, then that the columns fall. Figures stay
 * integers in units of 0.00001 between parse_hundredthousandths and decimal_text, so no digit
 * changes on the way. The writers repeat none of these checks and rely on the reader's.
 */
#include "tools/mktab/life_tables.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/vocabulary.h"

namespace mktab {
namespace {

constexpr std::string_view kHeader = "sex,family,family_name,row,e0,q1,q2,q3,q5,q10,q15,q20";
constexpr std::array<std::string_view, kAges> kAgeNames = {"q1",  "q2",  "q3", "q5",
                                                           "q10", "q15", "q20"};
// Five leading fields (sex, family, name, row, e0) and kAges values.
constexpr int kFieldCount = 12;
// Tied to the unit of Hundredthousandths: the factor 100000 and the padding to 5 in decimal_text
// must change along with it.
constexpr int kDecimals = 5;

[[noreturn]] void refuse_line(int line, const std::string& why) {
  throw InputError("line " + std::to_string(line) + ": " + why);
}

// Needs a family already known to be 1 to 9, since it looks up the name. Gives for example "sex 1,
// family 3 (SO ASIAN)".
std::string table_label(int sex, int family) {
  return "sex " + std::to_string(sex) + ", family " + std::to_string(family) + " (" +
         std::string(family_name(family)) + ")";
}

// The sign is written apart because -10 / 100000 is 0 and would lose it: -10 gives "-0.00010". The
// decimals are padded on the left, so 1035 has the digits "1035", gains one zero and comes out as
// "0.01035".
std::string decimal_text(Hundredthousandths v) {
  std::string decimals = std::to_string(std::abs(v) % 100000);
  decimals.insert(0, 5 - decimals.size(), '0');
  return (v < 0 ? "-" : "") + std::to_string(std::abs(v) / 100000) + "." + decimals;
}

// Empty fields are kept, also after a last comma: "a,,b," gives four fields. The views point into
// the caller's line, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    // For the last field comma is npos; the count is then far too large and substr cuts it at the
    // end of the line.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

bool parse_int(std::string_view text, int& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: from_chars stops without an error at the first character it can't use,
  // so "1.5" would otherwise read as 1.
  return error == std::errc() && end == text.data() + text.size();
}

// A plain decimal number with at most five decimals, read without rounding: optional sign,
// digits, optional point and digits. Returns false for anything else.
bool parse_hundredthousandths(std::string_view text, Hundredthousandths& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses "", "-" and ".", while "5." and ".5" pass with the other part taken as zero.
  if (whole.empty() && fraction.empty()) return false;
  // Four whole digits and five decimals give at most 999999999, which fits a 32-bit int. A sixth
  // decimal is refused, not rounded.
  if (whole.size() > 4 || fraction.size() > kDecimals) return false;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
  }
  int units = 0;
  for (char c : whole) units = units * 10 + (c - '0');
  int decimals = 0;
  // Missing decimals count as zeros: "3.5" has the fraction "5", which becomes 50000, and the
  // result is 350000.
  for (size_t k = 0; k < kDecimals; ++k) {
    decimals = decimals * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
  }
  value = units * 100000 + decimals;
  if (negative) value = -value;
  return true;
}

struct SeenRow {
  int line = 0;  // 0: not seen yet
};

using SeenRows = std::array<std::array<std::vector<SeenRow>, kFamilies>, kSexCodes>;

// One line of the csv after the header, read and checked on its own.
struct CsvRow {
  int sex = 0, family = 0, row = 0;
  Hundredthousandths e0 = 0;
  TableRow values{};
};

// The order of the checks matters: the family must be in range before its name is looked up, and
// both sex and family must be valid before the row's limit and the label in the message are worked
// out. After it returns, the three numbers minus one can be used as indices.
void read_table_key(const std::vector<std::string_view>& fields, int line, Set set, CsvRow& r) {
  if (!parse_int(fields[0], r.sex) || r.sex < 1 || r.sex > kSexCodes) {
    refuse_line(line, "sex \"" + std::string(fields[0]) + "\" is not 1, 2 or 3");
  }
  if (!parse_int(fields[1], r.family) || r.family < 1 || r.family > kFamilies) {
    refuse_line(line, "family \"" + std::string(fields[1]) + "\" is not 1 to 9");
  }
  if (fields[2] != family_name(r.family)) {
    refuse_line(line, "family name \"" + std::string(fields[2]) + "\" does not match family " +
                          std::to_string(r.family) + " (" + std::string(family_name(r.family)) +
                          ")");
  }
  // The limit depends on the set: row 40 of family 1 is valid in the 1983 set (41 rows) but not in
  // the extended one (33).
  const int n = rows_per_table(r.family, set);
  if (!parse_int(fields[3], r.row)) {
    refuse_line(line, "row \"" + std::string(fields[3]) + "\" is not a whole number");
  }
  if (r.row < 1 || r.row > n) {
    refuse_line(line, "row " + std::to_string(r.row) + " is outside 1.." + std::to_string(n) +
                          " of " + table_label(r.sex, r.family));
  }
}

// In the 1983 set any readable number is accepted, as e0 isn't tied to the row number there. In
// the extended set the comparison is between integers: row 5 stands for 17.5 + 12.5 = 30.0, so
// "30", "30.0" and "30.00" all read as 3000000 and pass.
Hundredthousandths read_e0(std::string_view field, int line, Set set, int row) {
  Hundredthousandths e0 = 0;
  if (!parse_hundredthousandths(field, e0)) {
    refuse_line(line, "e0 \"" + std::string(field) + "\" is not a decimal number");
  }
  // Every row of the extended set stands for the same e0 in every family: the engine
  // takes it from the folder's description, not from each file.
  if (set == Set::extended && e0 != std::lround(extended_row_e0(row) * 100000)) {
    refuse_line(line, "e0 " + std::string(field) + " of row " + std::to_string(row) + " is not " +
                          decimal_text(std::lround(extended_row_e0(row) * 100000)) +
                          ", the e0 of that row of the extended set");
  }
  return e0;
}

// Expects the field count to have been checked, since it reads fields 5 to 11 without looking.
TableRow read_qx(const std::vector<std::string_view>& fields, int line) {
  TableRow values{};
  for (int j = 0; j < kAges; ++j) {
    std::string_view field = fields[5 + j];
    if (!parse_hundredthousandths(field, values[j])) {
      refuse_line(line, std::string(kAgeNames[j]) + " \"" + std::string(field) +
                            "\" is not a decimal number of at most 5 decimals");
    }
    // Accepts 1 to 99999, that is 0.00001 to 0.99999. Signs get through the parser, so negative
    // values are stopped here.
    if (values[j] <= 0 || values[j] >= 100000) {
      refuse_line(line, std::string(kAgeNames[j]) + " " + std::string(field) +
                            " is not strictly between 0 and 1");
    }
  }
  return values;
}

CsvRow read_row(std::string_view text, int line, Set set) {
  std::vector<std::string_view> fields = split_fields(text);
  // Must come first: the functions called below index the fields directly.
  if (fields.size() != kFieldCount) {
    refuse_line(line, "has " + std::to_string(fields.size()) + " fields, not " +
                          std::to_string(kFieldCount));
  }
  CsvRow r;
  read_table_key(fields, line, set, r);
  r.e0 = read_e0(fields[4], line, set, r.row);
  r.values = read_qx(fields, line);
  return r;
}

// Every table at its full size, every row not yet seen.
void size_tables(ModelLifeTables& tables, SeenRows& seen) {
  for (int s = 0; s < kSexCodes; ++s) {
    for (int f = 0; f < kFamilies; ++f) {
      // Sized from the same tables.set that read_table_key uses for its row limit, so a row
      // accepted there has a place here.
      tables.rows[s][f].assign(rows_per_table(f + 1, tables.set), TableRow{});
      tables.e0[s][f].assign(rows_per_table(f + 1, tables.set), 0);
      seen[s][f].assign(rows_per_table(f + 1, tables.set), SeenRow{});
    }
  }
}

// The duplicate test comes before the writes. Without it a second line for the same row would
// silently replace the first, and check_complete couldn't tell.
void store_row(ModelLifeTables& tables, SeenRows& seen, const CsvRow& r, int line) {
  SeenRow& earlier = seen[r.sex - 1][r.family - 1][r.row - 1];
  if (earlier.line != 0) {
    refuse_line(line, "row " + std::to_string(r.row) + " of " + table_label(r.sex, r.family) +
                          " was already given on line " + std::to_string(earlier.line));
  }
  earlier.line = line;
  tables.rows[r.sex - 1][r.family - 1][r.row - 1] = r.values;
  tables.e0[r.sex - 1][r.family - 1][r.row - 1] = r.e0;
}

// Reads the lines after the header into the tables; returns the number of lines read.
int read_lines(std::istream& in, ModelLifeTables& tables, SeenRows& seen) {
  std::string text;
  int line = 0;
  bool blank_seen = false;
  while (std::getline(in, text)) {
    ++line;
    // getline removes only the LF; dropping a CR here lets files with either line end pass.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Empty lines are only remembered at first. They are allowed at the end of the file and become
    // a fault once a line with text follows.
    if (text.empty()) {
      blank_seen = true;
      continue;
    }
    if (blank_seen) refuse_line(line - 1, "empty line inside the table");
    if (line == 1) {
      if (text != kHeader) refuse_line(1, "header is not \"" + std::string(kHeader) + "\"");
      continue;
    }
    store_row(tables, seen, read_row(text, line, tables.set), line);
  }
  // Counts the header and empty lines too, so 0 means that the input held no line at all.
  return line;
}

// Stops at the first incomplete table. A table with no rows gets its own message; otherwise the
// count present and the lowest missing row are given.
void check_complete(const SeenRows& seen) {
  for (int sex = 1; sex <= kSexCodes; ++sex) {
    for (int family = 1; family <= kFamilies; ++family) {
      const std::vector<SeenRow>& rows_seen = seen[sex - 1][family - 1];
      int present = 0;
      int first_missing = 0;
      for (int r = 1; r <= static_cast<int>(rows_seen.size()); ++r) {
        if (rows_seen[r - 1].line != 0) {
          ++present;
        } else if (first_missing == 0) {
          first_missing = r;
        }
      }
      if (present == 0) throw InputError("no rows for " + table_label(sex, family));
      if (first_missing != 0) {
        throw InputError(table_label(sex, family) + " has " + std::to_string(present) + " of its " +
                         std::to_string(rows_seen.size()) + " rows; row " +
                         std::to_string(first_missing) + " is missing");
      }
    }
  }
}

// The engine places an estimate by scanning down each column, so each column must fall.
void check_falling(const ModelLifeTables& tables) {
  for (int sex = 1; sex <= kSexCodes; ++sex) {
    for (int family = 1; family <= kFamilies; ++family) {
      const std::vector<TableRow>& rows = tables.rows[sex - 1][family - 1];
      for (int j = 0; j < kAges; ++j) {
        // Starts at the second row and compares it with the one above. Equal values are refused as
        // well. The index counts from 0, so the message adds 1 to name the current row.
        for (size_t r = 1; r < rows.size(); ++r) {
          if (rows[r][j] >= rows[r - 1][j]) {
            throw InputError(table_label(sex, family) + ", " + std::string(kAgeNames[j]) +
                             ": row " + std::to_string(r + 1) + " (" + decimal_text(rows[r][j]) +
                             ") is not below row " + std::to_string(r) + " (" +
                             decimal_text(rows[r - 1][j]) +
                             "); every column must fall strictly from row 1 down");
          }
        }
      }
    }
  }
}

}  // namespace

// Families 1 to 5. Here this decides the row count of the 1983 set and the width and wording of
// the row label. Numbers outside 1 to 9 also give false.
bool is_tessaravendill(int family) {
  return family >= 1 && family <= 5;
}

int rows_per_table(int family) {
  return is_tessaravendill(family) ? 41 : 25;
}

int rows_per_table(int family, Set set) {
  return set == Set::extended ? 33 : rows_per_table(family);
}

double extended_row_e0(int row) {
  // Multiples of 2.5 are exact in a double, so neither rounding to units nor printing one decimal
  // changes the value.
  return 17.5 + 2.5 * row;
}

std::string_view family_name(int family) {
  // Expects 1 to 9. Family 0 would become a huge index through the cast.
  return zelk::vocabulary::kFamilyNames.at(static_cast<std::size_t>(family - 1)).heading;
}

std::string table_file_name(int sex, int family) {
  return "TAB" + std::to_string(sex) + std::to_string(family);
}

ModelLifeTables read_qx_csv(std::istream& in, Set set) {
  ModelLifeTables tables;
  // Set before anything else, because sizing and reading both take it from the tables.
  tables.set = set;
  SeenRows seen;
  size_tables(tables, seen);
  const int lines = read_lines(in, tables, seen);
  // getline ends the loop in the same way at the end of the file and on a read failure; this tells
  // them apart before a partial input is reported as incomplete.
  if (in.bad()) throw InputError("read error");
  if (lines == 0) throw InputError("the file is empty");
  // Must precede check_falling: a row that was never given still holds zeros and would be reported
  // as a column fault.
  check_complete(seen);
  check_falling(tables);
  return tables;
}

// Writes as many records as rows holds, without checking their number. A record is 77 columns wide
// for families 1 to 5 and 79 for the others: label of 5 or 7, three values of 2 + 7, one of 11 +
// 7, and three more of 2 + 7.
std::string table_file_text(int family, const std::vector<TableRow>& rows, Set set) {
  // Column layout: label, then q(1) q(2) q(3) two blanks apart, eleven unused columns, then
  // q(5) q(10) q(15) q(20). Coale-Demeny labels are two columns wider.
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string record;
    if (set == Set::extended) {
      // The row's e0, right-aligned in the label's columns ("100.0" fills five).
      char e0[16];
      std::snprintf(e0, sizeof e0, "%*.1f", is_tessaravendill(family) ? 5 : 7,
                    extended_row_e0(static_cast<int>(r) + 1));
      record = e0;
    } else {
      // The row's e0 (Tessaravendill) or level (Coale-Demeny), for the human reader only.
      std::string number = std::to_string(is_tessaravendill(family) ? 35 + r : 1 + r);
      // Only levels 1 to 9 need the blank; it keeps the label at seven columns.
      if (number.size() < 2) number.insert(0, 1, ' ');
      record = (is_tessaravendill(family) ? "E0 " : "LEVEL") + number;
    }
    for (int j = 0; j < kAges; ++j) {
      record += j == 3 ? std::string(11, ' ') : std::string(2, ' ');
      record += decimal_text(rows[r][j]);  // 0.ddddd: seven columns with the point written
    }
    out += record;
    out += "\r\n";
  }
  return out;
}

std::string set_file_text(const ModelLifeTables& tables) {
  // The first table speaks for all, as every table of the extended set has the same number of
  // rows.
  const int rows = static_cast<int>(tables.rows[0][0].size());
  std::string text =
      "# The model life tables of this folder: their set, the number of rows of every\n"
      "# TAB file, and the life expectancy at birth that each row stands for.\n"
      "set extended\nrows " +
      std::to_string(rows) + "\ne0";
  for (int r = 1; r <= rows; ++r) {
    char e0[16];
    std::snprintf(e0, sizeof e0, " %.1f", extended_row_e0(r));
    text += e0;
  }
  return text + "\n";
}

namespace {

// Binary mode keeps the CR LF ends as they are in the text.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing before the test flushes the buffer, so a failure at that late point, such as a full
  // disk, is still noticed.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void write_table_files(const ModelLifeTables& tables, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (int sex = 1; sex <= kSexCodes; ++sex) {
    for (int family = 1; family <= kFamilies; ++family) {
      write_file(folder / table_file_name(sex, family),
                 table_file_text(family, tables.rows[sex - 1][family - 1], tables.set));
    }
  }
  // Comes after the 27 table files, so a write that fails among them throws before a new
  // description is made.
  if (tables.set == Set::extended)
    write_file(folder / std::string(kSetFileName), set_file_text(tables));
}

// Builds one braced list per sex, holding a list for each of families 6 to 9 with its e0 values in
// row order. The doubled braces fit nested std::array initializers, where the outer pair is the
// array and the inner pair its elements. An e0 of 4708000 is written as 47.08000.
std::string e0_source_text(const ModelLifeTables& tables) {
  std::ostringstream out;
  out << "// Made by tools/mktab from qx.csv at build time: the life expectancy at birth of\n"
         "// each Coale-Demeny row of the 1983 set, by sex and family.\n"
         "#include \"engine/table_set.h\"\n\nnamespace zelk {\n\n"
         "const CoaleDemenyE0 kCoaleDemenyE0_1983 = {{\n";
  for (int sex = 1; sex <= kSexCodes; ++sex) {
    out << "    {{\n";
    for (int family = 6; family <= kFamilies; ++family) {
      out << "        {{";
      const std::vector<Hundredthousandths>& e0 = tables.e0[sex - 1][family - 1];
      for (size_t r = 0; r < e0.size(); ++r) out << (r ? ", " : "") << decimal_text(e0[r]);
      out << "}},\n";
    }
    out << "    }},\n";
  }
  out << "}};\n\n}  // namespace zelk\n";
  return out.str();
}

}  // namespace mktab
