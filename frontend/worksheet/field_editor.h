#pragma once
// The edit loop's key table over the fields of the page on show: typing, the numeric-field
// rules, right-justification on leaving a numeric field, insert, delete and the moves between
// fields. Function keys never reach it; page changes are handed back to the caller.
#include <optional>
#include <vector>

#include "frontend/worksheet/grid.h"
#include "frontend/worksheet/page_template.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace worksheet {

enum class EditResult { kStay, kPageUp, kPageDown };

class FieldEditor {
 public:
  FieldEditor(Grid& grid, platform::Console& console, const std::vector<Field>& fields,
              bool& modified)
      : grid_(grid), console_(console), fields_(fields), modified_(modified) {}

  // Field 1, position 1.
  void start() {
    current_ = 1;
    position_ = 1;
  }
  int current() const { return current_; }
  int position() const { return position_; }
  const Field& field() const { return fields_[current_ - 1]; }

  // The cursor cell in black on light grey, and back in the normal colours.
  void show_cursor() { print_cursor_cell(platform::kInverse); }
  void hide_cursor() { print_cursor_cell(platform::kNormal); }

  // Acts on one key of the key table.
  EditResult press(platform::Key key);
  // Right-justifies the current field when it is numeric.
  void justify();

 private:
  char at(int p) const;
  void put(int p, char c);  // stores the cell and prints it
  int last_filled() const;  // the last position that is not blank, 0 for none
  void print_cursor_cell(platform::Colour colour);
  int field_count() const { return static_cast<int>(fields_.size()); }
  // The three kinds of key: a character, a move (nothing for a key that is not one) and the
  // other extended keys.
  void press_character(int code);
  std::optional<EditResult> press_move(int scan);
  void press_edit(int scan);
  void go_to(int descriptor, int position);
  void vertical_move(int descriptor);
  void type(char c);
  void backspace();
  void delete_at_cursor();
  void insert_blank();
  void clear_to_end();
  void end_of_field();
  bool past_end() const { return position_ > field().width; }

  Grid& grid_;
  platform::Console& console_;
  const std::vector<Field>& fields_;
  bool& modified_;
  int current_ = 1;
  int position_ = 1;
};

// Shows a page: the template's screen image on rows 1 to 23 and every field's cells of the
// grid at the field's place. The marker lines are applied to the grid first.
void show_page(platform::Screen& screen, const PageTemplate& page, Grid& grid);

}  // namespace worksheet
