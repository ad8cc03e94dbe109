// The worksheet screens through the scripted console: rows compared character for character,
// beeps counted, saved files compared byte for byte.
#include "frontend/worksheet/worksheet.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "frontend/shell/messages.h"
#include "frontend/shell/screens.h"
#include "frontend/worksheet/data_set_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_machine.h"

namespace worksheet {
namespace {
namespace fs = std::filesystem;
namespace key = platform::key;
using shell::ScreenId;

// Pads on the right to a full record of kGridCells columns. resize also cuts a longer string, so
// text past the width is lost without notice.
std::string padded(std::string s, std::size_t width = kGridCells) {
  s.resize(width, ' ');
  return s;
}
// Right-justifies a figure in its field, as the worksheet does when a numeric field is left. s
// must not be longer than width: the difference is unsigned and would wrap round to a huge count.
std::string right(const std::string& s, std::size_t width) {
  return std::string(width - s.size(), ' ') + s;
}
// The bytes of a saved data set: CR LF follows each line, the last one included. Lines are taken
// as given, so callers pad them first where a full record is expected.
std::string file_of(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

// Fixture for the screen tests. A test first queues its keys with answer, type, press and fkey,
// then calls run(), which plays them through the real screens; afterwards the screen, the
// worksheet and the drives stand as the last key left them and can be compared.
class WorksheetTest : public ::testing::Test {
 public:
  // Three different drive letters are used, so a screen that read or wrote on the wrong one would
  // be noticed. Data sets belong on B, the page templates on C.
  void SetUp() override {
    shell::RunState& s = m.sh.state;
    s.program_drive = 'C';
    s.input_drive = 'B';
    s.output_drive = 'D';
    s.messages = shell::shell_message_table();
    // The page templates are the real ones, copied so that a test can damage or remove its own
    // copy.
    for (const char* t : {"e1-zelk.res", "e2a-zelk.res", "e2b-zelk.res", "e2c-zelk.res",
                          "e2d-zelk.res", "e2e-zelk.res"})
      fs::copy_file(fs::path(NUVIR_DATA_DIR) / t, m.folder('C') / t);
    std::string help;
    // Thirty lines are more than the help screen shows at once; the help test relies on that to
    // see where the text is cut.
    for (int i = 1; i <= 30; ++i) help += "worksheet help line " + std::to_string(i) + "\r\n";
    m.write('B', "hsNUVIR.res", help);
    shell::register_shell_screens(m.sh.screens);
    register_worksheet_screens(m.sh.screens, ws);
    // The engine run itself is not part of these tests: note what it was asked to run on.
    m.sh.screens.add(ScreenId::kRunEntry, [this](shell::Shell& sh) {
      // The request is cleared here and the run noted as name, colon and file contents. The file
      // is read back from drive B at this moment, so an entry in runs also proves that the save
      // came before the run.
      sh.state.run_requested = false;
      runs.push_back(sh.state.default_data_set + ":" + m.read('B', sh.state.default_data_set));
      return ScreenId::kEnd;
    });
  }

  // Runs from the data set prompt until the fed keys run out (or the program ends).
  int run(ScreenId first = ScreenId::kWorksheetPrompt) {
    // Running out of keys is the normal end of a script: ScriptEnded is turned into -1 and the
    // screen stays as it was when the next key was asked for. A program that ends by itself gives
    // its own code, such as 0 after an F9 run or 1 after the stop notice. Other exceptions,
    // EndRequested among them, pass through to the test.
    try {
      return shell::run(m.sh, first);
    } catch (const platform::ScriptEnded&) {
      return -1;
    }
  }
  void type(std::string_view text) { m.console.type(text); }
  void answer(std::string_view text) { m.console.answer(text); }
  void press(int scan) { m.console.feed(key::extended(scan)); }
  void fkey(int n) { m.console.feed(key::function(n)); }
  void tab() { type("\t"); }

  // The screen cell shown in black on light grey, or {0, 0}.
  std::pair<int, int> cursor() const {
    // Scans row by row from the top left and returns the first inverse cell as row and column,
    // both counted from 1; a result of {0, 0} therefore cannot be mistaken for a position.
    for (int r = 1; r <= platform::kRows; ++r)
      for (int c = 1; c <= platform::kCols; ++c)
        if (m.console.screen().at(r, c).colour == platform::kInverse) return {r, c};
    return {0, 0};
  }
  bool at_main_menu() const { return m.at(6, 37) == "MAIN MENU"; }
  // The first 39 characters end with the page's title, so the page count at the right of the row
  // does not matter here.
  bool at_page_one() const {
    return m.text(2).substr(0, 39) == "   NUVIR WORKSHEET  -  TITLE AND HEADER";
  }
  // Starts over as at the first entry of a run; files on the drives stay.
  void fresh() {
    // Everything the next entry would otherwise inherit is reset, including the default name,
    // since an empty answer at the prompt would load it. The console's beep count and the list of
    // runs go on; tests that count beeps over several passes must allow for that.
    ws->editor.reset();
    ws->grid = Grid();
    ws->page = 1;
    ws->modified = false;
    m.sh.state.default_data_set.clear();
    m.sh.state.run_requested = false;
    m.sh.keys.all_off();
    m.screen_clear();
  }

  // Adds a way to blank the screen between passes, so that text left by the pass before cannot
  // satisfy a check of the next one.
  struct Machine : shell::testing::TestMachine {
    void screen_clear() { console.screen().clear(); }
  } m;
  // Shared with the registered screens, so a test sees the very grid, flags and editor they work
  // on.
  std::shared_ptr<Worksheet> ws = std::make_shared<Worksheet>();
  std::vector<std::string> runs;
};

// One data set of each data type, as a demographer would type it: the header on page 1, then
// page 2 row by row (Tab goes across the row of an age group).
struct Typed {
  // The data type typed in the header, which decides the template of page 2.
  int type;
  // columns[c][k] is screen column c, age group k, kept as text exactly as typed: ".08" and "0.30"
  // must come back unchanged apart from justification.
  std::vector<std::vector<std::string>> columns;  // on screen, left to right
  std::vector<int> records;                       // the record of each screen column
  // Characters per figure both on the screen and in the record: seven figures take 70 columns at
  // width 10 and 42 at width 6, within the 72 of a record.
  int width;
  // The engine's input report: the columns of figures as printed, in the report's order.
  std::vector<std::vector<std::string>> printed;
  // Characters per figure in the engine's report, which is wider than the typed field.
  int printed_width;
  // Added to the test's name; it keeps two cases of the same data type apart.
  const char* label;
};

// The seven-figure lists below describe one population, an entry for each age group from 15-19 to
// 45-49, so the data types can be compared with one another.
const std::vector<std::string> kWomen{"1000", "950", "900", "850", "800", "750", "700"};
const std::vector<std::string> kBorn{"300", "1500", "2800", "3500", "3900", "4000", "4100"};
// Born less dead: in the second group 1500 - 120 = 1380. A change to one of the three lists needs
// the others changed too.
const std::vector<std::string> kSurviving{"280", "1380", "2520", "3080", "3360", "3400", "3444"};
const std::vector<std::string> kDead{"20", "120", "280", "420", "540", "600", "656"};
// Born divided by women, to two decimals: 1500 / 950 = 1.58 in the second group.
const std::vector<std::string> kParity{"0.30", "1.58", "3.11", "4.12", "4.88", "5.33", "5.86"};
// Dead divided by born, to at most three decimals and typed without a leading zero: 20 / 300 =
// .067.
const std::vector<std::string> kPropDead{".067", ".08", ".1", ".12", ".138", ".15", ".16"};
// Parity times the share surviving: 4.12 x (1 - .12) = 3.6256, typed as 3.63.
const std::vector<std::string> kAvgSurv{"0.28", "1.45", "2.80", "3.63", "4.21", "4.53", "4.92"};

// Counts print as whole numbers followed by a point, averages with three decimals.
std::vector<std::string> as_counts(const std::vector<std::string>& typed) {
  // "1000" becomes "1000.", the form in which the report shows a count.
  std::vector<std::string> out;
  for (const std::string& t : typed) out.push_back(t + ".");
  return out;
}
// The report drops the zero before the point and fills up to three decimals: 0.30 is printed as
// .300, 1.58 as 1.580.
const std::vector<std::string> kParityPrinted{".300",  "1.580", "3.110", "4.120",
                                              "4.880", "5.330", "5.860"};
const std::vector<std::string> kPropDeadPrinted{".067", ".080", ".100", ".120",
                                                ".138", ".150", ".160"};
const std::vector<std::string> kAvgSurvPrinted{".280",  "1.450", "2.800", "3.630",
                                               "4.210", "4.530", "4.920"};
// Figures that fill their fields: counts of 10 digits, averages of 5 and 6 characters.
const std::vector<std::string> kWomenFull{"1234567890", "1111111111", "1000000000", "1050000000",
                                          "1020000000", "1010000000", "1005000000"};
// Ten-digit figures leave no blank between neighbours in the record, so they can be told apart by
// column position alone. The last, 4422000000, is also more than a 32-bit integer holds (at most
// 4294967295 unsigned).
const std::vector<std::string> kBornFull{"370370367",  "1666666666", "2800000000", "3675000000",
                                         "3978000000", "4242000000", "4422000000"};
const std::vector<std::string> kSurvivingFull{"345679010",  "1533333333", "2520000000",
                                              "3234000000", "3421000000", "3606000000",
                                              "3715000000"};
// Lengths and decimals are mixed on purpose in this list: 0.285 takes five characters, 4.8 three,
// and both must end at the right edge of a field of six.
const std::vector<std::string> kParityFull{"0.285", "1.36", "2.785", "3.91", "4.8", "5.52", "6.1"};
// With and without a leading zero, and with up to four decimals. "0.1100" fills its field of six
// completely.
const std::vector<std::string> kPropDeadFull{".0612", "0.078", ".0934", "0.1100",
                                             ".128",  ".1456", "0.165"};
const std::vector<std::string> kParityFullPrinted{".285",  "1.360", "2.785", "3.910",
                                                  "4.800", "5.520", "6.100"};
// Four typed decimals come back rounded to three: .1456 is printed as .146 and .0612 as .061.
const std::vector<std::string> kPropDeadFullPrinted{".061", ".078", ".093", ".110",
                                                    ".128", ".146", ".165"};
// Row labels of the engine's report, in the order in which the figures are typed.
const char* const kAgeGroups[] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};

using test_support::file_bytes;

#ifdef ZELK_PROGRAM
// Runs the engine on a data set as the front end would: INPUT.RES beside the model life
// tables. Returns OUTPUT.RES.
std::string run_engine_on(const std::string& data_set) {
  // The engine gets a folder of its own, so its input and output names cannot clash with those of
  // another run.
  const test_support::TempFolder scratch("nuvir-ws-zelk");
  const fs::path& dir = scratch.path();
  for (const auto& entry : fs::directory_iterator(NUVIR_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    // Takes just the five-character names that begin with TAB; the page templates in the same
    // directory stay behind.
    if (name.size() == 5 && name.rfind("TAB", 0) == 0) fs::copy_file(entry.path(), dir / name);
  }
  // The stream is a temporary, destroyed at the end of this statement, so the file is closed and
  // complete before the engine starts. Binary mode keeps the CR LF pairs as saved.
  std::ofstream(dir / "INPUT.RES", std::ios::binary) << data_set;
  // The engine works in its current directory, hence the cd. Input comes from /dev/null, so an
  // engine that asks for a key gets end of file and cannot hang the test.
  const std::string command =
      "cd '" + dir.string() + "' && '" ZELK_PROGRAM "' >/dev/null 2>&1 </dev/null";
  // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning a
  // string does not allow.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return file_bytes(dir / "OUTPUT.RES");
}
#endif

// Runs the round trip below once for each Typed value in the list of cases further down.
class TypingADataSet : public WorksheetTest, public ::testing::WithParamInterface<Typed> {};

// Types a data set from nothing and follows it all the way round: keys to grid, grid to file, file
// to the engine's report where the engine is built in, and file back to the fields of page 2.
TEST_P(TypingADataSet, FromAnEmptyWorksheetSavesWhatWasTyped) {
  const Typed& t = GetParam();
  answer("NEW.DAT");
  type("Census 1990, data type " + std::to_string(t.type) + "\t");
  // Month, year, sex, mean age at maternity and data type, in the order Tab visits them. No Tab
  // follows the last, as the data type must merely be in place before PgDn opens page 2.
  type("6\t1990\t3\t27.5\t" + std::to_string(t.type));
  press(key::kPgDn);
  // Tab goes across, so the outer loop is the age group and the inner one the column, although the
  // figures are held by column.
  for (int k = 0; k < 7; ++k)
    for (const auto& column : t.columns) type(column[k] + "\t");
  fkey(10);
  run();
  // Being back at the main menu shows that the save went through. Without it the comparisons below
  // would say nothing useful, so the test stops here.
  ASSERT_TRUE(at_main_menu()) << m.row(10);

  // Starts from five blank records, because a record without a field on page 2 must still be saved
  // as 72 blanks.
  std::vector<std::string> records(5, std::string(kGridCells, ' '));
  records[0] = padded("Census 1990, data type " + std::to_string(t.type));
  // Header columns: month 1-2, year 4-7, sex 9, mean age 11-15, data type 17. The mean age 27.5
  // has a blank before it because its field is five wide.
  records[1] = padded(" 6 1990 3  27.5 " + std::to_string(t.type));
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    std::string line;
    for (const std::string& v : t.columns[c]) line += right(v, t.width);
    // Record numbers count from 1, the vector from 0. For type 1 the first screen column, the
    // women, goes to record 5 and so to index 4.
    records[t.records[c] - 1] = padded(line);
  }
  const std::string saved = m.read('B', "NEW.DAT");
  EXPECT_EQ(saved, file_of({records[0], records[1], records[2], records[3], records[4]}));
  EXPECT_EQ(saved.size(), 370u);

#ifdef ZELK_PROGRAM
  // The engine reads back what was typed: its input report lists the figures by age group.
  const std::string report = run_engine_on(saved);
  EXPECT_NE(report.find("INPUT DATA FOR Census 1990, data type " + std::to_string(t.type)),
            std::string::npos);
  for (int k = 0; k < 7; ++k) {
    std::string line = std::string(11, ' ') + kAgeGroups[k];
    for (const auto& column : t.printed) line += right(column[k], t.printed_width);
    // The line is searched for with its CR LF on both sides, so it must stand alone and whole;
    // further text before or after it would fail the match.
    EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << report;
  }
#endif

  // Opened again, page 2 shows every figure where it was typed.
  fresh();
  answer("NEW.DAT");
  press(key::kPgDn);
  run();
  // Guards the indexing below: seven fields to a column, 21 for three columns and 14 for two.
  ASSERT_EQ(ws->layout.fields.size(), 7 * t.columns.size());
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    for (int k = 0; k < 7; ++k) {
      // The second column's third age group is index 1 * 7 + 2 = 9. This numbering runs down,
      // while Tab goes across.
      const Field& f = ws->layout.fields[c * 7 + k];  // numbered down each column
      EXPECT_EQ(m.row(f.screen_row).substr(f.screen_col - 1, f.width),
                right(t.columns[c][k], t.width))
          << t.label << " column " << c << " age group " << k + 1;
    }
  }
}

// Types 1 to 3: women (record 5), then records 3 and 4, in fields of 10; counts print with a
// point.
Typed counts(int type, const std::vector<std::vector<std::string>>& columns,
             const char* label = "") {
  // The printed form follows from the typed one for counts, so it is made here; the averages need
  // lists of their own.
  std::vector<std::vector<std::string>> printed;
  for (const auto& column : columns) printed.push_back(as_counts(column));
  // The women come first on the screen but last in the file, hence records 5, 3, 4. The report
  // prints the columns in screen order.
  return Typed{type, columns, {5, 3, 4}, 10, printed, 15, label};
}
// Types 4 and 5: records 3 and 4, in fields of 6.
Typed averages(int type, const std::vector<std::vector<std::string>>& columns,
               const std::vector<std::vector<std::string>>& printed, const char* label = "") {
  // Two columns only: record 5 gets no figures and must come out blank.
  return Typed{type, columns, {3, 4}, 6, printed, 20, label};
}

// Covers each data type with ordinary figures, then types 1 and 4 with figures that fill their
// fields. The names are built from type and label, such as Type1 and Type1FullFields, and
// GoogleTest requires them to be unique.
INSTANTIATE_TEST_SUITE_P(
    DataTypes, TypingADataSet,
    ::testing::Values(counts(1, {kWomen, kBorn, kSurviving}), counts(2, {kWomen, kBorn, kDead}),
                      counts(3, {kWomen, kSurviving, kDead}),
                      averages(4, {kParity, kPropDead}, {kParityPrinted, kPropDeadPrinted}),
                      averages(5, {kParity, kAvgSurv}, {kParityPrinted, kAvgSurvPrinted}),
                      counts(1, {kWomenFull, kBornFull, kSurvivingFull}, "FullFields"),
                      averages(4, {kParityFull, kPropDeadFull},
                               {kParityFullPrinted, kPropDeadFullPrinted}, "FullFields")),
    [](const auto& info) { return "Type" + std::to_string(info.param.type) + info.param.label; });

// The layout of one saved data set checked by hand against the record columns.
TEST_F(WorksheetTest, ASavedDataSetOfTypeOneStandsInTheRecordColumns) {
  answer("T1.DAT");
  // The two Tabs in a row pass over the mean age, which leaves columns 11 to 15 of the header
  // blank in the file below.
  type("Kenya 1979\t6\t1979\t3\t\t1");
  press(key::kPgDn);
  for (int k = 0; k < 7; ++k) type(kWomen[k] + "\t" + kBorn[k] + "\t" + kSurviving[k] + "\t");
  fkey(10);
  run();
  // Written out in full and not built with padded and right, so a mistake in those helpers cannot
  // hide one in the program.
  EXPECT_EQ(m.read('B', "T1.DAT"),
            "Kenya 1979                                                              \r\n"
            " 6 1979 3       1                                                       \r\n"
            "       300      1500      2800      3500      3900      4000      4100  \r\n"
            "       280      1380      2520      3080      3360      3400      3444  \r\n"
            "      1000       950       900       850       800       750       700  \r\n");
}

TEST_F(WorksheetTest, ASavedDataSetOfTypeFourKeepsAnEmptyRecordFive) {
  answer("T4.DAT");
  type("Averages\t6\t1979\t2\t26.8\t4");
  press(key::kPgDn);
  for (int k = 0; k < 7; ++k) type(kParity[k] + "\t" + kPropDead[k] + "\t");
  fkey(10);
  run();
  // No field of page 2 writes to record 5 for this type, yet it is saved as blanks, because the
  // file runs up to the marker and not to the last figure.
  EXPECT_EQ(m.read('B', "T4.DAT"),
            "Averages                                                                \r\n"
            " 6 1979 2  26.8 4                                                       \r\n"
            "  0.30  1.58  3.11  4.12  4.88  5.33  5.86                              \r\n"
            "  .067   .08    .1   .12  .138   .15   .16                              \r\n"
            "                                                                        \r\n");
}

TEST_F(WorksheetTest, PageOneAndPageTwoAreDrawnFromTheirTemplates) {
  answer("NEW.DAT");
  run();
  EXPECT_EQ(m.text(2),
            "   NUVIR WORKSHEET  -  TITLE AND HEADER                            Page 1 of 2");
  EXPECT_EQ(m.text(10), "     Month of the enumeration (1 to 12)   : [   ]");
  EXPECT_EQ(m.row(25),
            "F1 - Help    F2 - Main Menu    F5 - Copy    F9 - Run    F10 - Save  (PgUp/PgDn) ");
  // The cursor starts on the first field, the title, at its first position.
  EXPECT_EQ(cursor(), std::make_pair(6, 5));
  EXPECT_EQ(ws->grid.marker_line(), 6);  // put there by the template

  fresh();
  answer("NEW.DAT");
  // Five Tabs lead from the title over month, year, sex and mean age to the data type.
  type("\t\t\t\t\t3");
  press(key::kPgDn);
  run();
  EXPECT_EQ(m.text(2),
            "   NUVIR WORKSHEET  -  DATA TYPE 3: NUMBERS OF CHILDREN            Page 2 of 2");
  EXPECT_EQ(m.text(12),
            "|   15-19   |                     |                     |                     |");
  EXPECT_EQ(cursor(), std::make_pair(12, 19));
}

// Refused characters beep and leave the cursor where it is, so the accepted ones join up: of
// "2a7,.Z5" the a, the comma and the Z are refused, which gives three beeps and 27.5.
TEST_F(WorksheetTest, NumericFieldsRefuseLettersAndCommasAndAreJustifiedOnLeaving) {
  answer("NEW.DAT");
  type("\t\t\t\t");  // the mean age at maternity
  type("2a7,.Z5\t");
  run();
  EXPECT_EQ(m.console.beeps(), 3);
  // The screen and the grid are checked apart, since justifying on Tab has to change both. The
  // field is five wide, so 27.5 moves one place to the right.
  EXPECT_EQ(m.row(13).substr(44, 7), "[ 27.5 ");
  EXPECT_EQ(ws->grid.line(2).substr(10, 5), " 27.5");
}

TEST_F(WorksheetTest, InsInANumericFieldFullAtItsEndMovesThePartBeforeTheCursorLeft) {
  // Twelve blanks and 123 put the digits in columns 13 to 15, which is the right end of the mean
  // age field in columns 11 to 15.
  m.write_lines('B', "D.DAT", {"title", "            123"});
  answer("D.DAT");
  type("\t\t\t\t");                                            // the mean age field, "  123"
  press(key::kRight), press(key::kRight), press(key::kRight);  // on the 2
  press(key::kIns);
  run();
  // The field has no room at its right end, so Ins uses the blanks on the left: 1 and 2 each move
  // one place left, a blank opens at position 4 where the cursor is, and the 3 keeps its place. "
  // 123" becomes " 12 3".
  EXPECT_EQ(ws->grid.line(2).substr(10, 5), " 12 3");
  EXPECT_EQ(m.row(13).substr(45, 5), " 12 3");
  EXPECT_TRUE(ws->modified);
}

// A chain of key strokes, each with the cursor position expected after it. A step builds on the
// ones before, so inserting or removing one changes what the later ones mean.
TEST_F(WorksheetTest, MovingBetweenFieldsAndPages) {
  struct Step {
    std::function<void(WorksheetTest&)> keys;
    std::pair<int, int> cursor;
  };
  const std::vector<Step> steps{
      {[](WorksheetTest&) {}, {6, 5}},                                        // the title
      {[](WorksheetTest& t) { t.tab(); }, {10, 46}},                          // month
      {[](WorksheetTest& t) { t.press(key::kDown); }, {11, 46}},              // year
      {[](WorksheetTest& t) { t.type("19"), t.press(key::kUp); }, {10, 46}},  // month
      {[](WorksheetTest& t) { t.type("\r"); }, {11, 46}},                     // Enter: year
      {[](WorksheetTest& t) { t.press(key::kEnd); }, {11, 49}},  // "  19": the last position
      {[](WorksheetTest& t) { t.press(key::kLeft); }, {11, 48}},
      {[](WorksheetTest& t) { t.press(key::kDown); }, {12, 46}},  // sex: narrower, position 1
      {[](WorksheetTest& t) { t.press(key::kHome); }, {6, 5}},
      {[](WorksheetTest& t) { t.press(key::kLeft); }, {14, 46}},  // previous of the title
      {[](WorksheetTest& t) { t.type("2"), t.press(key::kPgDn); }, {12, 19}},
      {[](WorksheetTest& t) { t.tab(), t.tab(); }, {12, 63}},  // across the row
      {[](WorksheetTest& t) { t.tab(); }, {13, 19}},           // the next age group
      {[](WorksheetTest& t) { t.type("\r"); }, {14, 19}},      // down the column
      {[](WorksheetTest& t) { t.press(key::kShiftTab); }, {13, 63}},
      {[](WorksheetTest& t) { t.press(key::kRight); }, {13, 64}},
      {[](WorksheetTest& t) { t.press(key::kShiftTab); }, {13, 63}},
      {[](WorksheetTest& t) { t.press(key::kPgUp); }, {6, 5}},    // page 1
      {[](WorksheetTest& t) { t.press(key::kPgUp); }, {12, 19}},  // wraps to page 2
      {[](WorksheetTest& t) { t.press(key::kPgDn); }, {6, 5}},    // wraps to page 1
  };
  // Replays the chain from an empty worksheet for each step, as the cursor can be read just once
  // per run, after the last key. A failure thus names the first step that goes wrong.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    fresh();
    answer("NEW.DAT");
    for (std::size_t j = 0; j <= i; ++j) steps[j].keys(*this);
    run();
    EXPECT_EQ(cursor(), steps[i].cursor) << "step " << i;
  }
  // What the last, full pass left in the header: 19 justified in the year's columns 4 to 7 and the
  // data type 2 in column 17. Moving about and changing pages lost neither.
  EXPECT_EQ(ws->grid.line(2).substr(0, 17), "     19         2");
}

// The flag decides whether the exit question is asked, so keys that merely move must not set it.
// The second part shows that it follows the kind of key and not a comparison of the text.
TEST_F(WorksheetTest, TabAndArrowsAloneLeaveTheModifiedFlagClear) {
  answer("NEW.DAT");
  tab();
  press(key::kDown), press(key::kRight), press(key::kLeft), press(key::kUp), press(key::kEnd);
  run();
  EXPECT_FALSE(ws->modified);
  fresh();
  answer("NEW.DAT");
  m.console.feed(key::function(3));  // not bound in the worksheet: an extended key
  run();
  EXPECT_TRUE(ws->modified);
}

TEST_F(WorksheetTest, PageTwoIsGuardedUntilTheDataTypeIsOneToFive) {
  // Blank, just below the range, just above it, and not a digit at all.
  for (const char* cell : {" ", "0", "6", "x"}) {
    SCOPED_TRACE(cell);
    for (bool key_pressed : {false, true}) {
      fresh();
      // Sixteen blanks put the character in column 17, the data type. Loading it from a file gets
      // past the field's own checks, since x could not be typed there.
      m.write_lines('B', "D.DAT", {"t", std::string(16, ' ') + cell});
      answer("D.DAT");
      press(key::kPgDn);
      // The x answers the notice and is not typed into the page; the second pass expects page 1
      // with the cursor back on the title.
      if (key_pressed) type("x");
      run();
      if (!key_pressed) {
        EXPECT_EQ(m.at(5, 12), "Before entering page 2, you must choose a data type having a");
        EXPECT_EQ(m.at(7, 14), "value of 1 through 5.  See chart at the bottom of page 1.");
        EXPECT_EQ(m.at(10, 24), "Press any key to resume editing");
      } else {
        EXPECT_TRUE(at_page_one());
        EXPECT_EQ(cursor(), std::make_pair(6, 5));
      }
    }
  }
}

// SAVE and CANCEL are accepted in any mixture of cases; anything else beeps and asks again. Each
// case runs twice, first to look at the question and then to answer it.
TEST_F(WorksheetTest, TheExitQuestion) {
  struct Case {
    std::vector<std::string> answers;
    bool saved;
    int beeps;
  };
  for (const Case& c : {Case{{"save"}, true, 0}, Case{{"Save"}, true, 0}, Case{{"SAVE"}, true, 0},
                        Case{{"cancel"}, false, 0}, Case{{"SAV", "CANCEL"}, false, 1},
                        Case{{"SAV", "sAvE"}, true, 1}}) {
    SCOPED_TRACE(c.answers.front() + (c.answers.size() > 1 ? "," + c.answers.back() : ""));
    // The question, after any refused answers.
    fresh();
    // Written anew for each case, since a case that saves leaves a padded file behind.
    m.write_lines('B', "OLD.DAT", {"old"});
    answer("OLD.DAT");
    type("x");
    fkey(2);
    // Holds back the last answer, so the run stops with the question, and the complaint about a
    // refused answer, still on the screen.
    for (std::size_t i = 0; i + 1 < c.answers.size(); ++i) answer(c.answers[i]);
    // Taken before run(), when the keys are merely queued: the console counts beeps over the whole
    // test, and the difference is what this case caused.
    const int beeps = m.console.beeps();
    run();
    EXPECT_EQ(m.at(9, 10), "To save your data, type SAVE.");
    EXPECT_EQ(m.at(10, 10), "To cancel this session's work, type CANCEL.");
    EXPECT_EQ(m.at(12, 10), "Enter your choice and press ENTER:");
    EXPECT_EQ(m.at(14, 9), c.answers.size() > 1 ? "Invalid choice. Please check spelling." : "");
    EXPECT_EQ(m.console.beeps() - beeps, c.beeps);
    // And answered.
    fresh();
    answer("OLD.DAT");
    type("x");
    fkey(2);
    for (const std::string& a : c.answers) answer(a);
    run();
    EXPECT_TRUE(at_main_menu());
    // The typed x replaces the o of "old". A save writes five padded records, while CANCEL leaves
    // the short old file as it was, byte for byte.
    EXPECT_EQ(m.read('B', "OLD.DAT"),
              c.saved ? file_of({padded("xld"), padded(""), padded(""), padded(""), padded("")})
                      : "old\r\n");
  }
}

TEST_F(WorksheetTest, LeavingWithoutEditingAsksNothing) {
  m.write_lines('B', "OLD.DAT", {"old"});
  answer("OLD.DAT");
  tab();
  // The data set has no data type, so PgDn brings up the guard's notice. The x that follows
  // dismisses it and must not count as an edit, or F2 would ask its question.
  press(key::kDown), press(key::kRight), press(key::kPgDn);  // the page-2 guard: any key
  type("x");
  fkey(2);
  run();
  EXPECT_TRUE(at_main_menu());
  EXPECT_EQ(m.read('B', "OLD.DAT"), "old\r\n");
}

// Installs a page-1 template without its marker line, so the grid holds no EOF marker.
void drop_marker_line(shell::testing::TestMachine& m) {
  // Cuts the line from "* 05" up to and including its line feed. The template must contain that
  // text: with no match, erase throws out_of_range.
  std::string t = m.read('C', "e1-zelk.res");
  const auto at = t.find("* 05");
  t.erase(at, t.find('\n', at) + 1 - at);
  m.write('C', "e1-zelk.res", t);
}

// A save needs the marker to know where the data ends. Without one, F9 shows the error, leaves the
// file alone and must also forget the run it was to start.
TEST_F(WorksheetTest, WithoutAMarkerNothingIsSavedAndAnF9RunIsDropped) {
  drop_marker_line(m);
  m.write_lines('B', "OLD.DAT", {"old"});
  // Each stage replays the script and goes further: 0 stops at the error, 1 is back on the page, 2
  // leaves through the exit question with CANCEL.
  auto script = [&](int stage) {
    fresh();
    answer("OLD.DAT");
    type("new");
    fkey(9);
    if (stage >= 1) fkey(10);  // any key goes back to the page, a function key too
    if (stage >= 2) fkey(2), answer("CANCEL");
    run();
  };
  script(0);
  EXPECT_EQ(m.text(5), std::string(19, ' ') + "     *** ERROR ***");
  EXPECT_EQ(m.at(7, 20), "  EOF marker not found");
  EXPECT_EQ(m.at(9, 20), "Press any key to continue");
  EXPECT_FALSE(m.sh.state.run_requested);
  script(1);
  EXPECT_TRUE(at_page_one());
  EXPECT_EQ(cursor(), std::make_pair(6, 5));
  EXPECT_EQ(m.row(6).substr(4, 4), "new ");
  // Leaving the worksheet does not start the run that F9 asked for.
  script(2);
  EXPECT_TRUE(at_main_menu());
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(m.read('B', "OLD.DAT"), "old\r\n");
}

TEST_F(WorksheetTest, F9SavesAndRunsTheEngineOnTheSavedDataSet) {
  answer("RUN.DAT");
  type("Run me\t6\t1990\t3\t\t1");
  fkey(9);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].substr(0, 14), "RUN.DAT:Run me");
  // "RUN.DAT:" is 8 characters, followed by the 370 bytes of the saved data set.
  EXPECT_EQ(runs[0].size(), 8 + 370u);
}

TEST_F(WorksheetTest, AMarkerOnLineOneSavesAnEmptyFile) {
  answer("E.DAT");
  type("eOf title");
  fkey(10);
  run();
  EXPECT_TRUE(m.exists('B', "E.DAT"));
  EXPECT_EQ(m.read('B', "E.DAT"), "");
}

TEST_F(WorksheetTest, TheDataSetPrompt) {
  // With no keys queued, the run stops as soon as the prompt waits for input, so the empty screen
  // can be checked.
  run();
  EXPECT_EQ(m.row(25).substr(0, 56), "F2 <ENT> - Main Menu    F4 <ENT> - List Files on Drive B");
  EXPECT_EQ(m.at(9, 14), "Which data set do you wish to edit?");
  EXPECT_EQ(m.at(10, 14), "For example: CHILD.DAT   ===>");
  EXPECT_EQ(m.text(12), "");  // no default yet
  struct Case {
    std::string name;
    int message;
  };
  // Names are names on the input drive, never paths.
  for (const Case& c : {Case{"", 10}, Case{"x.res", 9}, Case{"X.Res", 9}, Case{"../C/parm", 2},
                        Case{"a/b", 2}, Case{"/etc/passwd", 2}}) {
    fresh();
    answer(c.name);
    run();
    // Exactly one beep per case; this holds because the console is replaced at the end of each
    // pass and its count starts again at zero.
    EXPECT_EQ(m.console.beeps(), 1) << c.name;
    const std::string& message = m.sh.state.message(c.message);
    EXPECT_EQ(m.row(14).substr(0, message.size()), message) << c.name;
    EXPECT_EQ(m.at(10, 14), "For example: CHILD.DAT   ===>");
    m.console = platform::ScriptedConsole();
  }
  // Only the last four characters count: RES and X.RESX are new data sets.
  for (const char* name : {"RES", "X.RESX"}) {
    fresh();
    answer(name);
    run();
    EXPECT_EQ(m.sh.state.default_data_set, name);
    EXPECT_TRUE(at_page_one());
  }
}

TEST_F(WorksheetTest, ANewNameClearsTheWorksheet) {
  // Puts text in the grid directly, as if an earlier data set were still there.
  ws->grid.set_line(1, "left from before");
  answer("NEW.DAT");
  run();
  EXPECT_EQ(m.row(6).substr(4, 72), std::string(72, ' '));
  EXPECT_EQ(ws->grid.line(1), std::string(72, ' '));
  EXPECT_EQ(m.sh.state.default_data_set, "NEW.DAT");
  EXPECT_FALSE(ws->modified);
}

TEST_F(WorksheetTest, TheDefaultIsShownAndLoadedAgainForAnEmptyAnswer) {
  m.sh.state.default_data_set = "CHILD.DAT";
  m.write_lines('B', "CHILD.DAT", {"child title", " 6 1990 3  27.5 1"});
  // The first run stops at the prompt to check the default; the second one starts the prompt again
  // and takes it with an empty answer.
  run();
  EXPECT_EQ(m.at(12, 14), "(The default data set is CHILD.DAT)");
  answer("");
  run();
  EXPECT_EQ(m.row(6).substr(4, 12), "child title ");
  EXPECT_EQ(m.row(10).substr(45, 2), " 6");
  EXPECT_EQ(m.row(14).substr(45, 1), "1");
}

TEST_F(WorksheetTest, ADefaultNameTooLongForItsRowIsCutAndTheMessagesStaySeen) {
  // From column 14, a name of 41 characters just fits on row 12.
  const std::string fits(41, 'f');
  // The text before the name is 25 characters and the bracket after it one: 25 + 41 + 1 = 67,
  // which from column 14 ends exactly in column 80.
  m.sh.state.default_data_set = fits;
  answer("x.res");
  run();
  EXPECT_EQ(m.at(12, 14), "(The default data set is " + fits + ")");
  EXPECT_EQ(m.text(13), "");
  // One character too many, and a very long name. If either ran on to the next row it would push
  // the message off row 14, which is why rows 13 and 15 must be blank.
  for (const std::size_t length : {42, 255}) {
    SCOPED_TRACE(length);
    fresh();
    const std::string name(length, 'n');
    m.sh.state.default_data_set = name;
    answer("x.res");
    run();
    // 38 characters and three points make 41 again, the longest name that fits.
    EXPECT_EQ(m.at(12, 14), "(The default data set is " + std::string(38, 'n') + "...)");
    EXPECT_EQ(m.text(13), "");
    const std::string& message = m.sh.state.message(9);
    EXPECT_EQ(m.row(14).substr(0, message.size()), message);
    EXPECT_EQ(m.text(15), "");
    // The copy screen shows the current data set on one row too.
    fresh();
    answer(name);
    fkey(5);
    answer("NONE.DAT");
    run();
    // The copy screen has less room: the name starts in column 59, which leaves 22 places up to
    // column 80, or 19 characters and three points.
    EXPECT_EQ(m.at(9, 15),
              "Current data set =========================> " + std::string(19, 'n') + "...");
    EXPECT_EQ(m.text(10), "");
    EXPECT_EQ(m.text(11).substr(0, 14), std::string(14, ' '));
    EXPECT_EQ(m.row(17).substr(0, m.sh.state.message(1).size()), m.sh.state.message(1));
  }
}

TEST_F(WorksheetTest, F2AtTheDataSetPromptGoesToTheMainMenu) {
  // Text already typed must not be taken as a data set name when F2 and Enter follow.
  type("abc");
  fkey(2);
  m.console.enter();
  run();
  EXPECT_TRUE(at_main_menu());
}

// The file list is reached from two screens and has to remember which: a key press goes back to
// the prompt in one case and to the copy screen in the other.
TEST_F(WorksheetTest, F4ListsTheInputDriveAndReturnsToThePromptOrTheCopyScreen) {
  m.write_lines('B', "MINE.DAT", {"mine"});
  struct Case {
    bool from_copy;
    bool key_pressed;
  };
  for (const Case& c :
       {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    fresh();
    if (c.from_copy) answer("MINE.DAT"), fkey(5);
    type("typed");
    fkey(4);
    m.console.enter();
    if (c.key_pressed) type("x");
    run();
    if (!c.key_pressed) {
      EXPECT_EQ(m.text(1), "These are the files on drive B");
      EXPECT_EQ(m.at(25, 23), "***  Press any key to continue  ***");
    } else if (c.from_copy) {
      EXPECT_EQ(m.at(7, 20), "EDIT - Copy data from another file");
      EXPECT_EQ(m.at(11, 15), "What data set would you like to copy =====>");
    } else {
      EXPECT_EQ(m.at(9, 14), "Which data set do you wish to edit?");
      EXPECT_EQ(m.at(10, 14), "For example: CHILD.DAT   ===>");
    }
  }
}

// Both limits from either side: 20 lines load and 21 do not, 80 characters load and 81 do not. A
// refusal ends at the main menu after a key.
TEST_F(WorksheetTest, LoadingLimits) {
  struct Case {
    int lines, length;
    std::string refusal;  // empty: loaded
  };
  for (const Case& c :
       {Case{20, 72, ""}, Case{21, 10, "Cannot edit more than 20 lines"}, Case{5, 80, ""},
        Case{5, 81, "Input data has a record length of greater than 80. Cannot edit."}}) {
    SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.length));
    std::string bytes;
    // Each line repeats one letter, so lines can be told apart: the first is all b, since 'a' + 1
    // % 20 is b.
    for (int i = 1; i <= c.lines; ++i) bytes += std::string(c.length, 'a' + i % 20) + "\r\n";
    m.write('B', "L.DAT", bytes);
    for (bool key_pressed : {false, true}) {
      fresh();
      answer("L.DAT");
      if (key_pressed) type("x");
      run();
      if (c.refusal.empty()) {
        EXPECT_TRUE(at_page_one());
        // When the file loads, the extra x lands in the title and replaces its first b. Of a line
        // of 80 characters, 72 are shown.
        EXPECT_EQ(m.row(6).substr(4, 72), (key_pressed ? "x" : "b") + std::string(71, 'b'));
      } else if (!key_pressed) {
        EXPECT_EQ(m.text(14), std::string(9, ' ') + c.refusal);
        EXPECT_EQ(m.at(16, 10), "Press any key to return to Main Menu");
      } else {
        EXPECT_TRUE(at_main_menu());
      }
    }
  }
}

TEST_F(WorksheetTest, ALineOfEightyCharactersIsSavedBackWithSeventyTwo) {
  m.write_lines('B', "L.DAT", {std::string(72, 'x') + "12345678", "b"});
  answer("L.DAT");
  type("X");
  fkey(10);
  run();
  // The first 74 bytes are one record with its CR LF. The digits in columns 73 to 80 were loaded
  // without complaint but do not come back.
  EXPECT_EQ(m.read('B', "L.DAT").substr(0, 74), "X" + std::string(71, 'x') + "\r\n");
}

TEST_F(WorksheetTest, TheCopyScreen) {
  m.write_lines('B', "MINE.DAT", {"mine"});
  answer("MINE.DAT");
  type("changed");
  fkey(5);
  run();
  EXPECT_EQ(m.row(25).substr(0, 56), "F2 <ENT> - Main Menu    F4 <ENT> - List Files on Drive B");
  EXPECT_EQ(m.at(7, 20), "EDIT - Copy data from another file");
  EXPECT_EQ(m.at(9, 15), "Current data set =========================> MINE.DAT");
  EXPECT_EQ(m.at(11, 15), "What data set would you like to copy =====>");
  EXPECT_EQ(m.at(13, 15), "Note: Blank entry will cancel copy request.");
  struct Case {
    std::string name;
    int message;
  };
  // One case for each refusal: no such data set, a .res name, and a path. The screen stays up for
  // another try.
  for (const Case& c : {Case{"NONE.DAT", 1}, Case{"other.res", 9}, Case{"../B/x", 2}}) {
    fresh();
    answer("MINE.DAT");
    fkey(5);
    answer(c.name);
    run();
    const std::string& message = m.sh.state.message(c.message);
    EXPECT_EQ(m.row(17).substr(0, message.size()), message) << c.name;
    EXPECT_EQ(m.at(11, 15), "What data set would you like to copy =====>");
  }
}

TEST_F(WorksheetTest, CopyingReplacesTheGridAndKeepsTheName) {
  m.write_lines('B', "MINE.DAT", {"mine"});
  m.write_lines('B', "OTHER.DAT", {"other title", " 3 1985 1"});
  // MINE.DAT is opened, edited and then overwritten by the copy; the two flags choose what is
  // pressed after that.
  auto script = [&](bool then_f2, bool then_f10) {
    fresh();
    answer("MINE.DAT");
    type("changed");
    fkey(5);
    answer("other.dat");
    if (then_f2) fkey(2);
    if (then_f10) fkey(10);
    run();
  };
  script(false, false);
  EXPECT_TRUE(at_page_one());
  EXPECT_EQ(m.row(6).substr(4, 12), "other title ");
  EXPECT_EQ(m.sh.state.default_data_set, "MINE.DAT");
  // The copy clears the flag, although the grid no longer matches MINE.DAT on the drive. Leaving
  // with F2 right after a copy therefore asks no question and drops it.
  EXPECT_FALSE(ws->modified);
  // F2 at once: no question, nothing saved.
  script(true, false);
  EXPECT_TRUE(at_main_menu());
  EXPECT_EQ(m.read('B', "MINE.DAT"), "mine\r\n");
  // F10 saves the copy under the current name; the other data set is only read.
  script(false, true);
  EXPECT_EQ(m.read('B', "MINE.DAT").substr(0, 74), padded("other title") + "\r\n");
  EXPECT_EQ(m.read('B', "OTHER.DAT"), "other title\r\n 3 1985 1\r\n");
}

TEST_F(WorksheetTest, AnEmptyCopyAnswerGoesBackToThePageUnchanged) {
  m.write_lines('B', "MINE.DAT", {"mine", " 1 1980 1       2"});
  answer("MINE.DAT");
  press(key::kPgDn);
  type("5");
  fkey(5);
  answer("");
  run();
  EXPECT_EQ(m.text(2).substr(0, 44), "   NUVIR WORKSHEET  -  DATA TYPE 2: NUMBERS ");
  EXPECT_EQ(cursor(), std::make_pair(12, 19));
  EXPECT_TRUE(ws->modified);
  // F5 leaves the figure as typed, at the left of its field of ten; it is not justified as it
  // would be by Tab or F1.
  EXPECT_EQ(ws->grid.line(5).substr(0, 10), "5         ");
}

TEST_F(WorksheetTest, F2AtTheCopyPromptLeavesWithoutTheExitQuestion) {
  m.write_lines('B', "MINE.DAT", {"mine"});
  answer("MINE.DAT");
  type("changed");
  fkey(5);
  fkey(2);
  m.console.enter();
  run();
  EXPECT_TRUE(at_main_menu());
  // The typed title is gone: this way out neither saves nor asks.
  EXPECT_EQ(m.read('B', "MINE.DAT"), "mine\r\n");
}

// A console whose script can act between keys, as a user who unprotects a diskette.
class StepConsole final : public platform::Console {
 public:
  void key(platform::Key k) {
    steps_.push_back([k] { return k; });
  }
  // The action runs when the program asks for this key, so after it has dealt with the key before
  // and drawn the screen.
  void then(std::function<void()> act, platform::Key k) {
    steps_.push_back([act, k] {
      act();
      return k;
    });
  }
  platform::Key read_key() override {
    // Ends a run that wants more keys in the same way as the scripted console does.
    if (steps_.empty()) throw platform::ScriptEnded();
    // The step is taken off the queue before it runs, so an action that throws is not repeated.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    return step();
  }
  std::optional<platform::Key> poll_key() override { return std::nullopt; }
  void beep() override {}
  void present() override {}

 private:
  std::deque<std::function<platform::Key()>> steps_;
};

TEST_F(WorksheetTest, ASaveOnAWriteProtectedDriveKeepsTheOldFileAndRetries) {
  m.write_lines('B', "OLD.DAT", {"old title", "old header"});
  StepConsole console;
  // A second shell over the step console, sharing the machine's drives; the copied state brings
  // along the drive letters and the message table.
  shell::Shell sh(console, m.drives, m.commands, m.printer, m.clock);
  sh.state = m.sh.state;
  shell::register_shell_screens(sh.screens);
  register_worksheet_screens(sh.screens, ws);
  for (char c : std::string("OLD.DAT\rNEW")) console.key(key::character(c));
  // Protection is switched on just as F10 is pressed: the data set could still be loaded, and the
  // save is the first thing to meet it.
  console.then([&] { m.drives.set_write_protected('B', true); }, key::function(10));
  console.key(key::character('c'));  // still protected: the prompt again
  std::string seen_prompt, seen_quit, seen_file;
  // Looks at the prompt and the file after the failed retry, then lifts the protection, so the
  // same c now succeeds.
  console.then(
      [&] {
        seen_prompt = sh.screen().row_text(14);
        seen_quit = sh.screen().row_text(15);
        seen_file = m.read('B', "OLD.DAT");
        m.drives.set_write_protected('B', false);
      },
      key::character('c'));
  // shell::run is called directly here, so the end of the script is expected as an exception; it
  // comes at the main menu, after the save.
  EXPECT_THROW(shell::run(sh, ScreenId::kWorksheetPrompt), platform::ScriptEnded);
  EXPECT_EQ(seen_prompt.substr(11, 47), "Remove write protect tab and press c to save or");
  EXPECT_EQ(seen_quit.substr(11, 46), "press q to quit saving and return to Main Menu");
  EXPECT_EQ(seen_file, "old title\r\nold header\r\n");
  EXPECT_EQ(sh.screen().row_text(6).substr(36, 9), "MAIN MENU");
  EXPECT_EQ(m.read('B', "OLD.DAT"), file_of({padded("NEW title"), padded("old header"), padded(""),
                                             padded(""), padded("")}));
}

TEST_F(WorksheetTest, QuittingAFailedSaveKeepsTheOldFileAndDropsTheRun) {
  m.write_lines('B', "OLD.DAT", {"old"});
  answer("OLD.DAT");
  type("NEW");
  m.drives.set_capacity('B', 400);  // the help file and the old data set fill most of it
  fkey(9);
  run();
  EXPECT_EQ(m.row(12).substr(11, 59), m.sh.state.message(3));
  EXPECT_EQ(m.at(14, 12), "Change disks and press c to save or");
  // Three ways to give up: q, Q and F2. Each must also cancel the engine run that F9 asked for.
  for (int quit : {int{'q'}, int{'Q'}, 0}) {  // 0: F2
    fresh();
    answer("OLD.DAT");
    type("NEW");
    fkey(9);
    quit ? m.console.feed(key::character(static_cast<char>(quit))) : fkey(2);
    run();
    EXPECT_TRUE(at_main_menu());
    EXPECT_FALSE(m.sh.state.run_requested);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(m.read('B', "OLD.DAT"), "old\r\n");
    // The listing shows just the files that were there before, so no part of the failed save is
    // left on view.
    EXPECT_EQ(m.drives.list('B'), (std::vector<std::string>{"hsNUVIR.res", "OLD.DAT"}));
  }
}

// ---- Typed work survives Ctrl+C, a closed terminal and an order to end ----

TEST_F(WorksheetTest, CtrlCInTheWorksheetActsAsF2) {
  m.write_lines('B', "OLD.DAT", {"old"});
  const platform::Key ctrl_c = key::character(key::kCtrlC);
  // Typed work: the exit question.
  answer("OLD.DAT");
  type("x");
  m.console.feed(ctrl_c);
  run();
  EXPECT_EQ(m.at(9, 10), "To save your data, type SAVE.");
  // keeping_work tells the console that Ctrl+C is to arrive as a key; it is still on while the
  // exit question waits.
  EXPECT_TRUE(m.console.keeping_work());
  // Ctrl+C is not an answer there; CANCEL is.
  fresh();
  answer("OLD.DAT");
  type("x");
  m.console.feed(ctrl_c);
  // The second Ctrl+C reaches the exit question, which passes over it without a beep and goes on
  // waiting.
  m.console.feed(ctrl_c);
  answer("cancel");
  run();
  EXPECT_TRUE(at_main_menu());
  EXPECT_FALSE(m.console.keeping_work());  // elsewhere Ctrl+C ends NUVIR
  EXPECT_EQ(m.read('B', "OLD.DAT"), "old\r\n");
  // Nothing typed: the main menu at once.
  fresh();
  answer("OLD.DAT");
  tab();
  m.console.feed(ctrl_c);
  run();
  EXPECT_TRUE(at_main_menu());
  // One count for all three passes, as the console is the same throughout.
  EXPECT_EQ(m.console.beeps(), 0);
}

// The name under which unsaved work on OLD.DAT is kept.
const std::string kRecovery = std::string(platform::kRecoveryPrefix) + "OLD.DAT";

TEST_F(WorksheetTest, AnEndWhileEditingWritesEveryGridLineToTheRecoveryFile) {
  struct Case {
    int signal;
    bool in_help;  // waiting on the help screen reached from the page
  };
  for (const Case& c : {Case{SIGHUP, false}, Case{SIGTERM, false}, Case{SIGHUP, true}}) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.in_help ? " help" : ""));
    fresh();
    // A recovery file left by the case before would bring up the question about recovered work,
    // which would swallow the keys meant for the title.
    fs::remove(m.folder('B') / kRecovery);
    m.write_lines('B', "OLD.DAT", {"old title", " 6 1990 3  27.5 1"});
    answer("OLD.DAT");
    type("NEW");
    if (c.in_help) fkey(1);
    m.console.end_by(c.signal);
    try {
      run();
      // run() catches ScriptEnded alone, so a return here means that the end request was lost on
      // its way out.
      ADD_FAILURE() << "the end was not passed on";
    } catch (const platform::EndRequested& end) {
      EXPECT_EQ(end.signal, c.signal);
    }
    std::vector<std::string> lines(kGridLines, padded(""));
    lines[0] = padded("NEW title");
    lines[1] = padded(" 6 1990 3  27.5 1");
    lines[5] = padded("EOF");
    std::string expected;
    for (const std::string& l : lines) expected += l + "\r\n";
    EXPECT_EQ(m.read('B', kRecovery), expected);
    EXPECT_EQ(m.read('B', "OLD.DAT"), "old title\r\n 6 1990 3  27.5 1\r\n");
    // The recovery file exists but the listing leaves it out, so users do not see it among their
    // data sets.
    EXPECT_EQ(m.drives.list('B'), (std::vector<std::string>{"hsNUVIR.res", "OLD.DAT"}));
  }
}

TEST_F(WorksheetTest, AnEndWithNothingUnsavedInTheWorksheetWritesNothing) {
  m.write_lines('B', "OLD.DAT", {"old"});
  // Only moved about on the page.
  answer("OLD.DAT");
  tab();
  m.console.end_by(SIGHUP);
  EXPECT_THROW(run(), platform::EndRequested);
  // Typed work cancelled, then the main menu: the worksheet is left.
  fresh();
  answer("OLD.DAT");
  type("x");
  fkey(2);
  answer("CANCEL");
  m.console.end_by(SIGHUP);
  EXPECT_THROW(run(), platform::EndRequested);
  // The flag is still set after CANCEL, so it cannot alone decide whether to write; having left
  // the worksheet counts as well.
  EXPECT_TRUE(ws->modified);
  EXPECT_FALSE(m.exists('B', kRecovery));
}

TEST_F(WorksheetTest, RecoveredWorkIsOfferedWhenTheDataSetIsChosenAgain) {
  m.write_lines('B', "OLD.DAT", {"old title"});
  m.write_lines('B', kRecovery, {"recovered title", " 6 1990 3  27.5 1"});
  answer("old.dat");  // names match without regard to case
  // A wrong answer first, to show that it is refused with a beep and the question stays.
  answer("LATER");
  run();
  EXPECT_EQ(m.at(6, 10), "Unsaved work from an earlier session was recovered for the data set");
  EXPECT_EQ(m.at(7, 10), "old.dat.");
  EXPECT_EQ(m.at(9, 10), "To load the recovered work, type LOAD.");
  EXPECT_EQ(m.at(10, 10), "To drop it, type DROP.");
  EXPECT_EQ(m.at(12, 10), "Enter your choice and press ENTER:");
  EXPECT_EQ(m.at(14, 9), "Invalid choice. Please check spelling.");
  EXPECT_EQ(m.console.beeps(), 1);

  struct Case {
    std::string choice;  // LOAD or DROP
    std::string leave;   // at the exit question, when it comes
    std::string title;   // on page 1
    bool saved;
    bool recovery_kept;
  };
  // LOAD puts the recovered text on the page and keeps its file until the user saves or cancels;
  // DROP removes the file at once and opens the data set as it stands on the drive.
  for (const Case& c : {Case{"load", "SAVE", "recovered title", true, false},
                        Case{"Load", "CANCEL", "recovered title", false, false},
                        Case{"drop", "", "old title", false, false}}) {
    SCOPED_TRACE(c.choice + " " + c.leave);
    fresh();
    m.write_lines('B', "OLD.DAT", {"old title"});
    m.write_lines('B', kRecovery, {"recovered title", " 6 1990 3  27.5 1"});
    answer("OLD.DAT");
    answer(c.choice);
    run();
    ASSERT_TRUE(at_page_one());
    EXPECT_EQ(m.row(6).substr(4, 16), c.title + std::string(16 - c.title.size(), ' '));
    EXPECT_EQ(m.exists('B', kRecovery), c.choice != "drop");
    // Recovered work is not saved yet: F2 asks.
    fresh();
    answer("OLD.DAT");
    // After DROP the first pass has already removed the recovery file, so this time there is no
    // question to answer.
    if (c.choice != "drop") answer(c.choice);
    fkey(2);
    if (!c.leave.empty()) answer(c.leave);
    run();
    EXPECT_TRUE(at_main_menu());
    EXPECT_EQ(m.read('B', "OLD.DAT"),
              c.saved ? file_of({padded("recovered title"), padded(" 6 1990 3  27.5 1"), padded(""),
                                 padded(""), padded("")})
                      : "old title\r\n");
    EXPECT_EQ(m.exists('B', kRecovery), c.recovery_kept);
  }
}

TEST_F(WorksheetTest, RecoveredWorkLeftUnsavedIsOfferedAgain) {
  // Loaded, then the copy screen's F2 leaves without saving or cancelling.
  m.write_lines('B', kRecovery, {"recovered title"});
  // There is no OLD.DAT on the drive, only recovered work for it; the offer must come all the
  // same.
  answer("OLD.DAT");  // a data set never saved
  answer("LOAD");
  fkey(5);
  fkey(2);
  m.console.enter();
  run();
  EXPECT_TRUE(at_main_menu());
  EXPECT_TRUE(m.exists('B', kRecovery));
  fresh();
  answer("OLD.DAT");
  run();
  EXPECT_EQ(m.at(9, 10), "To load the recovered work, type LOAD.");
}

TEST_F(WorksheetTest, F1ShowsTheWorksheetHelpAndDrawsThePageAgain) {
  answer("NEW.DAT");
  type("\t\t\t\t27");
  fkey(1);
  run();
  EXPECT_EQ(m.text(1), "worksheet help line 1");
  // 23 of the 30 help lines are shown and row 24 stays blank.
  EXPECT_EQ(m.text(23), "worksheet help line 23");
  EXPECT_EQ(m.text(24), "");
  EXPECT_EQ(ws->grid.line(2).substr(10, 5), "   27");  // justified before the help
  fresh();
  answer("NEW.DAT");
  fkey(1);
  type("x");
  run();
  EXPECT_TRUE(at_page_one());
  EXPECT_EQ(cursor(), std::make_pair(6, 5));
}

TEST_F(WorksheetTest, ABrokenTemplateIsRefusedWithItsFault) {
  std::string t = m.read('C', "e2b-zelk.res");
  // Replaces the 21 characters of one field record, moving its grid column from 1 to 65. Ten
  // places from 65 end at 74, past the last column, 72.
  t.replace(t.find("8,15,1,12,41,3,1,10,N"), 21, "8,15,1,12,41,3,65,10,N");
  m.write('C', "e2b-zelk.res", t);
  // Data type 2 makes PgDn load the damaged template.
  m.write_lines('B', "D.DAT", {"t", "                2"});
  for (bool key_pressed : {false, true}) {
    fresh();
    answer("D.DAT");
    press(key::kPgDn);
    if (key_pressed) type("x");
    run();
    if (!key_pressed) {
      EXPECT_EQ(m.at(9, 10), "The page template e2b-zelk.res cannot be used:");
      EXPECT_EQ(m.at(11, 3),
                "field record 8 (line 35): grid column 65 + width 10 - 1 = 74, past 72");
    } else {
      EXPECT_TRUE(at_main_menu());
    }
  }
}

TEST_F(WorksheetTest, AMissingOrShortTemplateGoesToTheStopNotice) {
  struct Case {
    std::string name;
    bool missing;
    std::string place;
  };
  // The two faults give different line numbers in the notice: 3310 when the template cannot be
  // found and 3320 when it ends too early. The second case writes the file that the first one
  // removed.
  for (const Case& c :
       {Case{"e2c-zelk.res", true, " 3310 "}, Case{"e2c-zelk.res", false, " 3320 "}}) {
    fresh();
    if (c.missing) {
      fs::remove(m.folder('C') / c.name);
    } else {
      m.write_lines('C', c.name, {"only", "three", "lines"});
    }
    m.write_lines('B', "D.DAT", {"t", "                3"});
    answer("D.DAT");
    press(key::kPgDn);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(m.text(1), "An error has occured in line :" + c.place + " of the program.");
  }
}

TEST_F(WorksheetTest, MoreThanSeventyFiveFieldsEndTheProgram) {
  std::string t = m.read('C', "e1-zelk.res");
  // Page 1 has six fields of its own; records 7 to 76 bring it to 76, one more than allowed.
  for (int i = 7; i <= 76; ++i) t += std::to_string(i) + ",1,1,20,1,10,1,1,C\r\n";
  m.write('C', "e1-zelk.res", t);
  answer("NEW.DAT");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(m.row(1).substr(0, 54), " Error in program. Increase dimensions past 75 values ");
}

}  // namespace
}  // namespace worksheet
