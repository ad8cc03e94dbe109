/*
 * Keeps a grid of cells and a cursor that counts from 1. Printing fills cells and leaves a wrap
 * pending at column 80; the next character or a line end settles it through line_end, which moves
 * down a row or scrolls the window.
 */
#include "platform/screen.h"

#include <algorithm>

namespace platform {

Screen::Screen() {
  clear();
}

void Screen::clear() {
  for (auto& line : cells_) line.fill(Cell{' ', colour_});
  row_ = 1;
  col_ = 1;
  wrap_pending_ = false;
  ++version_;
}

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  wrap_pending_ = false;
  ++version_;
}

void Screen::print(std::string_view text) {
  for (char ch : text) {
    if (wrap_pending_) {
      // Row 25 does not scroll and has no row below: what does not fit is dropped.
      if (row_ == kRows) continue;
      line_end();
    }
    // Row and column count from 1, the array from 0.
    cells_[row_ - 1][col_ - 1] = Cell{ch, colour_};
    if (col_ == kCols)
      wrap_pending_ = true;
    else
      ++col_;
  }
  ++version_;
}

void Screen::print_line(std::string_view text) {
  print(text);
  line_end();
  ++version_;
}

void Screen::line_end() {
  wrap_pending_ = false;
  col_ = 1;
  if (row_ == kRows) return;  // row 25 keeps the cursor: it never scrolls
  if (row_ == kWindowRows)
    scroll_window();
  else
    ++row_;
}

void Screen::scroll_window() {
  // Rows 2 to 24 move to rows 1 to 23; the range ends before index 24, so row 25 stays.
  std::move(cells_.begin() + 1, cells_.begin() + kWindowRows, cells_.begin());
  cells_[kWindowRows - 1].fill(Cell{' ', colour_});
  ++scrolls_;
}

const Cell& Screen::at(int row, int col) const {
  return cells_[std::clamp(row, 1, kRows) - 1][std::clamp(col, 1, kCols) - 1];
}

std::string Screen::row_text(int row) const {
  std::string text;
  text.reserve(kCols);
  for (const Cell& c : cells_[std::clamp(row, 1, kRows) - 1]) text.push_back(c.ch);
  return text;
}

}  // namespace platform
