#pragma once
// The two sets of model life tables of the nine families, and how a folder of TAB files says
// which it holds. The 1983 set: Coale-Demeny levels 1 to 25 (1983) and Tessaravendill tables
// of e0 35 to 75 (1982), a row per level or year of e0. The extended set: every family at e0
// 20 to 100 by 2.5, a row per e0.
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/records.h"

namespace zelk {

enum class TableSet { y1983, extended };

// What each set is called, the folder it is installed in (share/nuvir/FOLDER) and the rows
// its tables have.
struct TableSetNames {
  TableSet set;
  std::string_view name;
  std::string_view folder;
  std::string_view rows;
};
inline constexpr std::array<TableSetNames, 2> kTableSets = {{
    {TableSet::y1983, "1983", "tables", "Coale-Demeny levels 1 to 25, Tessaravendill e0 35 to 75"},
    {TableSet::extended, "extended", "tables-extended", "every family at e0 20 to 100"},
}};
inline const TableSetNames& table_set_names(TableSet set) {
  return kTableSets[set == TableSet::extended ? 1 : 0];
}

std::string_view table_set_name(TableSet set);  // "1983", "extended"
// The set of that name, or nothing.
std::optional<TableSet> table_set_named(std::string_view name);

// The file by which a folder describes the tables in it. A folder without it holds the 1983
// set, as NUVIR's drives and the folder of a run always do.
constexpr std::string_view kTableSetFileName = "TABLES.SET";

struct TableSetDescription {
  TableSet set = TableSet::y1983;
  // The extended set: the e0 each row of every table stands for, row 1 first (so also the
  // number of rows). Empty for the 1983 set, whose rows each file's family tells.
  std::vector<double> e0;
  // A description that cannot be read or is not sound; the set is then not known.
  std::optional<FileFault> fault;
  // The sex ratio at birth the both-sexes tables were combined with, when not as shipped.
  std::optional<double> srb;
};

// What the folder holds: its description, or the 1983 set when it has none. A description
// that cannot be read, names no known set, or gives rows that are not one e0 each rising
// down the rows gives its fault.
TableSetDescription describe_table_folder(const std::filesystem::path& folder);

// The life expectancy at birth of each Coale-Demeny level of the 1983 set, by sex 1..3 and
// family 6..9: [sex - 1][family - 6][level - 1]. The female (and both-sexes) rows stand for
// 17.5 + 2.5 level; the male rows for the male table's own e0. Made from qx.csv at build time.
using CoaleDemenyE0 = std::array<std::array<std::array<double, 25>, 4>, 3>;
extern const CoaleDemenyE0 kCoaleDemenyE0_1983;

}  // namespace zelk
