/*
 * Turns one set of estimates into a report of fixed-column text lines, written one by one to a
 * LineSink. The same functions write both sections; a Section value supplies the family range and
 * the layouts that differ, so a change of columns is usually a change of data. write_section runs
 * from heading to main table to summary tables to notes, and the position in the report is simply
 * the order of the write calls. The layouts are constants built from one another during start-up,
 * so each must be defined after those it uses.
 */
#include "engine/report.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/vocabulary.h"

namespace zelk {

using records::integer;
using records::Layout;
using records::literal;
using records::real;
using records::repeat;
using records::skip;
using records::text;
using records::Value;
using records::write;

namespace {

// Both rules are 128 wide and follow 3 blanks, so they end in column 131. That is also where the
// five-family main table line ends: 51 columns plus 5 times 16.
const std::string kDoubleRule(128, '=');
const std::string kSingleRule(128, '-');

// Lines shared by both sections.
const Layout kPageMark = {literal("1")};
// A layout without items still writes one line, an empty one.
const Layout kEmpty = {};
const Layout kTitle = {skip(12), literal("INDIRECT ESTIMATION OF EARLY AGE MORTALITY FOR"), skip(1),
                       text(72)};
const Layout kSex = {skip(12), text(16)};
// The year has four columns; one that needs more, such as 12345, prints as ****.
const Layout kDate = {skip(12), literal("ENUMERATION DATE: "), text(4), integer(4)};
const Layout kEquals = {skip(3), literal(kDoubleRule)};
const Layout kDashes = {skip(3), literal(kSingleRule)};
const Layout kAgeLabel = {integer(2), literal("-"), integer(2)};
// Columns 1 to 51 of a main table line: label, P, S, D, x.
const Layout kMainStart =
    Layout{skip(3)} + kAgeLabel +
    Layout{skip(1), real(10, 3), real(10, 3), skip(5), real(4, 3), skip(6), integer(2), skip(5)};
const Layout kInfant = {skip(3), literal("INFANT MORTALITY RATE:  q(1)")};
const Layout kChild = {skip(3), literal("PROBABILITY OF DYING BETWEEN AGES 1 AND 5:  q")};
// Puts the 4 in column 47 and the 1 in column 49, either side of the q that ends kChild in column
// 48, so that the two lines together read as 4q1.
const Layout kChildSubscripts = {skip(46), literal("4 1")};
const Layout kUnderFive = {skip(3), literal("PROBABILITY OF DYING BY AGE 5:  q(5)")};
const Layout kMainHeading7Start = {skip(2), literal(" AGE OF "),   skip(7), literal("CHILDREN"),
                                   skip(6), literal("PROPORTION"), skip(3), literal("AGE")};
const Layout kMainHeading8Start = {skip(2), literal(" WOMAN  "),  skip(4), literal("BORN"),
                                   skip(2), literal("SURVIVING"), skip(5), literal("DEAD"),
                                   skip(7), literal("x")};

// The families' headings, each centred in eight columns.
const std::array<std::string, kFamilies> kFamilyColumns = [] {
  std::array<std::string, kFamilies> columns;
  for (int f = 1; f <= kFamilies; ++f) {
    const std::string_view heading = vocabulary::family(f).heading;
    std::string& column = columns[static_cast<std::size_t>(f - 1)];
    // Integer division leaves an odd blank on the right: a heading of five characters gets 1 blank
    // before it and 2 after. The subtraction is unsigned, so a heading must not be longer than
    // eight characters.
    column.assign((8 - heading.size()) / 2, ' ');
    column += heading;
    column.resize(8, ' ');
  }
  return columns;
}();

// The headings of `count` families from `first`, after `before` blanks, with `between` blanks
// between them and `after` blanks at the end.
Layout family_headings(int first, int count, int before, int between, int after) {
  // For the headings to stay above their columns, 8 plus `between` must equal the width of one
  // family's fields. In the four-family main table 8 + 11 = 19, the width of 10 + 3 + 1 + 4 + 1;
  // in its summary 8 + 19 = 27. Families count from 1, and the whole range must lie within
  // kFamilies because the array index is not checked.
  Layout line = {skip(before)};
  for (int f = first; f < first + count; ++f) {
    if (f > first) line.push_back(skip(between));
    line.push_back(literal(kFamilyColumns[static_cast<std::size_t>(f - 1)]));
  }
  line.push_back(skip(after));
  return line;
}

// How the two sections differ.
struct Section {
  // The families of a section are consecutive, starting at this number. The Section constants are
  // filled by position and nearly all members are Layouts, so two swapped entries would still
  // compile and print in each other's place.
  int first_family;
  int families;
  Layout heading6, heading7, heading8, heading9;
  Layout main_families;  // per family: q(x), t(x)
  Layout summary_heading1, summary_heading2, summary_heading3;
  Layout summary_families;  // per family: reference date, measure
  Layout note1, note2;
};

// Four families of 19 columns after the 51 of kMainStart end the main table line in column 127. In
// the main and summary lines, q has the format real(4, 3) or wider with three decimals, and values
// below 1 print without a leading zero, which is why the notes speak of .999 and .000.
const Section kCoaleDemeny = {
    kFirstCoaleDemeny,
    4,
    {skip(16), literal("AVERAGE NO."), skip(54), literal("COALE-DEMENY MODELS")},
    kMainHeading7Start + Layout{skip(34), literal("(TRUSSELL EQUATIONS)")},
    kMainHeading8Start + family_headings(kFirstCoaleDemeny, 4, 14, 11, 4),
    Layout{skip(57), literal("q(x)"), skip(4), literal("t(x)")} +
        repeat(3, {skip(7), literal("q(x)"), skip(4), literal("t(x)")}),
    repeat(4, {real(10, 3), skip(3), literal("("), real(4, 1), literal(")")}),
    Layout{literal("   COALE-DEMENY: ")} + family_headings(kFirstCoaleDemeny, 4, 9, 19, 10),
    Layout{skip(2), literal(" AGE OF ")} + repeat(4, {skip(12), literal("REFERENCE"), skip(6)}) +
        Layout{skip(3)},
    Layout{skip(2), literal(" WOMAN  "), skip(12), literal("DATE"), skip(7), literal("q")} +
        repeat(3, {skip(15), literal("DATE"), skip(7), literal("q")}) + Layout{skip(5)},
    repeat(4, {skip(14), real(6, 1), skip(3), real(4, 3)}),
    {skip(3), literal("NOTE: A q VALUE OF .999 DENOTES VALUE BELOW A LEVEL 1 MODEL LIFE TABLE")},
    {skip(15), literal("\""), skip(6), literal(".000"), skip(7), literal("\""), skip(7),
     literal("ABOVE A LEVEL 25"), skip(9), literal("\"")},
};

// With five families the q(x) field shrinks from 10 columns to 7, giving 16 per family instead of
// 19. The gaps in the headings shrink with it, so fields and headings have to be changed together.
const Section kTessaravendill = {
    1,
    5,
    {skip(16), literal("AVERAGE NO."), skip(53), literal("TESSARAVENDILL MODELS")},
    kMainHeading7Start + Layout{skip(30), literal("(PALLONI-HELIGMAN EQUATIONS)")},
    kMainHeading8Start + family_headings(1, 5, 9, 8, 4),
    Layout{skip(54), literal("q(x)"), skip(4), literal("t(x)")} +
        repeat(4, {skip(4), literal("q(x)"), skip(4), literal("t(x)")}),
    repeat(5, {real(7, 3), skip(3), literal("("), real(4, 1), literal(")")}),
    Layout{literal("   TESSARAVENDILL:")} + family_headings(1, 5, 1, 16, 15),
    Layout{skip(2), literal(" AGE OF ")} + repeat(5, {skip(9), literal("REFERENCE"), skip(6)}),
    Layout{skip(2), literal(" WOMAN  "), skip(9), literal("DATE"), skip(7), literal("q")} +
        repeat(4, {skip(12), literal("DATE"), skip(7), literal("q")}) + Layout{skip(5)},
    repeat(5, {skip(11), real(6, 1), skip(3), real(4, 3)}),
    {skip(3),
     literal("NOTE: A q VALUE OF .999 DENOTES VALUE FROM TABLE WITH LIFE EXPECTANCY LESS THAN 35")},
    {skip(15), literal("\""), skip(6), literal(".000"), skip(23), literal("\""), skip(23),
     literal("GREATER THAN 75")},
};

// The notes of both sections with the extended set, whose every family ends at the same e0.
const std::string_view kExtendedNote1 =
    "NOTE: A q VALUE OF .999 DENOTES VALUE FROM TABLE WITH LIFE EXPECTANCY LESS THAN ";
const std::string_view kExtendedNote1End = " (EXTENDED MODEL LIFE TABLES)";
const std::string_view kExtendedNote2 = "GREATER THAN ";

// %g drops trailing zeros and keeps at most six significant digits: 35.0 gives "35" and 77.5 gives
// "77.5". Even the longest such text fits the buffer.
std::string e0_text(double e0) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", e0);
  return text;
}

// The limits go in as text whose field width is the length of the string, so the words that follow
// the number join it without padding, whether it is "20" or "77.5".
void write_extended_notes(records::LineSink& out, const ReportInput& in) {
  const std::string lowest = e0_text(in.first_e0), highest = e0_text(in.last_e0);
  write(out,
        {skip(3), literal(kExtendedNote1), text(static_cast<int>(lowest.size())),
         literal(kExtendedNote1End)},
        {lowest});
  write(out,
        {skip(15), literal("\""), skip(6), literal(".000"), skip(23), literal("\""), skip(23),
         literal(kExtendedNote2), text(static_cast<int>(highest.size()))},
        {highest});
}

// Five columns with two decimals hold a positive mean age up to 99.99; 27 prints as 27.00.
const Layout kMeanAge = {skip(3), literal("MEAN AGE AT MATERNITY = "), real(5, 2)};
const Layout kMeanAgeDefault = kMeanAge + Layout{skip(2), literal("(DEFUALT VALUE USED)")};

enum class Measure { q1, q4_1, q5 };

// Measure::q5 is handled by the default, so a further enumerator needs its own case or it would
// print q5.
double measure(const AgeGroupEstimate& a, Measure m) {
  switch (m) {
    case Measure::q1:
      return a.q1;
    case Measure::q4_1:
      return a.q4_1;
    default:
      return a.q5;
  }
}

// The last family is included: first family 1 with 5 families gives 5, hence the <= in the loops.
int last_family(const Section& section) {
  return section.first_family + section.families - 1;
}

void write_main_heading(records::LineSink& out, const Section& section, const ReportInput& in) {
  // In Fortran carriage control a 1 in column 1 starts a new page. The report's other lines of
  // text have a blank in that column.
  write(out, kPageMark);
  write(out, kTitle, {in.title});
  write(out, kSex, {vocabulary::sex(in.sex).heading});
  write(out, kDate, {vocabulary::month(in.month).abbreviation, in.year});
  write(out, kEquals);
  write(out, section.heading6);
  write(out, section.heading7);
  write(out, section.heading8);
  write(out, section.heading9);
  write(out, kDashes);
}

// Per age group: the averages, the proportion dead, x and every family's q(x) and t(x).
void write_main_table(records::LineSink& out, const Section& section, const ReportInput& in) {
  const Estimates& e = in.estimates;
  const Layout main_line = kMainStart + section.main_families;
  for (int g = 1; g <= kAgeGroups; ++g) {
    const vocabulary::AgeGroup& ages = vocabulary::age_group(g);
    // Values are matched to fields by order alone, while skips and literals take none. The six
    // here fill kMainStart, and each family adds two, making 14 for four families and 16 for five.
    // A list that is too short ends the line at the first field without a value. The averages and
    // proportions are indexed from 0, but Estimates::at takes the group from 1.
    std::vector<Value> values = {ages.lower,
                                 ages.upper,
                                 in.averages.parity[g - 1],
                                 in.averages.surviving[g - 1],
                                 e.proportion_dead[g - 1],
                                 ages.x};
    for (int f = section.first_family; f <= last_family(section); ++f) {
      values.emplace_back(e.at(f, g).q);
      values.emplace_back(e.at(f, g).time_reference);
    }
    write(out, main_line, values);
  }
  write(out, kEmpty);
}

void write_summary_heading(records::LineSink& out, const Section& section) {
  write(out, kEquals);
  write(out, section.summary_heading1);
  write(out, kDashes);
  write(out, section.summary_heading2);
  write(out, section.summary_heading3);
  write(out, kDashes);
}

// Per age group: every family's reference date and measure m.
void write_summary_table(records::LineSink& out, const Section& section, const Estimates& e,
                         Measure m) {
  const Layout summary_line = Layout{skip(3)} + kAgeLabel + section.summary_families;
  for (int g = 1; g <= kAgeGroups; ++g) {
    // Two values for the age label, then two per family in the order of summary_families: date
    // first, measure second. The dates do not depend on m, so they repeat in all three tables.
    std::vector<Value> values = {vocabulary::age_group(g).lower, vocabulary::age_group(g).upper};
    for (int f = section.first_family; f <= last_family(section); ++f) {
      values.emplace_back(e.at(f, g).reference_date);
      values.emplace_back(measure(e.at(f, g), m));
    }
    write(out, summary_line, values);
  }
}

void write_summary_tables(records::LineSink& out, const Section& section, const Estimates& e) {
  write(out, kInfant);
  write(out, kEmpty);
  write_summary_table(out, section, e, Measure::q1);
  write(out, kEmpty);
  write(out, kDashes);
  write(out, kChild);
  // Takes the place of the empty line that follows the other two table headings, so the three
  // tables keep the same height.
  write(out, kChildSubscripts);
  write_summary_table(out, section, e, Measure::q4_1);
  write(out, kEmpty);
  write(out, kDashes);
  write(out, kUnderFive);
  write(out, kEmpty);
  write_summary_table(out, section, e, Measure::q5);
  write(out, kEmpty);
  write(out, kEquals);
}

void write_section(records::LineSink& out, const Section& section, const ReportInput& in) {
  write_main_heading(out, section, in);
  write_main_table(out, section, in);
  // The mean age appears once in the report, in the section whose families start at 1. Both
  // layouts print in.mean_age; the flag only adds the remark behind it.
  if (section.first_family == 1) {
    write(out, in.mean_age_default ? kMeanAgeDefault : kMeanAge, {in.mean_age});
    write(out, kEmpty);
  }
  write_summary_heading(out, section);
  write_summary_tables(out, section, in.estimates);
  // The fixed notes name limits that belong to the other table set, so the extended set prints its
  // own from first_e0 and last_e0 and returns before them.
  if (in.table_set == TableSet::extended) {
    write_extended_notes(out, in);
    return;
  }
  write(out, section.note1);
  write(out, section.note2);
}

}  // namespace

void write_estimation_report(records::LineSink& out, const ReportInput& input) {
  write_section(out, kCoaleDemeny, input);
  write_section(out, kTessaravendill, input);
}

}  // namespace zelk
