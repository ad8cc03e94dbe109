#include "batch/writers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>

#include "batch/columns.h"
#include "batch/population_summary.h"
#include "batch/rows.h"
#include "batch/text.h"
#include "engine/estimation.h"
#include "engine/number_text.h"

namespace zelk::analysis {

void append_csv_field(std::string& out, std::string_view text) {
  append_csv_field(out, text, ',');
}

void append_csv_field(std::string& out, std::string_view text, char delimiter) {
  // A loop, not find_first_of, which searches the four characters once for each of the text's.
  auto plain = [delimiter](char c) { return c != delimiter && c != '"' && c != '\r' && c != '\n'; };
  if (std::all_of(text.begin(), text.end(), plain)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

namespace {

void append_integer(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// ---- CSV ----

// Where a population's numbers stand in its text, by their bits: its rows repeat many (its own
// columns on each of them, an age group's for each family, q(1) as the first age group's q,
// e0 as a level that is one), and copying a text costs a fraction of making it.
class EarlierNumbers {
 public:
  // A new population's text starts at the end of `out`.
  void start(const std::string& out) {
    start_ = out.size();
    if (++population_ == 0) {  // once in four billion populations
      places_ = {};
      population_ = 1;
    }
  }
  // With `decimal_comma`, the number's point is written as a comma.
  void append(std::string& out, double value, bool decimal_comma) {
    const auto bits = bits_of(value);
    Place& place = places_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kPlaceBits)];
    if (place.population == population_ && place.bits == bits) {
      out.append(out.data() + start_ + place.at, place.size);
      return;
    }
    const std::size_t at = out.size();
    append_number(out, value);
    if (decimal_comma)
      std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '.', ',');
    place = {bits, static_cast<std::uint32_t>(at - start_), population_,
             static_cast<std::uint32_t>(out.size() - at)};
  }

 private:
  // Room for a population's own numbers and its age groups' across its rows.
  static constexpr int kPlaceBits = 10;
  struct Place {
    std::uint64_t bits = 0;
    std::uint32_t at = 0;          // from the population's start
    std::uint32_t population = 0;  // 0: none
    std::uint32_t size = 0;
  };
  std::size_t start_ = 0;
  std::uint32_t population_ = 0;
  std::array<Place, std::size_t{1} << kPlaceBits> places_{};
};

class CsvRows final : public RowSink {
 public:
  CsvRows(std::string& out, EarlierNumbers& numbers, CsvStyle style)
      : out_(out), numbers_(numbers), delimiter_(style.delimiter) {
    numbers_.start(out);
  }
  void begin_row() override {}
  void empty(std::size_t column) override { comma(column); }
  void text(std::size_t column, std::string_view value) override {
    comma(column);
    append_csv_field(out_, value, delimiter_);
  }
  void number(std::size_t column, double value) override {
    comma(column);
    numbers_.append(out_, value, delimiter_ == ';');
  }
  void integer(std::size_t column, long long value) override {
    comma(column);
    append_integer(out_, value);
  }
  // As R's read.csv and pandas read a logical.
  void boolean(std::size_t column, bool value) override {
    comma(column);
    out_ += value ? "TRUE" : "FALSE";
  }
  void end_row() override { out_ += '\n'; }

 private:
  void comma(std::size_t column) {
    if (column > 0) out_ += delimiter_;
  }
  std::string& out_;
  EarlierNumbers& numbers_;
  char delimiter_;
};

void csv_header(std::string& out, const std::vector<std::string>& names, char delimiter) {
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (c > 0) out += delimiter;
    append_csv_field(out, names[c], delimiter);
  }
  out += '\n';
}

class CsvWriter : public Writer {
 public:
  CsvWriter(const std::vector<int>& families, CsvStyle style)
      : families_(families), style_(style) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    csv_header(out, output_column_names(Stream::estimates, names), style_.delimiter);
  }
  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    CsvRows rows(out, numbers_, style_);
    drive_estimate_rows(p, r, families_, rows);
  }
  void end(std::string&) override {}

 private:
  std::vector<int> families_;
  CsvStyle style_;
  EarlierNumbers numbers_;
};

// ---- JSON ----

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  const bool utf8 = valid_utf8(text);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || (c >= 0x80 && !utf8)) {
      // Control characters, and the bytes of a text that is not UTF-8 (an old data set's
      // title, say) taken as Latin-1, so that the output is always valid JSON.
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Each output column's name as a JSON field's, with its colon.
std::vector<std::string> json_keys(Stream stream, const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  for (const std::string& name : output_column_names(stream, names)) {
    append_json_string(keys.emplace_back(), name);
    keys.back() += ':';
  }
  return keys;
}

// The cells of JSON's five kinds, at the end of `out`.
struct JsonValue {
  static void empty(std::string& out) { out += "null"; }
  static void text(std::string& out, std::string_view value) { append_json_string(out, value); }
  static void number(std::string& out, double value) { append_number(out, value); }
  static void integer(std::string& out, long long value) { append_integer(out, value); }
  static void boolean(std::string& out, bool value) { out += value ? "true" : "false"; }
};

// Each estimate's object ends in its message, as the column table does.
static_assert(kColumns.back().id == ColumnId::message);

// A population's object: its number, identifiers and own columns from its first row, with its
// status before its message, then its estimates, an object for each row with the other
// columns and the message. A failed population's object has its message and no estimates.
class JsonEstimateRows final : public RowSink {
 public:
  JsonEstimateRows(std::string& out, std::string& estimates, const std::vector<std::string>& keys,
                   bool failed)
      : out_(out), estimates_(estimates), keys_(keys), failed_(failed) {}
  void begin_row() override {
    if (!failed_) estimates_ += first_row_ ? "{" : ",{";
    first_field_ = true;
  }
  void empty(std::size_t c) override {
    put(c, [](std::string& s) { JsonValue::empty(s); });
  }
  void text(std::size_t c, std::string_view v) override {
    put(c, [v](std::string& s) { JsonValue::text(s, v); });
  }
  void number(std::size_t c, double v) override {
    put(c, [v](std::string& s) { JsonValue::number(s, v); });
  }
  void integer(std::size_t c, long long v) override {
    put(c, [v](std::string& s) { JsonValue::integer(s, v); });
  }
  void boolean(std::size_t c, bool v) override {
    put(c, [v](std::string& s) { JsonValue::boolean(s, v); });
  }
  void end_row() override {
    if (!failed_) estimates_ += '}';
    first_row_ = false;
  }
  // After the rows.
  void finish() {
    out_ += "\"estimates\":[";
    out_ += estimates_;
    out_ += "]}";
  }

 private:
  template <class Write>
  void put(std::size_t column, Write write) {
    const std::size_t first = keys_.size() - kColumns.size();
    const Column* c = column >= first ? &kColumns[column - first] : nullptr;
    const bool message = c && c->id == ColumnId::message;
    if (first_row_ && (!c || c->scope == Scope::population)) {
      if (message) out_ += failed_ ? "\"status\":\"error\"," : "\"status\":\"ok\",";
      out_ += keys_[column];
      if (message && !failed_)
        JsonValue::empty(out_);  // an estimated population's messages are its estimates'
      else
        write(out_);
      out_ += ',';
    }
    if (!failed_ && c && (c->scope != Scope::population || message)) {
      if (!first_field_) estimates_ += ',';
      first_field_ = false;
      estimates_ += keys_[column];
      write(estimates_);
    }
  }

  std::string& out_;
  std::string& estimates_;
  const std::vector<std::string>& keys_;
  bool failed_;
  bool first_row_ = true;
  bool first_field_ = true;
};

class JsonWriter : public Writer {
 public:
  explicit JsonWriter(const std::vector<int>& families) : families_(families) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    keys_ = json_keys(Stream::estimates, names);
    out += '[';
  }
  void population(std::string& out, const Population& p, const PopulationResult& r,
                  bool first) override {
    out += first ? "\n{" : ",\n{";
    estimates_.clear();
    JsonEstimateRows rows(out, estimates_, keys_, r.failed);
    drive_estimate_rows(p, r, families_, rows);
    rows.finish();
  }
  void end(std::string& out) override { out += "\n]\n"; }

 private:
  std::vector<int> families_;
  std::vector<std::string> keys_;
  std::string estimates_;
};

// ---- Report ----

class AppendSink : public records::LineSink {
 public:
  explicit AppendSink(std::string& out) : out_(out) {}
  void write_line(std::string_view line) override {
    out_ += line;
    out_ += "\r\n";
  }

 private:
  std::string& out_;
};

// A CSV population without a title is headed by whose it is: its identifiers and sex, within
// the report's 72 characters, not cut inside a character.
std::string identifier_title(const Population& p) {
  std::string title;
  for (const std::string& identifier : p.identifiers)
    if (!identifier.empty()) title += identifier + ", ";
  if (vocabulary::is_sex(p.data.sex)) title += vocabulary::sex(p.data.sex).words;
  while (!title.empty() && (title.back() == ' ' || title.back() == ',')) title.pop_back();
  std::size_t end = std::min<std::size_t>(title.size(), 72);
  while (end > 0 && end < title.size() && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80)
    --end;
  title.resize(end);
  return title + std::string(72 - title.size(), ' ');
}

class ReportWriter : public Writer {
 public:
  void begin(std::string&, const std::vector<std::string>&) override {}
  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    AppendSink sink(out);
    if (!p.lines || !detail::trimmed_title(p.data.title).empty())
      return write_report(sink, p.data, p.reading, r.estimation);
    RunRecord data = p.data;
    data.title = identifier_title(p);
    write_report(sink, data, p.reading, r.estimation);
  }
  void end(std::string&) override {}
};

// ---- The summary ----

class SummaryCsvWriter : public Writer {
 public:
  SummaryCsvWriter(const GroupRange& groups, const std::vector<int>& families, CsvStyle style)
      : groups_(groups), families_(families), style_(style) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    csv_header(out, output_column_names(Stream::summary, names), style_.delimiter);
  }
  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    CsvRows rows(out, numbers_, style_);
    drive_summary_rows(p, r, groups_, families_, rows);
  }
  void end(std::string&) override {}

 private:
  GroupRange groups_;
  std::vector<int> families_;
  CsvStyle style_;
  EarlierNumbers numbers_;
};

// An object for each row.
class JsonObjectRows final : public RowSink {
 public:
  JsonObjectRows(std::string& out, const std::vector<std::string>& keys, bool first)
      : out_(out), keys_(keys), first_(first) {}
  void begin_row() override {
    out_ += first_ ? "\n{" : ",\n{";
    first_ = false;
  }
  void empty(std::size_t c) override { JsonValue::empty(key(c)); }
  void text(std::size_t c, std::string_view v) override { JsonValue::text(key(c), v); }
  void number(std::size_t c, double v) override { JsonValue::number(key(c), v); }
  void integer(std::size_t c, long long v) override { JsonValue::integer(key(c), v); }
  void boolean(std::size_t c, bool v) override { JsonValue::boolean(key(c), v); }
  void end_row() override { out_ += '}'; }

 private:
  std::string& key(std::size_t column) {
    if (column > 0) out_ += ',';
    out_ += keys_[column];
    return out_;
  }
  std::string& out_;
  const std::vector<std::string>& keys_;
  bool first_;
};

class SummaryJsonWriter : public Writer {
 public:
  SummaryJsonWriter(const GroupRange& groups, const std::vector<int>& families)
      : groups_(groups), families_(families) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    keys_ = json_keys(Stream::summary, names);
    out += '[';
  }
  void population(std::string& out, const Population& p, const PopulationResult& r,
                  bool first) override {
    JsonObjectRows rows(out, keys_, first);
    drive_summary_rows(p, r, groups_, families_, rows);
  }
  void end(std::string& out) override { out += "\n]\n"; }

 private:
  GroupRange groups_;
  std::vector<int> families_;
  std::vector<std::string> keys_;
};

}  // namespace

namespace {

const std::vector<int>& or_every_family(const std::vector<int>& families) {
  return families.empty() ? report_families() : families;
}

}  // namespace

std::unique_ptr<Writer> make_summary_writer(Format format, const GroupRange& groups,
                                            const std::vector<int>& families, CsvStyle style) {
  const std::vector<int>& shown = or_every_family(families);
  if (format == Format::json) return std::make_unique<SummaryJsonWriter>(groups, shown);
  return std::make_unique<SummaryCsvWriter>(groups, shown, style);
}

std::unique_ptr<Writer> make_writer(Format format, const std::vector<int>& families,
                                    CsvStyle style) {
  switch (format) {
    case Format::json:
      return std::make_unique<JsonWriter>(or_every_family(families));
    case Format::report:
      return std::make_unique<ReportWriter>();
    default:
      return std::make_unique<CsvWriter>(or_every_family(families), style);
  }
}

}  // namespace zelk::analysis
