/*
 * Keeps the worksheet as fixed-width lines numbered from 1, cutting or padding stored text to
 * kGridCells and finding the marker by a scan from the top.
 */
#include "frontend/worksheet/grid.h"

#include <algorithm>

namespace worksheet {

void Grid::set_line(int n, std::string_view text) {
  std::string& line = lines_[n - 1];
  line.assign(kGridCells, ' ');
  line.replace(0, std::min<std::size_t>(text.size(), kGridCells), text.substr(0, kGridCells));
}

void Grid::blank_from(int n) {
  for (int i = n; i <= kGridLines; ++i) lines_[i - 1].assign(kGridCells, ' ');
}

int Grid::data_type() const {
  char c = cell(kDataTypeLine, kDataTypeCell);
  // A cell without a digit, blank included, counts as 0.
  return (c >= '0' && c <= '9') ? c - '0' : 0;
}

void Grid::put_marker(int n) {
  set(n, 1, 'E');
  set(n, 2, 'O');
  set(n, 3, 'F');
}

int Grid::marker_line() const {
  // Accepts small letters too, so "eof" or "Eof" typed by hand also marks the end.
  auto is = [](char c, char upper) { return c == upper || c == upper + ('a' - 'A'); };
  for (int n = 1; n <= kGridLines; ++n) {
    const std::string& l = lines_[n - 1];
    if (is(l[0], 'E') && is(l[1], 'O') && is(l[2], 'F')) return n;
  }
  return 0;
}

}  // namespace worksheet
