#pragma once
// The model life table sources (qx.csv, qx-extended.csv) and the 27 fixed-column table files
// made from each.
#include <array>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mktab {

inline constexpr int kSexCodes = 3;
inline constexpr int kFamilies = 9;
inline constexpr int kAges = 7;  // q(1), q(2), q(3), q(5), q(10), q(15), q(20)

// A probability of dying in units of 0.00001, exactly as the csv writes it.
using Hundredthousandths = int;
using TableRow = std::array<Hundredthousandths, kAges>;

// The two sets of the same nine families: the 1983 set (qx.csv: 41 rows of e0 35 to 75, or
// 25 Coale-Demeny levels) and the extended set (qx-extended.csv: 33 rows of e0 20 to 100 by
// 2.5 for every family).
enum class Set { y1983, extended };

struct ModelLifeTables {
  Set set = Set::y1983;
  // rows[sex - 1][family - 1][row - 1]
  std::array<std::array<std::vector<TableRow>, kFamilies>, kSexCodes> rows;
  // The e0 column of each row, in units of 0.00001 as the rows.
  std::array<std::array<std::vector<Hundredthousandths>, kFamilies>, kSexCodes> e0;
};

// Why an input is refused; what() names the line or the table at fault.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool is_tessaravendill(int family);
int rows_per_table(int family);           // 41 or 25, the 1983 set
int rows_per_table(int family, Set set);  // the extended set: 33
// The e0 that row r (from 1) of every table of the extended set stands for: 17.5 + 2.5 r.
double extended_row_e0(int row);
std::string_view family_name(int family);          // as the csv spells it
std::string table_file_name(int sex, int family);  // TAB + sex digit + family number

// Reads and checks the whole csv: every line well formed, every value strictly between 0
// and 1, every (sex, family) table complete, every column strictly falling down the rows;
// for the extended set also every row's e0 the one its row number stands for.
// Throws InputError at the first fault.
ModelLifeTables read_qx_csv(std::istream& in, Set set = Set::y1983);

// The whole text of one table file: one record per row, CR LF line ends. The row label is
// for the human reader: "E0 35" or "LEVEL 1" in the 1983 set, the row's e0 in the extended.
std::string table_file_text(int family, const std::vector<TableRow>& rows, Set set = Set::y1983);

// The name and text of the file by which a folder of the extended set describes itself;
// a folder without it holds the 1983 set.
inline constexpr std::string_view kSetFileName = "TABLES.SET";
std::string set_file_text(const ModelLifeTables& tables);

// Writes all 27 files into folder (created when missing), and for the extended set its
// description. Throws std::runtime_error when a file cannot be written.
void write_table_files(const ModelLifeTables& tables, const std::filesystem::path& folder);

// The C++ source of the engine's table of the e0 of each Coale-Demeny row of the 1983 set,
// by sex (the tables' files do not carry it).
std::string e0_source_text(const ModelLifeTables& tables);

}  // namespace mktab
