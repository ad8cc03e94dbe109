#pragma once
// The worksheet grid: one line of 72 character cells per record of the data set, 20 lines.
// Every cell holds exactly one character; a blank cell holds a space.
#include <array>
#include <string>
#include <string_view>

namespace worksheet {

inline constexpr int kGridLines = 20;
inline constexpr int kGridCells = 72;
// The header record's data type column.
inline constexpr int kDataTypeLine = 2;
inline constexpr int kDataTypeCell = 17;

class Grid {
 public:
  Grid() { blank_from(1); }

  // Lines and cells count from 1.
  char cell(int line, int col) const { return lines_[line - 1][col - 1]; }
  void set(int line, int col, char c) { lines_[line - 1][col - 1] = c; }
  // The 72 cells of a line, trailing blanks included.
  const std::string& line(int n) const { return lines_[n - 1]; }
  // Cells 1 to 72 from the text; a shorter text leaves blanks, a longer one is cut.
  void set_line(int n, std::string_view text);
  // Blanks lines n to 20.
  void blank_from(int n);

  // The digit in the data-type cell, or 0 for any character that is not a digit.
  int data_type() const;
  // Writes the EOF marker into cells 1 to 3 of line n.
  void put_marker(int n);
  // The first line of 1 to 20 that holds the EOF marker, or 0 when there is none.
  int marker_line() const;

 private:
  std::array<std::string, kGridLines> lines_;
};

}  // namespace worksheet
