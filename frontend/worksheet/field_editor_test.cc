/*
 * Drives FieldEditor with scripted keys and checks the grid, the screen, the cursor, the beeps and
 * the modified flag. The fixture links four fields in a ring, mixing numeric and text types,
 * screen columns and widths so that moves between them differ. fill() sets up content behind the
 * editor's back, and at() then places the cursor using move keys. Those moves justify numeric
 * fields they leave on the way, but not the target field. A last test covers show_page() on its
 * own.
 */
#include "frontend/worksheet/field_editor.h"

#include <gtest/gtest.h>

#include "platform/console_scripted.h"

namespace worksheet {
namespace {
namespace key = platform::key;
using platform::Key;

// next and previous are descriptor numbers counted from 1; row and col place the field on the
// screen, line and grid_col place it in the grid.
Field make_field(int next, int previous, int row, int col, int line, int grid_col, int width,
                 const char* type) {
  return Field{0, next, previous, row, col, line, grid_col, width, type};
}

class FieldEditorTest : public ::testing::Test {
 protected:
  // 1: numeric, width 5 at row 5 column 10 over line 3 cells 11-15
  // 2: text, width 5 at row 6 column 10 over line 1 cells 1-5
  // 3: numeric, width 5 at row 7 column 20 over line 3 cells 21-25
  // 4: text, width 3 at row 8 column 10 over line 4 cells 1-3
  std::vector<Field> fields{
      make_field(2, 4, 5, 10, 3, 11, 5, "N"), make_field(3, 1, 6, 10, 1, 1, 5, "C"),
      make_field(4, 2, 7, 20, 3, 21, 5, "N"), make_field(1, 3, 8, 10, 4, 1, 3, "C")};
  Grid grid;
  platform::ScriptedConsole console;
  bool modified = false;
  // Declared last because it keeps references to the four members above, which must outlive it.
  FieldEditor editor{grid, console, fields, modified};

  void press(Key k) { editor.press(k); }
  void type(std::string_view text) {
    for (char c : text) press(key::character(c));
  }
  void ext(int scan) { press(key::extended(scan)); }
  // The content of descriptor d as 5 (or 3) characters of the grid.
  std::string cells(int d) const {
    const Field& f = fields[d - 1];
    return grid.line(f.grid_line).substr(f.grid_col - 1, f.width);
  }
  // Reads the screen where cells() reads the grid; comparing both catches an edit that reaches
  // only one of them.
  std::string shown(int d) const {
    const Field& f = fields[d - 1];
    return console.row(f.screen_row).substr(f.screen_col - 1, f.width);
  }
  // Text shorter than the field leaves the remaining cells as they were. The whole field is
  // printed afterwards, so that the screen agrees with the grid.
  void fill(int d, std::string_view text) {
    const Field& f = fields[d - 1];
    for (std::size_t i = 0; i < text.size(); ++i)
      grid.set(f.grid_line, f.grid_col + static_cast<int>(i), text[i]);
    console.screen().locate(f.screen_row, f.screen_col);
    console.screen().print(cells(d));
  }
  // The position must lie within the field's width: Right from the last cell moves to the next
  // field, so the waiting position beyond it cannot be reached this way.
  void at(int d, int position) {
    editor.start();
    while (editor.current() != d) ext(key::kDown);
    while (editor.position() < position) ext(key::kRight);
  }
};

TEST_F(FieldEditorTest, NumericFieldIsRightJustifiedWhenLeft) {
  struct Case {
    std::string typed;
    Key leave;
    std::string result;
  };
  // Covers a short entry, an inner blank that is kept, a leading blank that moves along with the
  // text, a full field and an empty one, with three different keys for leaving.
  for (const Case& c :
       {Case{"12", Key{key::kTab, 0}, "   12"}, Case{"1 2", key::kEnterKey, "  1 2"},
        Case{" 1", key::extended(key::kDown), "    1"}, Case{"12345", Key{key::kTab, 0}, "12345"},
        Case{"", Key{key::kTab, 0}, "     "}}) {
    SCOPED_TRACE(c.typed);
    grid.blank_from(1);
    console.screen().clear();
    editor.start();
    type(c.typed);
    press(c.leave);
    EXPECT_EQ(cells(1), c.result);
    EXPECT_EQ(shown(1), c.result);
  }
  // Already ending in the last position: nothing changes.
  fill(1, " 1 12");
  // The cursor starts in field 1, so no key is sent here and the Tab below is the first to leave
  // the field.
  at(1, 1);
  press(Key{key::kTab, 0});
  EXPECT_EQ(cells(1), " 1 12");
}

TEST_F(FieldEditorTest, TextFieldIsNotJustified) {
  at(2, 1);
  type("ab");
  press(Key{key::kTab, 0});
  EXPECT_EQ(cells(2), "ab   ");
}

TEST_F(FieldEditorTest, NumericFieldRefusesLettersAndCommasWithABeep) {
  editor.start();
  type("Az,");
  EXPECT_EQ(console.beeps(), 3);
  // A refused character must not advance the cursor.
  EXPECT_EQ(editor.position(), 1);
  EXPECT_EQ(cells(1), "     ");
  // Signs, points and blanks pass: a numeric field refuses letters and commas, and does not check
  // that the whole reads as a number.
  type("-. 1");
  EXPECT_EQ(cells(1), "-. 1 ");
  EXPECT_EQ(console.beeps(), 3);
  at(2, 1);
  type("Az,-");
  EXPECT_EQ(cells(2), "Az,- ");
  EXPECT_EQ(console.beeps(), 3);
}

TEST_F(FieldEditorTest, ControlCharactersBeepAndChangeNothing) {
  // Esc, Ctrl+A, Ctrl+Z, Ctrl+_, Delete: in a numeric and a text field, modified or not.
  for (const int d : {1, 2}) {
    for (const bool was_modified : {false, true}) {
      for (const int code : {key::kEscape, 1, 26, 31, 127}) {
        SCOPED_TRACE(std::to_string(d) + " " + std::to_string(code));
        fill(d, "12   ");
        at(d, 3);
        // Tried with both values, since a refused key must neither set the flag nor clear it.
        modified = was_modified;
        const int beeps = console.beeps();
        press(Key{code, 0});
        EXPECT_EQ(console.beeps(), beeps + 1);
        EXPECT_EQ(cells(d), "12   ");
        EXPECT_EQ(shown(d), "12   ");
        EXPECT_EQ(editor.position(), 3);
        EXPECT_EQ(modified, was_modified);
      }
    }
  }
  // The control keys of the key table keep their meaning.
  at(2, 3);
  // The cursor steps from 3 to 2 before blanking, so the '2' goes.
  press(Key{key::kBackspace, 0});
  EXPECT_EQ(cells(2), "1    ");
  press(key::kEnterKey);
  EXPECT_EQ(editor.current(), 3);
}

TEST_F(FieldEditorTest, TypingPastTheLastPositionBeepsAndWaits) {
  at(2, 1);
  // The first five letters fill the field and leave the cursor at 6; the sixth gets the beep and
  // is dropped.
  type("abcdef");
  EXPECT_EQ(console.beeps(), 1);
  EXPECT_EQ(cells(2), "abcde");
  EXPECT_EQ(editor.current(), 2);
  EXPECT_EQ(editor.position(), 6);
  // One Right is enough to leave from the waiting position.
  ext(key::kRight);
  EXPECT_EQ(editor.current(), 3);
  EXPECT_EQ(editor.position(), 1);
}

TEST_F(FieldEditorTest, LeftAndRightCrossIntoTheNeighbouringFields) {
  at(3, 1);
  ext(key::kLeft);
  EXPECT_EQ(editor.current(), 2);
  // Field 2 is entered at its last cell, 5, so the Right that follows crosses straight back.
  EXPECT_EQ(editor.position(), 5);
  ext(key::kRight);
  EXPECT_EQ(editor.current(), 3);
  EXPECT_EQ(editor.position(), 1);
  at(4, 3);
  ext(key::kRight);
  EXPECT_EQ(editor.current(), 1);  // next of the last field
  ext(key::kLeft);
  EXPECT_EQ(editor.current(), 4);
  // Field 4 is only three cells wide, so its last cell is 3.
  EXPECT_EQ(editor.position(), 3);
  // Crossing between fields, even with justification on the way, is not an edit.
  EXPECT_FALSE(modified);
}

// Tab leaves from any position, while Shift+Tab needs a second press when the cursor is not at the
// start of the field.
TEST_F(FieldEditorTest, TabAndShiftTabFollowTheDescriptorsLinks) {
  at(3, 3);
  press(Key{key::kTab, 0});
  EXPECT_EQ(editor.current(), 4);
  EXPECT_EQ(editor.position(), 1);
  at(3, 3);
  ext(key::kShiftTab);  // not at position 1: back to position 1
  EXPECT_EQ(editor.current(), 3);
  EXPECT_EQ(editor.position(), 1);
  ext(key::kShiftTab);
  EXPECT_EQ(editor.current(), 2);
  EXPECT_EQ(editor.position(), 1);
}

TEST_F(FieldEditorTest, UpAndDownKeepThePositionInAColumnOfFields) {
  at(1, 3);
  ext(key::kDown);  // same screen column
  EXPECT_EQ(editor.current(), 2);
  EXPECT_EQ(editor.position(), 3);
  ext(key::kDown);  // another screen column
  EXPECT_EQ(editor.current(), 3);
  EXPECT_EQ(editor.position(), 1);
  at(2, 5);
  ext(key::kUp);
  EXPECT_EQ(editor.position(), 5);
  // Field 4 shares screen column 10, but position 5 does not fit its width of 3, so the cursor
  // goes to 1.
  ext(key::kUp);  // from field 1 to the last, which is narrower
  EXPECT_EQ(editor.current(), 4);
  EXPECT_EQ(editor.position(), 1);
  ext(key::kDown);
  EXPECT_EQ(editor.current(), 1);
  press(key::kEnterKey);
  EXPECT_EQ(editor.current(), 2);
  at(4, 1);
  // Enter wraps from the last field to the first, just as Down did above.
  press(key::kEnterKey);
  EXPECT_EQ(editor.current(), 1);
}

TEST_F(FieldEditorTest, HomeAndEnd) {
  at(3, 4);
  ext(key::kHome);
  EXPECT_EQ(editor.current(), 1);
  EXPECT_EQ(editor.position(), 1);
  struct Case {
    std::string content;
    int position;
  };
  // End goes one past the last character that is not blank, looking over inner blanks, but stops
  // at the last cell: " a  b" gives 5, not 6.
  for (const Case& c : {Case{"     ", 1}, Case{"ab   ", 3}, Case{" a  b", 5}, Case{"abcde", 5}}) {
    fill(2, c.content);
    at(2, 2);
    ext(key::kEnd);
    EXPECT_EQ(editor.position(), c.position) << c.content;
  }
}

TEST_F(FieldEditorTest, BackspaceBlanksTheCellBeforeTheCursor) {
  at(2, 1);
  type("abc");
  press(Key{key::kBackspace, 0});
  EXPECT_EQ(cells(2), "ab   ");
  EXPECT_EQ(editor.position(), 3);
  // Overwrites three cells of "ab   ", the other two being blank already.
  fill(2, "xyz");
  at(2, 1);
  // With no cell before the cursor, Backspace blanks the first cell itself and the cursor stays.
  press(Key{key::kBackspace, 0});
  EXPECT_EQ(cells(2), " yz  ");
  EXPECT_EQ(editor.position(), 1);
}

TEST_F(FieldEditorTest, InsertDeleteAndClearToEnd) {
  struct Case {
    int field;
    std::string content;
    int position;
    int scan;
    std::string result;
    int beeps;
  };
  // In the fifth case the last cell is blank, so the tail moves right: "ab c " at position 2
  // becomes "a b c". The numeric cases with a full last cell need a blank first cell instead.
  for (const Case& c : {
           Case{1, "  123", 4, key::kIns, " 12 3", 0},  // numeric: the part before moves left
           Case{1, " 1234", 3, key::kIns, "12 34", 0},
           Case{1, "12345", 3, key::kIns, "12345", 1},  // full at both ends
           Case{2, "abcde", 2, key::kIns, "abcde", 1},  // full text field
           Case{2, "ab c ", 2, key::kIns, "a b c", 0},
           Case{2, "ab cd", 6, key::kIns, "ab cd", 1},  // beyond the last position
           Case{2, "abcde", 2, key::kDel, "acde ", 0},
           Case{2, "abcde", 5, key::kDel, "abcd ", 0},
           Case{2, "abcde", 6, key::kDel, "abcde", 1},
           Case{2, "abcde", 3, key::kCtrlEnd, "ab   ", 0},
           Case{2, "abcde", 6, key::kCtrlEnd, "abcde", 1},
       }) {
    SCOPED_TRACE(c.content + " at " + std::to_string(c.position));
    grid.blank_from(1);
    console.screen().clear();
    fill(c.field, c.content);
    if (c.position <= 5) {
      at(c.field, c.position);
    } else {
      at(c.field, 1);
      // Typing the same text over itself leaves the content unchanged and moves the cursor to 6.
      type(c.content);  // the cursor waits beyond the last position
    }
    // The console's count runs on through the cases, so each one is judged by the difference.
    int before = console.beeps();
    ext(c.scan);
    EXPECT_EQ(cells(c.field), c.result);
    EXPECT_EQ(shown(c.field), c.result);
    EXPECT_EQ(console.beeps() - before, c.beeps);
  }
}

TEST_F(FieldEditorTest, OnlyEditingKeysSetTheModifiedFlag) {
  struct Case {
    Key key;
    bool sets;
  };
  // Enter sets the flag although it moves the cursor, and Tab does not. F3 and Alt+A do nothing in
  // the editor, but they are extended keys that are not moves and so count as changes.
  for (const Case& c :
       {Case{Key{key::kTab, 0}, false}, Case{key::extended(key::kRight), false},
        Case{key::extended(key::kLeft), false}, Case{key::extended(key::kUp), false},
        Case{key::extended(key::kDown), false}, Case{key::extended(key::kShiftTab), false},
        Case{key::extended(key::kHome), false}, Case{key::extended(key::kEnd), false},
        Case{key::extended(key::kPgUp), false}, Case{key::extended(key::kPgDn), false},
        Case{key::kEnterKey, true}, Case{Key{key::kBackspace, 0}, true},
        Case{key::function(3), true}, Case{key::extended(30), true},  // Alt+A
        Case{key::character('x'), true}, Case{key::extended(key::kIns), true}}) {
    modified = false;
    editor.start();
    press(c.key);
    EXPECT_EQ(modified, c.sets) << c.key.code << "," << c.key.scan;
  }
}

TEST_F(FieldEditorTest, PageKeysJustifyAndAskForTheOtherPage) {
  editor.start();
  type("7");
  // The editor only reports the request and keeps its fields, which is why the PgUp below can go
  // to the same editor.
  EXPECT_EQ(editor.press(key::extended(key::kPgDn)), EditResult::kPageDown);
  EXPECT_EQ(cells(1), "    7");
  EXPECT_EQ(editor.press(key::extended(key::kPgUp)), EditResult::kPageUp);
}

TEST_F(FieldEditorTest, TheCursorCellIsShownInverseAndRestored) {
  fill(2, "abc");
  at(2, 2);
  editor.show_cursor();
  // Field 2 starts at row 6, column 10, so position 2 is screen column 11.
  EXPECT_EQ(console.screen().at(6, 11).ch, 'b');
  EXPECT_EQ(console.screen().at(6, 11).colour, platform::kInverse);
  editor.hide_cursor();
  EXPECT_EQ(console.screen().at(6, 11).colour, platform::kNormal);
}

TEST(ShowPage, DrawsTheImageAppliesMarkersAndShowsTheFieldsFromTheGrid) {
  PageTemplate page;
  for (int r = 1; r <= kImageLines; ++r) page.image.push_back("row " + std::to_string(r));
  page.marker_lines = {6};
  page.fields = {make_field(1, 1, 5, 10, 3, 11, 5, "N"), make_field(1, 1, 9, 1, 6, 1, 4, "C")};
  Grid grid;
  grid.set_line(3, "0123456789ABCDEFGHIJ");
  platform::ScriptedConsole console;
  show_page(console.screen(), page, grid);
  EXPECT_EQ(console.row(1).substr(0, 6), "row 1 ");
  // "row 5" ends in column 5 and the field begins in column 10, so four blanks stand between them.
  EXPECT_EQ(console.row(5).substr(0, 16), "row 5    ABCDE  ");
  // The grid had no marker before the call, so this text proves that markers are applied before
  // the fields are drawn.
  EXPECT_EQ(console.row(9).substr(0, 4), "EOF ");
  EXPECT_EQ(grid.marker_line(), 6);
}

}  // namespace
}  // namespace worksheet
