/*
 * Reads a data set from fixed-column records into a RunRecord, and writes one back as five padded
 * lines. Reading goes strictly forward through title, header and data records, and the data type
 * found in the header decides the column width of the data rows and whether a women row follows.
 * Each step hands on a ReadOutcome, which read_data_set turns into one result naming the record
 * that stopped it. Writing formats every figure before the first line goes to the sink, so a
 * figure that does not fit leaves the sink untouched.
 */
#include "engine/dataset.h"

#include <cmath>
#include <vector>

namespace zelk {

using records::integer;
using records::Layout;
using records::ReadOutcome;
using records::real;
using records::record_break;
using records::skip;
using records::text;

namespace {

const Layout kTitle = {text(72)};
// The fields take 2, 4, 1, 5 and 1 columns with one skipped between neighbours, 17 in all.
// write_data_set builds its header by the same columns, so the two must change together.
const Layout kHeader = {integer(2), skip(1),    integer(4), skip(1),   integer(1),
                        skip(1),    real(5, 0), skip(1),    integer(1)};
const Layout kCountRow = records::repeat(kAgeGroups, {real(10, 0)});
const Layout kAverageRow = records::repeat(kAgeGroups, {real(6, 0)});
const Layout kIgnoredRecord = {text(1)};
const Layout kThreeIgnoredRecords = {text(1), record_break(), text(1), record_break(), text(1)};

// Copies the values only when the whole record was read, so a failed read leaves the row as it
// was. The layout must yield one real for each age group.
ReadOutcome read_row(records::RecordReader& in, const Layout& layout, Row& row) {
  std::vector<records::InputValue> values;
  const ReadOutcome outcome = in.read(layout, values);
  if (outcome == ReadOutcome::ok)
    for (int i = 0; i < kAgeGroups; ++i) row[i] = values[i].real;
  return outcome;
}

}  // namespace

ReadOutcome read_title(records::RecordReader& in, RunRecord& run) {
  std::vector<records::InputValue> values;
  const ReadOutcome outcome = in.read(kTitle, values);
  if (outcome == ReadOutcome::ok) run.title = values[0].text;
  return outcome;
}

ReadOutcome read_header(records::RecordReader& in, RunRecord& run) {
  std::vector<records::InputValue> values;
  const ReadOutcome outcome = in.read(kHeader, values);
  if (outcome == ReadOutcome::ok) {
    run.month = values[0].integer;
    run.year = values[1].integer;
    run.sex = values[2].integer;
    run.mean_age = values[3].real;
    run.data_type = values[4].integer;
  }
  return outcome;
}

// Needs run.data_type to be valid already, since the layout is looked up from it. Averages have no
// women row, yet their fifth record must still be there; its content is dropped.
ReadOutcome read_data_records(records::RecordReader& in, RunRecord& run) {
  const bool counts = vocabulary::data_type(run.data_type).counts;
  const Layout& layout = counts ? kCountRow : kAverageRow;
  ReadOutcome outcome = read_row(in, layout, run.first_row);
  if (outcome == ReadOutcome::ok) outcome = read_row(in, layout, run.second_row);
  if (outcome != ReadOutcome::ok) return outcome;
  if (counts) return read_row(in, kCountRow, run.women);
  std::vector<records::InputValue> ignored;
  return in.read(kIgnoredRecord, ignored);
}

ReadOutcome skip_data_records(records::RecordReader& in) {
  std::vector<records::InputValue> ignored;
  return in.read(kThreeIgnoredRecords, ignored);
}

DataSetReading read_data_set(records::RecordReader& in, RunRecord& run) {
  using Outcome = DataSetReading::Outcome;
  DataSetReading reading;
  // A file error leaves the outcome as it stands, which is empty at every call, and hands over
  // only the file's fault. Otherwise the record is named, and the reader's fault is taken only if
  // the record was there, as a missing one has no failing field.
  auto failed = [&](int record, ReadOutcome outcome) {
    if (outcome == ReadOutcome::file_error) {
      reading.file_fault = in.file_fault();
      return reading;
    }
    reading.outcome = Outcome::unreadable;
    reading.record = record;
    reading.missing = outcome == ReadOutcome::end_of_file;
    if (!reading.missing) reading.fault = in.fault();
    return reading;
  };
  const ReadOutcome title = read_title(in, run);
  // No title means there is no further data set; the outcome is still empty from its initial
  // value.
  if (title == ReadOutcome::end_of_file) return reading;
  if (title != ReadOutcome::ok) return failed(1, title);
  if (const ReadOutcome header = read_header(in, run); header != ReadOutcome::ok)
    return failed(2, header);
  // The data type is checked before month and sex. When it is bad, the three records after the
  // header are still consumed, and a file error during that skip is kept beside header_fault
  // instead of replacing it.
  if (!vocabulary::is_data_type(run.data_type)) {
    reading.outcome = Outcome::header_fault;
    const ReadOutcome skipped = skip_data_records(in);
    if (skipped == ReadOutcome::file_error)
      reading.file_fault = in.file_fault();
    else
      reading.short_after_data_type = skipped != ReadOutcome::ok;
    return reading;
  }
  if (!vocabulary::is_month(run.month) || !vocabulary::is_sex(run.sex)) {
    reading.outcome = Outcome::header_fault;
    return reading;
  }
  // Records 3 to 5 one at a time, so that a failure names its record.
  const bool counts = vocabulary::data_type(run.data_type).counts;
  const Layout& layout = counts ? kCountRow : kAverageRow;
  if (const ReadOutcome r = read_row(in, layout, run.first_row); r != ReadOutcome::ok)
    return failed(3, r);
  if (const ReadOutcome r = read_row(in, layout, run.second_row); r != ReadOutcome::ok)
    return failed(4, r);
  std::vector<records::InputValue> ignored;
  const ReadOutcome last =
      counts ? read_row(in, kCountRow, run.women) : in.read(kIgnoredRecord, ignored);
  if (last != ReadOutcome::ok) return failed(5, last);
  reading.outcome = Outcome::whole;
  return reading;
}

namespace {

// The text of a figure in a field `width` wide: whole numbers without a point, others with
// the fewest decimals that read back exactly, else rounded. Empty when it does not fit.
std::string figure_text(double value, int width, bool& rounded) {
  rounded = false;
  if (!std::isfinite(value)) return {};
  // The size limit keeps the cast to a 64-bit integer in range. An asterisk in the formatted text
  // is taken as the sign that the number is too wide.
  if (value == std::trunc(value) && std::fabs(value) < 1e9) {
    std::string s = records::format_integer(static_cast<std::int64_t>(value), width);
    return s.find('*') == std::string::npos ? s : std::string();
  }
  // A figure that cannot be exact keeps a blank before it, so that the fields stay apart to
  // the eye.
  std::string fitting;
  // Tries one decimal more each time and stops at the first text that parses back to the same
  // value. In six columns 2.2125 fills the field and is exact, while a third never is and ends as
  // .3333 after a blank, because .33333 would leave no blank.
  for (int decimals = 1; decimals < width; ++decimals) {
    std::string s = records::format_real(value, width, decimals);
    if (s.find('*') != std::string::npos) break;
    double back = 0;
    if (records::parse_real(s, 0, back) && back == value) return s;
    if (s.front() == ' ') fitting = std::move(s);
  }
  rounded = !fitting.empty();
  return fitting;
}

}  // namespace

DataSetWriting write_data_set(records::LineSink& sink, const RunRecord& run) {
  DataSetWriting writing;
  constexpr std::size_t kColumns = 72;
  std::vector<std::string> lines;
  std::string title = run.title.substr(0, std::min(run.title.size(), kColumns));
  // Only a character other than a blank beyond column 72 counts as cut. The npos test is needed
  // because npos is the largest size value, so a blank title would otherwise pass the comparison.
  writing.title_cut = run.title.find_last_not_of(' ') != std::string::npos &&
                      run.title.find_last_not_of(' ') >= kColumns;
  lines.push_back(title);
  auto figure = [&](double value, int width, int record, int field, std::string& line) {
    bool rounded = false;
    const std::string text = figure_text(value, width, rounded);
    if (text.empty()) {
      // Keeps the first figure that fails; records count from 1, so 0 means none yet.
      if (writing.too_wide.record == 0) writing.too_wide = {record, field};
      return;
    }
    if (rounded) writing.rounded.push_back({record, field});
    line += text;
  };
  std::string header;
  figure(run.month, 2, 2, 1, header);
  header += ' ';
  figure(run.year, 4, 2, 2, header);
  header += ' ';
  figure(run.sex, 1, 2, 3, header);
  header += ' ';
  if (run.mean_age == 0)
    header += std::string(5, ' ');
  else
    figure(run.mean_age, 5, 2, 4, header);
  header += ' ';
  figure(run.data_type, 1, 2, 5, header);
  lines.push_back(header);
  // The validity test comes first so that an unknown data type is never looked up; such a run is
  // written with ten-column fields and all three rows.
  const bool counts =
      !vocabulary::is_data_type(run.data_type) || vocabulary::data_type(run.data_type).counts;
  const int width = counts ? 10 : 6;
  const Row* rows[] = {&run.first_row, &run.second_row, &run.women};
  for (int r = 0; r < 3; ++r) {
    std::string line;
    // For averages the third line stays empty and is padded to blanks below, which supplies the
    // fifth record the reader expects.
    if (counts || r < 2)
      for (int i = 0; i < kAgeGroups; ++i) figure((*rows[r])[i], width, r + 3, i + 1, line);
    lines.push_back(line);
  }
  if (writing.too_wide.record != 0) return writing;
  for (std::string& line : lines) {
    line.resize(kColumns, ' ');
    sink.write_line(line);
  }
  writing.written = true;
  return writing;
}

}  // namespace zelk
