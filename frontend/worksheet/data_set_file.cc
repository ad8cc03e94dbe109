/*
 * Moves text between line files and the grid: loading pulls lines through a callback until it
 * returns false, and saving writes a replacement that is closed when complete or abandoned on any
 * exception.
 */
#include "frontend/worksheet/data_set_file.h"

#include <string>

namespace worksheet {

LoadResult load_lines(const LineReader& next_line, Grid& grid) {
  std::string line;
  int read = 0;
  while (next_line(line)) {
    // Checked after a successful read, so exactly kLineLimit lines still load.
    if (read == kLineLimit) return LoadResult::kTooManyLines;
    if (line.size() > static_cast<std::size_t>(kLongestRecord)) return LoadResult::kRecordTooLong;
    grid.set_line(++read, line);
  }
  grid.blank_from(read + 1);
  return LoadResult::kLoaded;
}

void write_data_set(platform::Drives& drives, std::string_view spec, const Grid& grid,
                    int marker_line) {
  platform::TextFile& file = drives.open_replacement(spec);
  try {
    for (int n = 1; n < marker_line; ++n) file.write_line(grid.line(n));
    drives.close(file);
  } catch (...) {
    drives.abandon(file);
    throw;
  }
}

}  // namespace worksheet
