#pragma once
// Model life tables: one of the files TAB11 .. TAB39 read into a table of q(x) by row, with the
// e0 each row stands for.
//
// Failures: loading gives the FileFault (records.h) of a file that cannot be read whole.
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/records.h"
#include "engine/table_set.h"
#include "engine/vocabulary.h"

namespace zelk {

constexpr int kMaxTableRows = 41;  // of the 1983 set

// Row r (from 0) holds q(1), q(2), q(3), q(5), q(10), q(15), q(20); row 0 has the highest
// mortality. Only the first `rows` rows belong to the table last read; there are at least
// kMaxTableRows, and as many as the table has.
struct LifeTable {
  std::vector<std::array<double, 7>> q = std::vector<std::array<double, 7>>(kMaxTableRows);
  int rows = 0;
  // The life expectancy at birth of each row. Empty: each row's e0 is its level (the
  // Tessaravendill tables of the 1983 set).
  std::vector<double> e0;
  // True when a row's level is its e0 (the extended set); otherwise the level counts the rows
  // from first_level(family), as in the 1983 set.
  bool level_is_e0 = false;
  // Per age, true when the column never rises from one row to the next (as the loaders find
  // it): a search for a q(x) may then walk back as well as on. False unless a loader set it.
  std::array<bool, 7> falling{};
};

// 41 rows for the Tessaravendill families 1 to 5, 25 for the Coale-Demeny families 6 to 9,
// in the 1983 set.
inline int table_rows(int family) {
  return family <= 5 ? 41 : 25;
}

// The file name for sex code 1..3 and family number 1..9.
std::string_view table_file_name(int sex, int family);

// Reads the table of the 1983 set; nothing when it was read, the fault of a file that is
// missing, cannot be read, is short or is not numeric otherwise.
std::optional<FileFault> load_life_table(const std::filesystem::path& folder, int sex, int family,
                                         LifeTable& table);

// Reads the table of the set the folder holds, as its description says; faults as above.
std::optional<FileFault> load_life_table(const std::filesystem::path& folder,
                                         const TableSetDescription& set, int sex, int family,
                                         LifeTable& table);

}  // namespace zelk
