/*
 * Turns the text of a page template into a PageTemplate in one forward pass over the caller's line
 * reader. The head is taken line by line: 23 image lines, marker lines that begin with '*', the
 * page-count line and two lines whose content is ignored. The rest is flattened into one list of
 * values, cut into groups of nine and checked field by field. Both halves draw on the same reader,
 * so the calls have to follow the order of the file. Unusable content leaves as an exception,
 * never as a partly filled template.
 */
#include "frontend/worksheet/page_template.h"

#include <charconv>

#include "frontend/worksheet/grid.h"
#include "platform/screen.h"

namespace worksheet {
namespace {

constexpr int kValuesPerRecord = 9;

struct Value {
  std::string text;
  int line = 0;  // line of the file, for the messages
};

// Strips spaces and tabs from both ends; text made only of blanks gives an empty string.
std::string trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// A position past the end counts as 0, just like a character that is not a digit, so short marker
// lines need no special case.
int digit_value(const std::string& line, std::size_t index) {
  if (index >= line.size()) return 0;
  char c = line[index];
  return (c >= '0' && c <= '9') ? c - '0' : 0;
}

// Commas and line ends both separate values; blank lines carry none.
std::vector<Value> read_values(const LineReader& next_line, int& line_number) {
  std::vector<Value> values;
  std::string line;
  while (next_line(line)) {
    // Blank lines are counted too, so that messages give the true position in the file.
    ++line_number;
    if (trim(line).empty()) continue;
    std::size_t start = 0;
    while (true) {
      std::size_t comma = line.find(',', start);
      std::string_view piece = std::string_view(line).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start);
      // An empty piece is still a value: "1,2," gives three, the last one empty, which keeps the
      // later values in their places.
      values.push_back({trim(piece), line_number});
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return values;
}

class RecordParser {
 public:
  RecordParser(std::string_view name, int record) : name_(name), record_(record) {}

  int integer(const Value& v, const char* what) const {
    int result = 0;
    const char* first = v.text.data();
    const char* last = first + v.text.size();
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (!v.text.empty() && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, result);
    // Comparing end with last refuses text after the digits: "12x" stops at the x. A number too
    // large for int comes back as an error.
    if (v.text.empty() || error != std::errc() || end != last)
      fail(std::string(what) + " \"" + v.text + "\" is not a whole number", v.line);
    return result;
  }

  [[noreturn]] void fail(const std::string& fault, int line) const {
    throw TemplateFault(name_, "field record " + std::to_string(record_) + " (line " +
                                   std::to_string(line) + "): " + fault);
  }

 private:
  std::string_view name_;
  int record_;
};

void check_field(const Field& f, int count, const RecordParser& p, int line) {
  auto range = [&](const std::string& what, int value, int low, int high) {
    if (value < low || value > high)
      p.fail(what + " " + std::to_string(value) + " is outside " + std::to_string(low) + " to " +
                 std::to_string(high),
             line);
  };
  // The sum goes into the message as well as the test, so the reader sees the arithmetic: 71 +
  // width 10 = 81, past 80.
  auto ends = [&](const std::string& what, int col, const std::string& sum, int end, int limit) {
    if (col < 1) p.fail(what + " " + std::to_string(col) + " is below 1", line);
    if (end > limit)
      p.fail(what + " " + std::to_string(col) + " + width " + std::to_string(f.width) + sum +
                 " = " + std::to_string(end) + ", past " + std::to_string(limit),
             line);
  };
  range("width", f.width, 1, kGridCells);
  range("screen row", f.screen_row, 1, kImageLines);
  // The screen cell after the field holds the cursor when it has passed the last position.
  ends("screen column", f.screen_col, "", f.screen_col + f.width, platform::kCols);
  range("grid line", f.grid_line, 1, kGridLines);
  // The grid needs no cell for the cursor, hence the - 1: a field at column 1 with width 72 ends
  // exactly on cell 72.
  ends("grid column", f.grid_col, " - 1", f.grid_col + f.width - 1, kGridCells);
  // Links are positions in the field table, counted from 1, so this range keeps fields[next - 1]
  // inside the vector.
  range("next field", f.next, 1, count);
  range("previous field", f.previous, 1, count);
}

// The lines before the field records, which must all be there.
class HeadLines {
 public:
  HeadLines(std::string_view name, const LineReader& next_line)
      : name_(name), next_line_(next_line) {}

  // The returned reference is to the one line buffer, which the next call overwrites; a caller
  // that wants to keep the text copies it.
  const std::string& need(const char* what) {
    if (!next_line_(line_))
      throw TemplateTooShort("Page template " + std::string(name_) + " ends before its " + what);
    ++line_number_;
    return line_;
  }
  const std::string& line() const { return line_; }
  int line_number() const { return line_number_; }

 private:
  std::string_view name_;
  // Held by reference, so the reader must outlive this object.
  const LineReader& next_line_;
  std::string line_;
  int line_number_ = 0;
};

// Reads the marker lines up to the page-count line, which it leaves as the current line.
std::vector<int> read_marker_lines(std::string_view name, HeadLines& in) {
  std::vector<int> marker_lines;
  in.need("page-count line");
  while (!in.line().empty() && in.line()[0] == '*') {
    int n = 10 * digit_value(in.line(), 2) + digit_value(in.line(), 3);
    if (n + 1 > kGridLines)
      throw TemplateFault(name, "marker line " + std::to_string(in.line_number()) +
                                    " puts the EOF marker on grid line " + std::to_string(n + 1) +
                                    ", outside 1 to 20");
    marker_lines.push_back(n + 1);
    in.need("page-count line");
  }
  return marker_lines;
}

int read_page_count(std::string_view name, const HeadLines& in) {
  // Only the first character counts, so text may follow the digit; an empty line is treated as a
  // blank and refused.
  char count = in.line().empty() ? ' ' : in.line()[0];
  if (count != '1' && count != '2')
    throw TemplateFault(name, "the page-count line " + std::to_string(in.line_number()) +
                                  " does not begin with 1 or 2");
  return count - '0';
}

// v must point to nine consecutive values; read_fields has made sure of that by refusing a list
// that does not divide by nine.
Field read_field(const Value* v, const RecordParser& p) {
  Field f;
  f.number = p.integer(v[0], "field number");
  f.next = p.integer(v[1], "next field");
  f.previous = p.integer(v[2], "previous field");
  f.screen_row = p.integer(v[3], "screen row");
  f.screen_col = p.integer(v[4], "screen column");
  f.grid_line = p.integer(v[5], "grid line");
  f.grid_col = p.integer(v[6], "grid column");
  f.width = p.integer(v[7], "width");
  f.type = v[8].text;
  return f;
}

std::vector<Field> read_fields(std::string_view name, const std::vector<Value>& values) {
  // The limit is 75 * 9 = 675 values. It is tested before the remainder, so 676 values are
  // reported as too many fields and not as an incomplete record.
  if (values.size() > static_cast<std::size_t>(kMaxFields * kValuesPerRecord))
    throw TooManyFields();
  if (values.empty()) throw TemplateFault(name, "there are no field records");
  if (values.size() % kValuesPerRecord != 0)
    throw TemplateFault(name, "the last field record has " +
                                  std::to_string(values.size() % kValuesPerRecord) +
                                  " values, not 9");

  std::vector<Field> fields;
  // The total has to be known before the first record is checked, because a field may link to one
  // further down.
  int count_of_fields = static_cast<int>(values.size()) / kValuesPerRecord;
  for (int r = 0; r < count_of_fields; ++r) {
    const Value* v = &values[r * kValuesPerRecord];
    RecordParser p(name, r + 1);
    Field f = read_field(v, p);
    check_field(f, count_of_fields, p, v[0].line);
    fields.push_back(f);
  }
  return fields;
}

}  // namespace

PageTemplate read_template(std::string_view name, const LineReader& next_line) {
  PageTemplate page;
  HeadLines in(name, next_line);
  for (int i = 0; i < kImageLines; ++i) page.image.push_back(in.need("screen image is complete"));
  page.marker_lines = read_marker_lines(name, in);
  page.page_count = read_page_count(name, in);
  // Both lines must be present, but their text is not looked at.
  in.need("field records");
  in.need("field records");
  // Counting goes on from the head, so that faults in field records are placed by their position
  // in the whole file.
  int line_number = in.line_number();
  page.fields = read_fields(name, read_values(next_line, line_number));
  return page;
}

}  // namespace worksheet
