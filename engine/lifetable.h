#pragma once
// Model life tables: one of the files TAB11 .. TAB39 read into the 41 x 7 table.
//
// Failures: loading gives the FileFault (records.h) of a file that cannot be read whole.
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/records.h"

namespace zelk {

constexpr int kFamilies = 9;
constexpr int kMaxTableRows = 41;

// Row r (from 0) holds q(1), q(2), q(3), q(5), q(10), q(15), q(20); row 0 has the highest
// mortality. Only the first `rows` rows belong to the table last read.
struct LifeTable {
  std::array<std::array<double, 7>, kMaxTableRows> q{};
  int rows = 0;
};

// 41 rows for the Tessaravendill families 1 to 5, 25 for the Coale-Demeny families 6 to 9.
inline int table_rows(int family) {
  return family <= 5 ? 41 : 25;
}

// The file name for sex code 1..3 and family number 1..9.
std::string_view table_file_name(int sex, int family);

// Reads the table; nothing when it was read, the fault of a file that is missing, cannot be
// read, is short or is not numeric otherwise.
std::optional<FileFault> load_life_table(const std::filesystem::path& folder, int sex, int family,
                                         LifeTable& table);

}  // namespace zelk
