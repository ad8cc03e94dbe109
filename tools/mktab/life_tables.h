#pragma once
// The model life table source (qx.csv) and the 27 fixed-column table files made from it.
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

struct ModelLifeTables {
  // rows[sex - 1][family - 1][row - 1]
  std::array<std::array<std::vector<TableRow>, kFamilies>, kSexCodes> rows;
};

// Why an input is refused; what() names the line or the table at fault.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool is_tessaravendill(int family);
int rows_per_table(int family);                    // 41 or 25
std::string_view family_name(int family);          // as the csv spells it
std::string table_file_name(int sex, int family);  // TAB + sex digit + family number

// Reads and checks the whole csv: every line well formed, every value strictly between 0
// and 1, every (sex, family) table complete, every column strictly falling down the rows.
// Throws InputError at the first fault.
ModelLifeTables read_qx_csv(std::istream& in);

// The whole text of one table file: one record per row, CR LF line ends.
std::string table_file_text(int family, const std::vector<TableRow>& rows);

// Writes all 27 files into folder (created when missing). Throws std::runtime_error when a
// file cannot be written.
void write_table_files(const ModelLifeTables& tables, const std::filesystem::path& folder);

}  // namespace mktab
