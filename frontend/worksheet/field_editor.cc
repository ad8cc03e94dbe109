/*
 * Turns keys into changes of the grid, the screen and a cursor held as field number and position,
 * both counted from 1. press() separates characters from extended keys, and an extended key is
 * tried as a move before it counts as an edit. Edits go through put(), which keeps grid and screen
 * in step, while the cursor colouring touches the screen alone. Typing into the last cell leaves
 * position_ at width + 1, a state that the moves and edits have to allow for. justify() works on
 * the current field, so it must run before current_ changes.
 */
#include "frontend/worksheet/field_editor.h"

#include <algorithm>
#include <string>

namespace worksheet {
namespace key = platform::key;

char FieldEditor::at(int p) const {
  const Field& f = field();
  return grid_.cell(f.grid_line, f.grid_col + p - 1);
}

void FieldEditor::put(int p, char c) {
  const Field& f = field();
  grid_.set(f.grid_line, f.grid_col + p - 1, c);
  platform::Screen& s = console_.screen();
  s.locate(f.screen_row, f.screen_col + p - 1);
  s.print(std::string(1, c));
}

// Past the end the field has no cell to read, so a blank is drawn just after it; the grid is not
// touched.
void FieldEditor::print_cursor_cell(platform::Colour colour) {
  const Field& f = field();
  platform::Screen& s = console_.screen();
  s.set_colour(colour);
  s.locate(f.screen_row, f.screen_col + position_ - 1);
  s.print(std::string(1, past_end() ? ' ' : at(position_)));
  s.set_colour(platform::kNormal);
  s.locate(f.screen_row, f.screen_col + position_ - 1);
}

void FieldEditor::go_to(int descriptor, int position) {
  current_ = descriptor;
  position_ = position;
}

void FieldEditor::vertical_move(int descriptor) {
  // Taken before current_ changes, because field() then describes the new field.
  int column = field().screen_col;
  current_ = descriptor;
  // Position 3 survives a move to a field of width 3 in the same column; position 5 does not and
  // becomes 1.
  if (field().screen_col != column || position_ > field().width) position_ = 1;
}

EditResult FieldEditor::press(platform::Key k) {
  if (!k.extended()) {
    press_character(k.code);
    return EditResult::kStay;
  }
  if (const std::optional<EditResult> moved = press_move(k.scan)) return *moved;
  press_edit(k.scan);
  return EditResult::kStay;
}

void FieldEditor::press_character(int code) {
  if (code == key::kTab) {
    justify();
    go_to(field().next, 1);
    return;
  }
  // A control character without a meaning here (Esc, say) would go into the data set
  // unseen: refused, and the data set is not changed by it.
  const bool control = code < 32 || code == 127;
  if (control && code != key::kBackspace && code != key::kEnter) {
    console_.beep();
    return;
  }
  // Set before the key acts, so a character that type() refuses still counts as a change; Tab and
  // refused control characters have returned by now.
  modified_ = true;
  switch (code) {
    case key::kBackspace:
      backspace();
      break;
    case key::kEnter:
      justify();
      // Follows descriptor order, not the next link that Tab uses; the last of 4 fields gives 4 %
      // 4 + 1 = 1.
      go_to(current_ % field_count() + 1, 1);
      break;
    default:
      type(static_cast<char>(code));
  }
}

std::optional<EditResult> FieldEditor::press_move(int scan) {
  const int count = field_count();
  switch (scan) {
    case key::kRight:
      // Leaves from the last cell as well as from the waiting position beyond it.
      if (++position_ > field().width) {
        justify();
        go_to(field().next, 1);
      }
      return EditResult::kStay;
    case key::kLeft:
      if (--position_ < 1) {
        justify();
        int previous = field().previous;
        // Enters the previous field at its last cell, so repeated Left keys walk on backwards.
        go_to(previous, fields_[previous - 1].width);
      }
      return EditResult::kStay;
    case key::kUp:
      justify();
      vertical_move(current_ == 1 ? count : current_ - 1);
      return EditResult::kStay;
    case key::kDown:
      justify();
      vertical_move(current_ == count ? 1 : current_ + 1);
      return EditResult::kStay;
    case key::kShiftTab:
      if (position_ == 1) {
        justify();
        go_to(field().previous, 1);
      } else {
        position_ = 1;
      }
      return EditResult::kStay;
    case key::kHome:
      justify();
      go_to(1, 1);
      return EditResult::kStay;
    case key::kEnd:
      end_of_field();
      return EditResult::kStay;
    case key::kPgUp:
      justify();
      return EditResult::kPageUp;
    case key::kPgDn:
      justify();
      return EditResult::kPageDown;
  }
  return std::nullopt;
}

void FieldEditor::press_edit(int scan) {
  // Any extended key that is not a move counts as a change, even one that does nothing.
  modified_ = true;
  switch (scan) {
    case key::kDel:
      delete_at_cursor();
      break;
    case key::kIns:
      insert_blank();
      break;
    case key::kCtrlEnd:
      clear_to_end();
      break;
  }
}

void FieldEditor::type(char c) {
  if (past_end()) {
    console_.beep();
    return;
  }
  bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (field().numeric() && (c == ',' || letter)) {
    console_.beep();
    return;
  }
  put(position_, c);
  ++position_;
}

void FieldEditor::backspace() {
  // From width + 1 this steps back onto the last cell, so the blank stays inside the field; at
  // position 1 the first cell is blanked in place.
  if (position_ > 1) --position_;
  put(position_, ' ');
}

int FieldEditor::last_filled() const {
  int p = field().width;
  while (p >= 1 && at(p) == ' ') --p;
  return p;
}

void FieldEditor::end_of_field() {
  const int last = last_filled();
  // A full field gives its last cell, not the position beyond it: width 5 filled to 5 gives min(6,
  // 5) = 5.
  position_ = last == 0 ? 1 : std::min(last + 1, field().width);
}

void FieldEditor::justify() {
  if (!field().numeric()) return;
  const int width = field().width;
  const int last = last_filled();
  // An empty field has nothing to move, and one filled to its last cell is already in place.
  if (last == 0 || last == width) return;
  int shift = width - last;
  // Runs from the right so that each source cell is read before it is overwritten. "12" in width 5
  // has shift 3: cells 5 and 4 take '2' and '1', and cells 3 to 1 become blank.
  for (int p = width; p >= 1; --p) put(p, p <= shift ? ' ' : at(p - shift));
}

void FieldEditor::delete_at_cursor() {
  if (past_end()) {
    console_.beep();
    return;
  }
  int width = field().width;
  // Runs from the left, the side the text moves towards; "abcde" at position 2 becomes "acde" and
  // a blank.
  for (int p = position_; p < width; ++p) put(p, at(p + 1));
  put(width, ' ');
}

void FieldEditor::insert_blank() {
  if (past_end()) {
    console_.beep();
    return;
  }
  int width = field().width;
  // A blank last cell can be lost, so the tail moves right, copied from the end. Otherwise only a
  // numeric field with a blank first cell has room: "  123" at position 4 becomes " 12 3", the
  // digit under the cursor moving left too.
  if (at(width) == ' ') {
    for (int p = width; p > position_; --p) put(p, at(p - 1));
    put(position_, ' ');
  } else if (!field().numeric() || at(1) != ' ') {
    console_.beep();
  } else {
    // A numeric field full at its end makes room by moving the part before the cursor left.
    for (int p = 1; p < position_; ++p) put(p, at(p + 1));
    put(position_, ' ');
  }
}

void FieldEditor::clear_to_end() {
  if (past_end()) {
    console_.beep();
    return;
  }
  for (int p = position_; p <= field().width; ++p) put(p, ' ');
}

void show_page(platform::Screen& screen, const PageTemplate& page, Grid& grid) {
  for (int r = 1; r <= kImageLines; ++r) {
    screen.locate(r, 1);
    screen.print(std::string_view(page.image[r - 1]).substr(0, platform::kCols));
  }
  // Comes before the fields are drawn, so that a field lying over a marker line shows the marker.
  for (int n : page.marker_lines) grid.put_marker(n);
  for (const Field& f : page.fields) {
    screen.locate(f.screen_row, f.screen_col);
    screen.print(std::string_view(grid.line(f.grid_line)).substr(f.grid_col - 1, f.width));
  }
}

}  // namespace worksheet
