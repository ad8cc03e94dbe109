#include "batch/writers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "batch/columns.h"
#include "batch/number_text.h"
#include "batch/population_summary.h"
#include "batch/text.h"
#include "engine/estimation.h"

namespace zelk::analysis {

void append_number(std::string& out, double value) {
  char digits[kNumberTextSize];
  const char* end = shortest_number_text(digits, value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

namespace {

void append_integer(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// ---- CSV ----

bool needs_quotes(std::string_view text) {
  for (char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

namespace {

template <class Text>
void add_csv_field(Text& out, std::string_view text) {
  if (!needs_quotes(text)) {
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

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
  add_csv_field(out, text);
}

namespace {

class CsvCells final : public CellSink {
 public:
  explicit CsvCells(std::string& out) : out_(out) {}
  void empty() override {}
  void text(std::string_view value) override { append_csv_field(out_, value); }
  void number(double value) override {
    if (std::isfinite(value)) append_number(out_, value);
  }
  void integer(long long value) override { append_integer(out_, value); }
  // As R's read.csv and pandas read a logical.
  void boolean(bool value) override { out_ += value ? "TRUE" : "FALSE"; }

 private:
  std::string& out_;
};

// A population's rows are made at a cursor in a buffer of the writer's own and added to the
// output at once: a cell then costs a few stores, not a call of the string's append.
class RowBuffer {
 public:
  RowBuffer() { grow(1 << 16); }
  void clear() { at_ = data_.get(); }
  // Room for n more bytes at the cursor, which the caller moves on with advance_to.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    return at_;
  }
  void advance_to(char* at) { at_ = at; }
  RowBuffer& operator+=(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    at_ += text.size();
    return *this;
  }
  RowBuffer& operator+=(char c) {
    *room(1) = c;
    ++at_;
    return *this;
  }
  std::string_view text() const {
    return {data_.get(), static_cast<std::size_t>(at_ - data_.get())};
  }
  const char* data() const { return data_.get(); }

 private:
  void grow(std::size_t n) {
    const auto used = static_cast<std::size_t>(at_ - data_.get());
    const std::size_t size =
        std::max(2 * static_cast<std::size_t>(end_ - data_.get()), used + n + 4096);
    auto bigger = std::make_unique_for_overwrite<char[]>(size);
    if (used > 0) std::memcpy(bigger.get(), data_.get(), used);
    data_ = std::move(bigger);
    at_ = data_.get() + used;
    end_ = data_.get() + size;
  }

  std::unique_ptr<char[]> data_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// After the population's own columns a row is runs of age-group columns (formatted once per
// age group) and estimate columns, in output order: laid out when compiling, so that each
// cell's value is found with no dispatch.
struct RowPart {
  bool age_group_run = false;
  ColumnId id{};
};

constexpr std::size_t kFirstEstimateColumn = [] {
  std::size_t c = 0;
  while (kColumns[c].scope == Scope::population) ++c;
  return c;
}();

constexpr bool starts_part(std::size_t c) {
  return kColumns[c].scope != Scope::age_group || c == kFirstEstimateColumn ||
         kColumns[c - 1].scope != Scope::age_group;
}

constexpr std::size_t kRowPartCount = [] {
  std::size_t n = 0;
  for (std::size_t c = kFirstEstimateColumn; c < kColumns.size(); ++c) n += starts_part(c);
  return n;
}();

constexpr std::array<RowPart, kRowPartCount> kRowParts = [] {
  std::array<RowPart, kRowPartCount> parts{};
  std::size_t n = 0;
  for (std::size_t c = kFirstEstimateColumn; c < kColumns.size(); ++c)
    if (starts_part(c)) parts[n++] = {kColumns[c].scope == Scope::age_group, kColumns[c].id};
  return parts;
}();

// Room for a cell of the estimate rows other than a long text: a number, with the scratch
// its writing may leave, and the comma before it.
constexpr std::size_t kCellRoom = kNumberTextSize + 1;

// CsvCells's cells at a cursor of its own, which the compiler keeps in a register: the
// caller makes room for a row's cells first, and only a long or quoted text asks for more.
class CursorCells {
 public:
  CursorCells(RowBuffer& buffer, char* at) : buffer_(buffer), at_(at) {}
  char* at() const { return at_; }
  void add(char c) { *at_++ = c; }
  void add(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }

  void empty() {}
  void text(std::string_view value) {
    // A family, its equations, a status: short and never quoted.
    if (value.size() <= kNumberTextSize && !needs_quotes(value)) return add(value);
    buffer_.advance_to(at_);
    add_csv_field(buffer_, value);
    // Room again for whatever the rest of the row holds.
    at_ = buffer_.room(kRowParts.size() * kCellRoom);
  }
  void number(double value) {
    last_number_ = value;
    if (std::isfinite(value)) at_ = shortest_number_text(at_, value);
  }
  void integer(long long value) { at_ = std::to_chars(at_, at_ + 24, value).ptr; }
  void boolean(bool value) { add(value ? "TRUE" : "FALSE"); }
  // The last number written; where the cursor is in the buffer, and the text between two
  // such places.
  double last_number() const { return last_number_; }
  std::size_t offset() const { return static_cast<std::size_t>(at_ - buffer_.data()); }
  std::string_view written(std::size_t start, std::size_t end) const {
    return {buffer_.data() + start, end - start};
  }

 private:
  RowBuffer& buffer_;
  char* at_;
  double last_number_ = 0;
};

// The header of a CSV: the population's number, the identifiers, then `columns`.
template <class Columns>
void csv_header(std::string& out, const std::vector<std::string>& names, const Columns& columns) {
  out += kPopulationColumn;
  out += ',';
  for (const std::string& name : names) {
    append_csv_field(out, name);
    out += ',';
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) out += ',';
    out += columns[c].name;
  }
  out += '\n';
}

// A row's first fields: the population's number and its identifiers, each followed by a comma.
void csv_row_start(std::string& out, const Population& p) {
  append_integer(out, p.number);
  out += ',';
  for (const std::string& value : p.identifiers) {
    append_csv_field(out, value);
    out += ',';
  }
}

// q(1) of the first age group and q(5) of the fourth, with their interval ends, are mostly
// the very numbers q(x), q_lower and q_upper of their row, and e0 is the level where the
// level is an e0 (the Tessaravendill tables, the extended set): their text is copied, not
// made again. repeated_by gives the slot a column's number is kept in, repeating the slot a
// column may repeat; -1 for the others.
constexpr int repeated_by(ColumnId id) {
  switch (id) {
    case ColumnId::q:
      return 0;
    case ColumnId::q_lower:
      return 1;
    case ColumnId::q_upper:
      return 2;
    case ColumnId::level:
      return 3;
    default:
      return -1;
  }
}
constexpr int repeating(ColumnId id) {
  switch (id) {
    case ColumnId::e0:
      return 3;
    case ColumnId::q1:
    case ColumnId::q5:
      return 0;
    case ColumnId::q1_lower:
    case ColumnId::q5_lower:
      return 1;
    case ColumnId::q1_upper:
    case ColumnId::q5_upper:
      return 2;
    default:
      return -1;
  }
}
static_assert(
    [] {
      // Each slot is filled before it is read.
      for (std::size_t j = 0; j < kRowParts.size(); ++j) {
        const int k = repeating(kRowParts[j].id);
        if (kRowParts[j].age_group_run || k < 0) continue;
        bool filled = false;
        for (std::size_t i = 0; i < j; ++i)
          filled |= !kRowParts[i].age_group_run && repeated_by(kRowParts[i].id) == k;
        if (!filled) return false;
      }
      return true;
    }(),
    "a repeated number's column stands after the one it repeats");

// The text of a number written in the row, by its place in the buffer (which a long text
// may move), and the number.
struct WrittenNumber {
  std::size_t start = 0;
  std::size_t end = 0;  // start when the cell was empty
  double value = 0;
};

// CursorCells's cells, but a number with the same bits as `earlier` is copied from it.
class RepeatingCells {
 public:
  RepeatingCells(CursorCells& cells, const WrittenNumber& earlier)
      : cells_(cells), earlier_(earlier) {}
  void empty() {}
  void text(std::string_view value) { cells_.text(value); }
  void number(double value) {
    if (earlier_.end != earlier_.start &&
        std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(earlier_.value))
      cells_.add(cells_.written(earlier_.start, earlier_.end));
    else
      cells_.number(value);
  }
  void integer(long long value) { cells_.integer(value); }
  void boolean(bool value) { cells_.boolean(value); }

 private:
  CursorCells& cells_;
  const WrittenNumber& earlier_;
};

// Writes a row's cells after its first fields at `at`, where the buffer has room for the row;
// returns the end.
template <std::size_t... I>
char* estimate_row_cells(std::index_sequence<I...>, RowBuffer& buffer, char* at,
                         const std::vector<std::string>& runs, const Population& p,
                         const PopulationResult& r, int family, int group) {
  CursorCells cells(buffer, at);
  std::size_t run = 0;
  std::array<WrittenNumber, 4> written{};
  auto part = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
    constexpr ColumnId id = kRowParts[J].id;
    if constexpr (J > 0) cells.add(',');
    if constexpr (kRowParts[J].age_group_run) {
      cells.add(runs[run++]);
    } else if constexpr (constexpr int k = repeated_by(id); k >= 0) {
      const std::size_t start = cells.offset();
      cell_value(id, p, r, family, group, cells);
      written[k] = {start, cells.offset(), cells.last_number()};
    } else if constexpr (constexpr int k = repeating(id); k >= 0) {
      RepeatingCells repeating(cells, written[k]);
      cell_value(id, p, r, family, group, repeating);
    } else {
      cell_value(id, p, r, family, group, cells);
    }
  };
  (part(std::integral_constant<std::size_t, I>{}), ...);
  cells.add('\n');
  return cells.at();
}

class CsvWriter : public Writer {
 public:
  void begin(std::string& out, const std::vector<std::string>& names) override {
    csv_header(out, names, kColumns);
  }

  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    std::string& prefix = prefix_;
    prefix.clear();
    csv_row_start(prefix, p);
    CsvCells cells(out);
    if (r.failed) {
      out += prefix;
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (c > 0) out += ',';
        failure_cell(kColumns[c].id, r, cells);
      }
      out += '\n';
      return;
    }
    // The population's own columns are the same on each of its rows: formatted once, after
    // its number and identifiers.
    CsvCells shared_cells(prefix);
    for (std::size_t c = 0; c < kFirstEstimateColumn; ++c) {
      estimate_cell(kColumns[c].id, p, r, kFamilyOrder[0], 1, shared_cells);
      prefix += ',';
    }
    // So are the age group's own columns for each of its families: each run of them is
    // formatted once per age group, joined; a row has room for them and for its other cells.
    std::array<std::size_t, kAgeGroups> room{};
    for (int group = 1; group <= kAgeGroups; ++group) {
      const auto g = static_cast<std::size_t>(group - 1);
      std::vector<std::string>& runs = by_group_[g];
      runs.clear();
      for (std::size_t c = kFirstEstimateColumn; c < kColumns.size(); ++c) {
        if (kColumns[c].scope != Scope::age_group) continue;
        if (starts_part(c))
          runs.emplace_back();
        else
          runs.back() += ',';
        CsvCells run_cells(runs.back());
        cell_value(kColumns[c].id, p, r, kFamilyOrder[0], group, run_cells);
      }
      room[g] = kRowParts.size() * kCellRoom;
      for (const std::string& run : runs) room[g] += run.size();
    }
    RowBuffer& rows = rows_;
    rows.clear();
    for (int family : kFamilyOrder) {
      for (int group = 1; group <= kAgeGroups; ++group) {
        const auto g = static_cast<std::size_t>(group - 1);
        rows += prefix;
        rows.advance_to(estimate_row_cells(std::make_index_sequence<kRowParts.size()>(), rows,
                                           rows.room(room[g]), by_group_[g], p, r, family, group));
      }
    }
    out += rows.text();
  }

  void end(std::string&) override {}

 private:
  std::string prefix_;
  std::array<std::vector<std::string>, kAgeGroups> by_group_;
  RowBuffer rows_;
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

class JsonCells : public CellSink {
 public:
  explicit JsonCells(std::string& out) : out_(out) {}
  void empty() override { out_ += "null"; }
  void text(std::string_view value) override { append_json_string(out_, value); }
  void number(double value) override {
    if (std::isfinite(value))
      append_number(out_, value);
    else
      out_ += "null";
  }
  void integer(long long value) override { append_integer(out_, value); }
  void boolean(bool value) override { out_ += value ? "true" : "false"; }

 private:
  std::string& out_;
};

// An object's first fields: the population's number and its identifiers by name, each
// followed by a comma.
void json_object_start(std::string& out, const Population& p,
                       const std::vector<std::string>& names) {
  append_json_string(out, kPopulationColumn);
  out += ':';
  append_integer(out, p.number);
  out += ',';
  for (std::size_t i = 0; i < names.size(); ++i) {
    append_json_string(out, names[i]);
    out += ':';
    append_json_string(out, i < p.identifiers.size() ? p.identifiers[i] : std::string());
    out += ',';
  }
}

class JsonWriter : public Writer {
 public:
  void begin(std::string& out, const std::vector<std::string>& names) override {
    names_ = names;
    out += '[';
  }

  void population(std::string& out, const Population& p, const PopulationResult& r,
                  bool first) override {
    out += first ? "\n{" : ",\n{";
    json_object_start(out, p, names_);
    JsonCells cells(out);
    for (const Column& c : kColumns) {
      if (c.scope != Scope::population) continue;
      if (c.id == ColumnId::message) {
        out += "\"status\":";
        out += r.failed ? "\"error\"," : "\"ok\",";
      }
      append_json_string(out, c.name);
      out += ':';
      if (r.failed)
        failure_cell(c.id, r, cells);
      else if (c.id == ColumnId::message)
        cells.empty();  // an estimated population's messages are its estimates'
      else
        estimate_cell(c.id, p, r, kFamilyOrder[0], 1, cells);
      out += ',';
    }
    out += "\"estimates\":[";
    if (!r.failed) {
      bool first_estimate = true;
      for (int family : kFamilyOrder) {
        for (int group = 1; group <= kAgeGroups; ++group) {
          out += first_estimate ? "{" : ",{";
          first_estimate = false;
          bool first_field = true;
          for (const Column& c : kColumns) {
            if (c.scope == Scope::population) continue;
            if (!first_field) out += ',';
            first_field = false;
            append_json_string(out, c.name);
            out += ':';
            estimate_cell(c.id, p, r, family, group, cells);
          }
          // Why an estimate outside its table has no q(1), 4q1 or q(5).
          out += ",\"message\":";
          estimate_cell(ColumnId::message, p, r, family, group, cells);
          out += '}';
        }
      }
    }
    out += "]}";
  }

  void end(std::string& out) override { out += "\n]\n"; }

 private:
  std::vector<std::string> names_;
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

class ReportWriter : public Writer {
 public:
  void begin(std::string&, const std::vector<std::string>&) override {}
  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    AppendSink sink(out);
    write_report(sink, p.data, p.reading, r.estimation);
  }
  void end(std::string&) override {}
};

// ---- The summary ----

class SummaryCsvWriter : public Writer {
 public:
  explicit SummaryCsvWriter(const GroupRange& groups) : groups_(groups) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    csv_header(out, names, kSummaryColumns);
  }

  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    CsvCells cells(out);
    auto row = [&](int family, const FamilySummary* s) {
      csv_row_start(out, p);
      for (std::size_t c = 0; c < kSummaryColumns.size(); ++c) {
        if (c > 0) out += ',';
        summary_cell(kSummaryColumns[c].id, p, r, groups_, family, s, cells);
      }
      out += '\n';
    };
    if (r.failed) return row(kFamilyOrder[0], nullptr);
    const auto summaries = summarize(r, groups_);
    for (int family : kFamilyOrder) row(family, &summaries[static_cast<std::size_t>(family - 1)]);
  }

  void end(std::string&) override {}

 private:
  GroupRange groups_;
};

class SummaryJsonWriter : public Writer {
 public:
  explicit SummaryJsonWriter(const GroupRange& groups) : groups_(groups) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    names_ = names;
    out += '[';
  }

  void population(std::string& out, const Population& p, const PopulationResult& r,
                  bool first) override {
    JsonCells cells(out);
    auto row = [&](int family, const FamilySummary* s) {
      out += first ? "\n{" : ",\n{";
      first = false;
      json_object_start(out, p, names_);
      for (std::size_t c = 0; c < kSummaryColumns.size(); ++c) {
        if (c > 0) out += ',';
        append_json_string(out, kSummaryColumns[c].name);
        out += ':';
        summary_cell(kSummaryColumns[c].id, p, r, groups_, family, s, cells);
      }
      out += '}';
    };
    if (r.failed) return row(kFamilyOrder[0], nullptr);
    const auto summaries = summarize(r, groups_);
    for (int family : kFamilyOrder) row(family, &summaries[static_cast<std::size_t>(family - 1)]);
  }

  void end(std::string& out) override { out += "\n]\n"; }

 private:
  GroupRange groups_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Writer> make_summary_writer(Format format, const GroupRange& groups) {
  if (format == Format::json) return std::make_unique<SummaryJsonWriter>(groups);
  return std::make_unique<SummaryCsvWriter>(groups);
}

std::unique_ptr<Writer> make_writer(Format format) {
  switch (format) {
    case Format::json:
      return std::make_unique<JsonWriter>();
    case Format::report:
      return std::make_unique<ReportWriter>();
    default:
      return std::make_unique<CsvWriter>();
  }
}

}  // namespace zelk::analysis
