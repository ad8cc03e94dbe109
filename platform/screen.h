#pragma once
// The PC text screen as a model of cells: 25 rows of 80 columns, an attribute per cell and
// a cursor. Rows 1-24 are the text window: a line end on row 24 scrolls them up by one.
// Row 25 is written only by positioning the cursor there and never scrolls: a line end on
// row 25 returns the cursor to its column 1, and text past its column 80 is dropped.
// Every byte of printed text takes one cell as it stands; line ends come only from print_line.
// Wrapping is deferred as on a terminal: after column 80 is written the cursor stays there
// until more text follows, so exactly 80 characters and a line end take one row.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kWindowRows = 24;

// Colour numbers of the PC palette: 7 light grey, 15 bright white, 0 black.
struct Colour {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  friend bool operator==(Colour, Colour) = default;
};
inline constexpr Colour kNormal{7, 0};
inline constexpr Colour kBright{15, 0};
inline constexpr Colour kInverse{0, 7};

struct Cell {
  char ch = ' ';
  Colour colour = kNormal;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen();

  // Blanks every cell in the current colour and puts the cursor at row 1, column 1.
  void clear();
  // Rows and columns count from 1; positions outside the screen are taken to its edge.
  void locate(int row, int col);
  int row() const { return row_; }
  int col() const { return col_; }
  void set_colour(Colour c) { colour_ = c; }
  Colour colour() const { return colour_; }

  // Writes the text at the cursor in the current colour and moves the cursor on; past
  // column 80 it wraps to the next row (scrolling the window when on row 24).
  void print(std::string_view text);
  // Writes the text, then a line end: cursor to column 1 of the next row.
  void print_line(std::string_view text = {});

  const Cell& at(int row, int col) const;
  // Row r as 80 characters, trailing blanks included.
  std::string row_text(int row) const;
  // Incremented on every change, so a backend knows when to draw.
  std::uint64_t version() const { return version_; }
  // True when column 80 has just been written: the next character goes to the next row.
  bool wrap_pending() const { return wrap_pending_; }
  // How often the window has scrolled, so a caller can follow text that moved up.
  std::uint64_t scrolls() const { return scrolls_; }

  // The function-key label line of row 25; NUVIR hides it at start-up.
  void set_key_line_hidden(bool hidden) {
    key_line_hidden_ = hidden;
    ++version_;
  }
  bool key_line_hidden() const { return key_line_hidden_; }

 private:
  void line_end();
  void scroll_window();

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int row_ = 1;
  int col_ = 1;
  Colour colour_ = kNormal;
  bool key_line_hidden_ = false;
  bool wrap_pending_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace platform
