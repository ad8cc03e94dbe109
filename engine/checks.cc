/*
 * Sets out the error messages and the input report as constant layouts and holds the tests that
 * decide whether values are acceptable. Writers pass a layout to write together with the values
 * for its integer, real and text fields, in field order, and write ends the last line itself.
 * Tests and writers are separate: the caller runs a test, then picks the message. The averages
 * message says "SHOWN ABOVE", so it has to follow the input report in the same sink.
 */
#include "engine/checks.h"

namespace zelk {

using records::integer;
using records::Layout;
using records::literal;
using records::real;
using records::record_break;
using records::skip;
using records::text;
using records::Value;
using records::write;
using vocabulary::Quantity;

namespace {

// Two breaks at the start give two empty lines, but two breaks after a text give only one, since
// the first of them ends that text's line.
const Layout kProcedureFailed = {
    record_break(), record_break(),
    skip(4),        literal("PROCEDURE FAILED TO RUN DUE TO USER ERROR IN DATA ENTRY"),
    record_break(), record_break(),
    skip(4),        literal("PLEASE CHECK THAT ALL DATA ARE CORRECTLY CODED")};

const Layout kPageMark = {literal("1")};
// The first three lines of the month, sex and women errors.
const Layout kErrorHead = {literal("1"), record_break(), record_break(), skip(9),
                           literal("ERROR IN INPUT DATA")};

// Has its own heading after two empty lines, so it is written without kErrorHead. The text before
// the number has no closing blank: the gap comes from the padding of the four-column field, so 9
// appears as "   9".
const Layout kDataTypeError = {
    record_break(),
    record_break(),
    skip(9),
    literal("ERROR IN INPUT DATA"),
    record_break(),
    skip(9),
    literal("WHEN INDICATING THE DATA TYPE, A VALUE OF 1 THROUGH 5 MUST BE CHOSEN"),
    record_break(),
    skip(9),
    literal("BUT THE VALUE ENTERED WAS"),
    integer(4)};
const Layout kMonthError = {skip(9),
                            literal("THE MONTH IS INDICATED BY A VALUE OF 1 THROUGH 12, BUT "),
                            integer(4), literal(" WAS GIVEN")};
const Layout kSexError = {skip(9), literal("THE SEX IS INDICATED BY A VALUE OF 1 THROUGH 3, BUT "),
                          integer(4), literal(" WAS GIVEN")};
// The closing break and the line end added by write leave one empty line before the values.
const Layout kWomenError = {
    skip(9), literal("THE NUMBER OF WOMEN TABULATED MUST BE GREATER THAN 0. VALUES GIVEN WERE:"),
    record_break()};
// Zero decimals still print the point: 500 becomes "500." at the right of 15 columns.
const Layout kWomenValue = {real(15, 0)};

// The last break leaves an empty line between these rules and the list of failing age groups.
const Layout kAveragesError = {
    record_break(),
    record_break(),
    record_break(),
    skip(9),
    literal("ERROR IN INPUT DATA SHOWN ABOVE"),
    record_break(),
    skip(9),
    literal("AVERAGE PARITY MUST BE BETWEEN 0 AND 10 AND CHILDREN SURVIVING"),
    record_break(),
    skip(9),
    literal("MUST BE LESS OR EQUAL TO CHILDREN EVER BORN"),
    record_break()};
const Layout kAgeGroupError = {skip(9), literal("ERROR IN AGE GROUP "), integer(2), literal("-"),
                               integer(2)};
const Layout kMeanAgeError = {record_break(),
                              record_break(),
                              skip(9),
                              literal("ERROR IN INPUT DATA:"),
                              record_break(),
                              skip(9),
                              literal("MEAN AGE AT MATERNITY OUT OF RANGE - MUST BE 15-50.")};

// Input report.
const Layout kTitleLine = {skip(9), literal("INPUT DATA FOR"), skip(1), text(72)};
const Layout kSexLine = {skip(9), text(16)};
// The two closing breaks leave two empty lines between the date and the table.
const Layout kDateLine = {
    skip(9), literal("ENUMERATION DATE: "), text(4), integer(4), record_break(), record_break()};
const Layout kDefaultNote = {record_break(),
                             record_break(),
                             skip(9),
                             literal("MEAN AGE AT MATERNITY WAS NOT GIVEN.  THE DEFAULT VALUE OF"),
                             skip(1),
                             real(4, 1),
                             literal(" WILL BE USED.")};

const Layout kCountRule = {skip(9), literal("---------"), skip(5), literal("---------"),
                           skip(6), literal("---------"), skip(6), literal("---------")};
const Layout kCountHeading2 = {skip(9), literal("Age Group"), skip(7), literal("Number"),
                               skip(7), literal("Number of"), skip(6), literal("Number of")};
const Layout kCountHeading3 = {skip(12), literal("of"),       skip(13), literal("of"),
                               skip(9),  literal("Children"), skip(7),  literal("Children")};
// Shared left part of the fourth heading line; it must stand above kCountHeadings, whose entries
// are built from it.
const Layout kCountHeading4Start = {skip(11), literal("Women"), skip(9), literal("Women"), skip(8)};
// The last heading line of the counts, by what records 3 and 4 hold.
struct CountHeading {
  Quantity first, second;
  Layout line4;
};
// The pairs are ordered as the data type gives them. A new data type with counts needs its pair
// here, because the fourth heading line is written only on a match.
const CountHeading kCountHeadings[] = {
    {Quantity::ceb, Quantity::surviving,
     kCountHeading4Start + Layout{literal("Ever Born"), skip(6), literal("Surviving")}},
    {Quantity::ceb, Quantity::dead,
     kCountHeading4Start + Layout{literal("Ever Born"), skip(8), literal("Dead")}},
    {Quantity::surviving, Quantity::dead,
     kCountHeading4Start + Layout{literal("Surviving"), skip(8), literal("Dead")}}};
// The decimal points fall in columns 31, 46 and 61, one short of the right ends of the dashes in
// kCountRule (32, 47 and 62). Change widths in both layouts together.
const Layout kCountData = {skip(11),    integer(2),  literal("-"), integer(2),
                           real(15, 0), real(15, 0), real(15, 0)};

const Layout kAverageRule = {skip(9),  literal("---------"),  skip(12), literal("-------"),
                             skip(11), literal("-----------")};
// The averages' heading lines that name record 4.
struct AverageHeading {
  // Only record 4 selects the heading, as the first column is parity in both tables.
  Quantity second;
  Layout line2, line4;
};
// The closing skips are written out as trailing blanks and bring these heading lines, like
// kAverageHeading3, to 60 columns. Dropping them changes the bytes of the report.
const AverageHeading kAverageHeadings[] = {
    {Quantity::proportion_dead,
     {skip(9), literal("Age Group"), skip(12), literal("Average"), skip(11), literal("Proportion"),
      skip(2)},
     {skip(11), literal("Woman"), skip(35), literal("Dead"), skip(5)}},
    {Quantity::average_surviving,
     {skip(9), literal("Age Group"), skip(12), literal("Average"), skip(11), literal("Average No."),
      skip(1)},
     {skip(11), literal("Woman"), skip(32), literal("Surviving"), skip(3)}}};
const Layout kAverageHeading3 = {skip(12), literal("of"),          skip(16), literal("Parity"),
                                 skip(12), literal("of Children"), skip(1)};
const Layout kAverageData = {skip(11),   integer(2),  literal("-"),
                             integer(2), real(20, 3), real(20, 3)};

}  // namespace

void write_procedure_failed(records::LineSink& out) {
  write(out, kProcedureFailed);
}

void write_data_type_error(records::LineSink& out, int data_type) {
  write(out, kDataTypeError, {data_type});
}

void write_month_error(records::LineSink& out, int month) {
  write(out, kErrorHead);
  write(out, kMonthError, {month});
}

void write_sex_error(records::LineSink& out, int sex) {
  write(out, kErrorHead);
  write(out, kSexError, {sex});
}

// The negated comparison makes a NaN fail too, which w <= 0 would let through. Fractions above 0
// pass.
bool women_valid(const Row& women) {
  for (double w : women)
    if (!(w > 0)) return false;
  return true;
}

// Lists the whole row, good values included, one to a line because each write ends its line.
void write_women_error(records::LineSink& out, const Row& women) {
  write(out, kErrorHead);
  write(out, kWomenError);
  for (double w : women) write(out, kWomenValue, {w});
}

// Sex, month and data type serve as lookup keys here, so their codes must be checked before this
// call. The rows are printed as given, without testing their values.
void write_input_report(records::LineSink& out, const RunRecord& run) {
  write(out, kPageMark);
  write(out, kTitleLine, {run.title});
  write(out, kSexLine, {vocabulary::sex(run.sex).heading});
  write(out, kDateLine, {vocabulary::month(run.month).abbreviation, run.year});
  const vocabulary::DataType& type = vocabulary::data_type(run.data_type);
  if (type.counts) {
    write(out, kCountRule);
    write(out, kCountHeading2);
    write(out, kCountHeading3);
    for (const CountHeading& h : kCountHeadings)
      if (h.first == type.first && h.second == type.second) write(out, h.line4);
    write(out, kCountRule);
    for (int i = 0; i < kAgeGroups; ++i) {
      // Rows count from 0 and age groups from 1: index 2 is group 3, ages 25-29.
      const vocabulary::AgeGroup& ages = vocabulary::age_group(i + 1);
      write(out, kCountData,
            {ages.lower, ages.upper, run.women[i], run.first_row[i], run.second_row[i]});
    }
  } else {
    // Stays null until an entry matches, so the second quantity of every data type without counts
    // must be listed in kAverageHeadings.
    const AverageHeading* heading = nullptr;
    for (const AverageHeading& h : kAverageHeadings)
      if (h.second == type.second) heading = &h;
    write(out, kAverageRule);
    write(out, heading->line2);
    write(out, kAverageHeading3);
    write(out, heading->line4);
    write(out, kAverageRule);
    for (int i = 0; i < kAgeGroups; ++i) {
      const vocabulary::AgeGroup& ages = vocabulary::age_group(i + 1);
      write(out, kAverageData, {ages.lower, ages.upper, run.first_row[i], run.second_row[i]});
    }
  }
  // A mean age of exactly 0 means not given. The note only announces the default; run is const and
  // keeps its 0, which mean_age_in_range rejects, so the default has to be put in place before
  // that check.
  if (run.mean_age == 0) write(out, kDefaultNote, {kDefaultMeanAge});
}

// Returns group numbers in ascending order, or an empty list when all pass. With parity 10 in
// group 3 and surviving 0 in group 6, the result is 3, 6.
std::vector<int> failing_age_groups(const Averages& averages) {
  std::vector<int> failing;
  for (int i = 0; i < kAgeGroups; ++i) {
    const double p = averages.parity[i];
    const double s = averages.surviving[i];
    // S > 0 together with P >= S also forces P above 0, so parity needs no lower bound of its own.
    if (!(s > 0 && p >= s && p < 10)) failing.push_back(i + 1);
  }
  return failing;
}

// Expects numbers from 1, as failing_age_groups returns them. An empty list would still print the
// heading, so call this only when something failed.
void write_averages_error(records::LineSink& out, const std::vector<int>& failing) {
  write(out, kAveragesError);
  for (int group : failing)
    write(out, kAgeGroupError,
          {vocabulary::age_group(group).lower, vocabulary::age_group(group).upper});
}

// Both ends are included, and a NaN gives false because neither comparison holds.
bool mean_age_in_range(double mean_age) {
  return mean_age >= 15 && mean_age <= 50;
}

void write_mean_age_error(records::LineSink& out) {
  write(out, kMeanAgeError);
}

}  // namespace zelk
