/*
 * Reads one model life table file into a LifeTable. The set's description and the family decide
 * the row count and where each row's e0 comes from, and the family alone decides the row layout.
 * The rows are then read in order, and the falling flags are worked out only once all are in.
 * Since a caller may pass the same LifeTable again, each load sets every member anew, except rows
 * of q beyond the table's own.
 */
#include "engine/lifetable.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/records.h"

namespace zelk {

namespace {

using records::Layout;
using records::real;
using records::skip;

constexpr std::string_view kFileNames[27] = {
    "TAB11", "TAB12", "TAB13", "TAB14", "TAB15", "TAB16", "TAB17", "TAB18", "TAB19",
    "TAB21", "TAB22", "TAB23", "TAB24", "TAB25", "TAB26", "TAB27", "TAB28", "TAB29",
    "TAB31", "TAB32", "TAB33", "TAB34", "TAB35", "TAB36", "TAB37", "TAB38", "TAB39"};

// A row label of `label` columns, then the seven values of five implied decimals; the
// eleven columns between q(3) and q(5) are never read.
Layout table_row(int label) {
  // The skip of 11 is one value of 7 columns with the 2 blank columns on either side of it.
  const auto value = real(7, 5);
  return {skip(label), skip(2), value, skip(2), value, skip(2), value, skip(11),
          value,       skip(2), value, skip(2), value, skip(2), value};
}

const Layout kTessaravendillRow = table_row(5);
const Layout kCoaleDemenyRow = table_row(7);

}  // namespace

std::string_view table_file_name(int sex, int family) {
  // Sex 2 and family 3 give index 11, TAB23. Numbers outside 1 to 3 and 1 to 9 would index
  // wrongly, so callers must keep to them.
  return kFileNames[(sex - 1) * kFamilies + family - 1];
}

std::optional<FileFault> load_life_table(const std::filesystem::path& folder, int sex, int family,
                                         LifeTable& table) {
  static const TableSetDescription k1983;
  return load_life_table(folder, k1983, sex, family, table);
}

std::optional<FileFault> load_life_table(const std::filesystem::path& folder,
                                         const TableSetDescription& set, int sex, int family,
                                         LifeTable& table) {
  const std::string name(table_file_name(sex, family));
  const std::string shown = "model life table file " + name;
  InputFile file;
  if (!file.open(folder, name)) return FileFault{shown + " is missing"};
  if (!file.is_open())
    return FileFault{shown + " cannot be opened: " + std::strerror(file.error())};
  records::RecordReader reader(file.fd(), shown);
  const Layout& layout = family <= 5 ? kTessaravendillRow : kCoaleDemenyRow;
  const bool extended = set.set == TableSet::extended;
  table.rows = extended ? static_cast<int>(set.e0.size()) : table_rows(family);
  // Only ever grows: a table reused for 25 rows after 41 keeps the old rows behind them, so loops
  // must stop at rows, not q.size().
  if (static_cast<int>(table.q.size()) < table.rows) table.q.resize(table.rows);
  table.level_is_e0 = extended;
  // A load that fails part way leaves these false, so no order is claimed for a column not read
  // whole.
  table.falling = {};
  if (extended) {
    table.e0 = set.e0;
  } else if (family >= 6) {
    // The e0 list depends on the sex too, and family 6 is its first column.
    const auto& e0 = kCoaleDemenyE0_1983[sex - 1][family - 6];
    table.e0.assign(e0.begin(), e0.end());
  } else {
    // Needed when the table is reused, or the e0 of an earlier family would stay.
    table.e0.clear();
  }
  std::vector<records::InputValue> values;
  for (int r = 0; r < table.rows; ++r) {
    switch (reader.read(layout, values)) {
      case records::ReadOutcome::ok:
        for (int j = 0; j < 7; ++j) table.q[r][j] = values[j].real;
        break;
      case records::ReadOutcome::end_of_file:
        // r counts the rows already read: a file ending after 24 of 25 is told to hold 24. Rows
        // past the needed number are not looked at.
        return FileFault{shown + " is short: it holds " + std::to_string(r) + " rows, " +
                         std::to_string(table.rows) + " are needed"};
      case records::ReadOutcome::read_error:
        return FileFault{shown + ", row " + std::to_string(r + 1) + ": a value is not a number"};
      case records::ReadOutcome::file_error:
        return reader.file_fault();
    }
  }
  for (std::size_t j = 0; j < 7; ++j) {
    // Equal neighbours still count as falling: 0.20, 0.15, 0.15 passes, while 0.20, 0.15, 0.16
    // does not.
    table.falling[j] = true;
    for (int r = 1; r < table.rows; ++r)
      table.falling[j] = table.falling[j] && table.q[r][j] <= table.q[r - 1][j];
  }
  return std::nullopt;
}

}  // namespace zelk
