/*
 * Turns populations and their results into CSV, JSON or report text, appended to a string the
 * caller owns. A writer is driven by begin, then population for each one, then end; the JSON
 * writers need that order for their brackets and names. The column tables fix which fields appear
 * and in what order, while a CellSink decides how a value looks in each format. The summary
 * writers work the same way but give one entry per family instead of one per family and age group.
 */
#include "analysis/writers.h"

#include <charconv>
#include <cmath>

#include "analysis/columns.h"
#include "analysis/number_text.h"
#include "analysis/population_summary.h"
#include "analysis/text.h"
#include "engine/estimation.h"

namespace zelk::analysis {

// The digits are not taken as null-terminated; the returned end gives their length.
void append_number(std::string& out, double value) {
  char digits[kNumberTextSize];
  const char* end = shortest_number_text(digits, value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

namespace {

void append_integer(std::string& out, long long value) {
  // The longest long long takes 20 characters with its sign, so to_chars has room and its error
  // code needs no test.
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

// Quotes are added only when needed, and inner ones are doubled: a"b becomes "a""b", while a plain
// word is copied as it is.
void append_csv_field(std::string& out, std::string_view text) {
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

namespace {

// Writes bare values; the commas are the caller's. An empty cell therefore writes nothing and
// still keeps its place in the row.
class CsvCells final : public CellSink {
 public:
  explicit CsvCells(std::string& out) : out_(out) {}
  void empty() override {}
  void text(std::string_view value) override { append_csv_field(out_, value); }
  void number(double value) override {
    // NaN and infinities become empty cells.
    if (std::isfinite(value)) append_number(out_, value);
  }
  void integer(long long value) override { append_integer(out_, value); }
  // As R's read.csv and pandas read a logical.
  void boolean(bool value) override { out_ += value ? "TRUE" : "FALSE"; }

 private:
  std::string& out_;
};

// The header of a CSV: the population's number, the identifiers, then `columns`.
template <class Columns>
void csv_header(std::string& out, const std::vector<std::string>& names, const Columns& columns) {
  // Identifier names each end with a comma and columns are only separated by them, so at least one
  // column must follow.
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
  // The identifiers must match the header's names in number and order, since nothing here fills a
  // gap.
  append_integer(out, p.number);
  out += ',';
  for (const std::string& value : p.identifiers) {
    append_csv_field(out, value);
    out += ',';
  }
}

// Builds each row from a prefix, the shared population cells and per-group runs, so that only the
// cells that differ by family are formatted for every row. The three buffers are members to reuse
// their memory between populations, which means one writer must not serve two threads at once.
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
    // A failed population gets a single row with all the columns, so the table keeps its width.
    if (r.failed) {
      out += prefix;
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (c > 0) out += ',';
        failure_cell(kColumns[c].id, r, cells);
      }
      out += '\n';
      return;
    }
    // The population's own columns are the same on each of its rows: formatted once.
    std::string& shared = shared_;
    shared.clear();
    CsvCells shared_cells(shared);
    std::size_t c = 0;
    // Only the leading population columns are shared; one that stood later would be formatted anew
    // for each row. The loop has no bound of its own and relies on kColumns holding a column of
    // another scope.
    for (; kColumns[c].scope == Scope::population; ++c) {
      // The first family and group 1 merely fill the parameters: a population's column is the same
      // for all of them.
      estimate_cell(kColumns[c].id, p, r, kFamilyOrder[0], 1, shared_cells);
      shared += ',';
    }
    const std::size_t first_estimate_column = c;
    // So are the age group's own columns for each of its families: each run of them is
    // formatted once per age group, joined.
    for (int group = 1; group <= kAgeGroups; ++group) {
      std::vector<std::string>& runs = by_group_[static_cast<std::size_t>(group - 1)];
      runs.clear();
      for (c = first_estimate_column; c < kColumns.size(); ++c) {
        if (kColumns[c].scope != Scope::age_group) continue;
        // A run begins at the first estimate column or after a column of another scope. With
        // scopes age, age, other, age the runs are "a,b" and "d".
        if (c == first_estimate_column || kColumns[c - 1].scope != Scope::age_group)
          runs.emplace_back();
        else
          runs.back() += ',';
        // Made anew for each column, because emplace_back may move the strings and leave an older
        // reference dangling.
        CsvCells run_cells(runs.back());
        cell_value(kColumns[c].id, p, r, kFamilyOrder[0], group, run_cells);
      }
    }
    for (int family : kFamilyOrder) {
      for (int group = 1; group <= kAgeGroups; ++group) {
        out += prefix;
        out += shared;
        const std::vector<std::string>& runs = by_group_[static_cast<std::size_t>(group - 1)];
        std::size_t run = 0;
        for (c = first_estimate_column; c < kColumns.size(); ++c) {
          // The first estimate column needs no comma, since the shared part already ends with one.
          if (c > first_estimate_column) out += ',';
          if (kColumns[c].scope == Scope::age_group) {
            // Writes a whole run, then steps over the columns it covers. The runs must be counted
            // here exactly as they were built above, or cells would land under the wrong headers.
            out += runs[run++];
            while (c + 1 < kColumns.size() && kColumns[c + 1].scope == Scope::age_group) ++c;
          } else {
            cell_value(kColumns[c].id, p, r, family, group, cells);
          }
        }
        out += '\n';
      }
    }
  }

  void end(std::string&) override {}

 private:
  std::string prefix_;
  std::string shared_;
  std::array<std::vector<std::string>, kAgeGroups> by_group_;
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
      // The high four bits, then the low four: 0x1F gives "1f" after the two zeros.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Unlike in CSV, an empty cell must write something, since a JSON key needs a value: it becomes
// null.
class JsonCells : public CellSink {
 public:
  explicit JsonCells(std::string& out) : out_(out) {}
  void empty() override { out_ += "null"; }
  void text(std::string_view value) override { append_json_string(out_, value); }
  void number(double value) override {
    // JSON has no NaN or infinity, so these become null too.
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
    // Every object carries all the names; an identifier the population lacks is an empty string.
    append_json_string(out, i < p.identifiers.size() ? p.identifiers[i] : std::string());
    out += ',';
  }
}

class JsonWriter : public Writer {
 public:
  void begin(std::string& out, const std::vector<std::string>& names) override {
    // Kept because population is not given the names, yet each object repeats them as keys.
    names_ = names;
    out += '[';
  }

  void population(std::string& out, const Population& p, const PopulationResult& r,
                  bool first) override {
    // The comma goes before each object but the first, so end need not remove one. The caller must
    // pass first as true exactly once.
    out += first ? "\n{" : ",\n{";
    json_object_start(out, p, names_);
    JsonCells cells(out);
    for (const Column& c : kColumns) {
      if (c.scope != Scope::population) continue;
      if (c.id == ColumnId::message) {
        // "status" is no column of the table: it is slipped in just ahead of the message.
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
      // Always right, because "estimates" follows the last of these fields.
      out += ',';
    }
    out += "\"estimates\":[";
    // A failed population keeps the key with an empty list, so readers find the same shape in both
    // cases.
    if (!r.failed) {
      bool first_estimate = true;
      for (int family : kFamilyOrder) {
        for (int group = 1; group <= kAgeGroups; ++group) {
          out += first_estimate ? "{" : ",{";
          first_estimate = false;
          bool first_field = true;
          for (const Column& c : kColumns) {
            // This also passes over the message column, which has population scope; it is added by
            // hand after the loop.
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

  // With no populations at all the result is "[", a line break and "]", still a valid empty array.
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
    // Report lines end in CR and LF, whereas the CSV and JSON writers end theirs in LF alone.
    out_ += "\r\n";
  }

 private:
  std::string& out_;
};

// Needs no state and no header: each population's report is complete in itself and is simply
// appended to the last.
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
  // The range is copied into the writer, so the caller's own need not outlive it.
  explicit SummaryCsvWriter(const GroupRange& groups) : groups_(groups) {}
  void begin(std::string& out, const std::vector<std::string>& names) override {
    csv_header(out, names, kSummaryColumns);
  }

  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    CsvCells cells(out);
    // A null summary marks a failed population, for which summary_cell has only the population and
    // its result to go by.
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
    // Rows follow kFamilyOrder, but the summaries are stored by family number counted from 1:
    // family 3 is at index 2.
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
      // One population writes several objects, so the flag is cleared after the first of them;
      // otherwise the next family's object would lack its comma.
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
    // No summary is computed for a failed population; its single object carries the first family
    // only to fill the parameter.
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
  // Any format other than JSON gives CSV, the report format included.
  return std::make_unique<SummaryCsvWriter>(groups);
}

std::unique_ptr<Writer> make_writer(Format format) {
  switch (format) {
    case Format::json:
      return std::make_unique<JsonWriter>();
    case Format::report:
      return std::make_unique<ReportWriter>();
    // CSV is the fallback for a format that is neither JSON nor report.
    default:
      return std::make_unique<CsvWriter>();
  }
}

}  // namespace zelk::analysis
