// The package's binding of zelk's libraries: the same population stream, estimation and
// column table as `zelk estimate`, with the columns built here as R vectors. No C++
// exception leaves this file: each entry point returns either its value or list(error =).
#include <Rcpp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/chart.h"
#include "batch/columns.h"
#include "analysis/command.h"
#include "batch/csv.h"
#include "batch/population.h"
#include "batch/population_summary.h"
#include "batch/population_estimation.h"
#include "batch/text.h"
#include "batch/writers.h"
#include "engine/dataset.h"
#include "engine/estimation.h"
#include "engine/records.h"
#include "engine/vocabulary.h"

namespace {

using namespace zelk;
using namespace zelk::analysis;

// ---- The data frame as the CSV text that zelk reads ----

void append_double(std::string& out, double value) {
  if (ISNAN(value)) return;  // NA and NaN: not given
  append_number(out, value);
}

// The columns (character, double, integer or logical vectors of one length, as the R side
// makes them) as CSV text: numbers as the shortest text that reads back to the same double,
// NA as an empty field.
std::string frame_csv(const Rcpp::List& columns) {
  const Rcpp::CharacterVector names = columns.names();
  const R_xlen_t ncol = columns.size();
  R_xlen_t nrow = ncol > 0 ? Rf_xlength(columns[0]) : 0;
  std::string out;
  for (R_xlen_t c = 0; c < ncol; ++c) {
    if (c > 0) out += ',';
    append_csv_field(out, CHAR(STRING_ELT(names, c)));
  }
  out += '\n';
  std::vector<SEXP> cols(static_cast<std::size_t>(ncol));
  for (R_xlen_t c = 0; c < ncol; ++c) cols[static_cast<std::size_t>(c)] = columns[c];
  for (R_xlen_t r = 0; r < nrow; ++r) {
    for (R_xlen_t c = 0; c < ncol; ++c) {
      if (c > 0) out += ',';
      SEXP col = cols[static_cast<std::size_t>(c)];
      switch (TYPEOF(col)) {
        case STRSXP: {
          SEXP s = STRING_ELT(col, r);
          if (s != NA_STRING) append_csv_field(out, std::string_view(CHAR(s), LENGTH(s)));
          break;
        }
        case REALSXP:
          append_double(out, REAL(col)[r]);
          break;
        case INTSXP:
          if (INTEGER(col)[r] != NA_INTEGER) out += std::to_string(INTEGER(col)[r]);
          break;
        case LGLSXP:
          if (LOGICAL(col)[r] != NA_LOGICAL) out += LOGICAL(col)[r] ? "TRUE" : "FALSE";
          break;
        default:
          throw std::invalid_argument("a column of an unreadable type");
      }
    }
    out += '\n';
  }
  return out;
}

void write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw FileError(path + ": cannot be written");
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok) throw FileError(path + ": cannot be written");
}

// ---- Messages about a data frame speak of its rows ----

// "FILE line 7" and "FILE lines 2-8" become "row 6" and "rows 1-7" (the header is line 1),
// for the file a data frame was written to.
std::string rows_for_lines(const std::string& message, const std::string& file) {
  if (file.empty() || message.find(file) == std::string::npos) return message;
  std::string text = message;
  for (std::size_t at; (at = text.find(file)) != std::string::npos;) {
    std::size_t end = at + file.size();
    if (end < text.size() && text[end] == ':') ++end;
    if (end < text.size() && text[end] == ' ') ++end;
    text.erase(at, end - at);
  }
  static const std::regex line_range(R"(\b(lines?) (\d+)(?:-(\d+))?)");
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), line_range);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.append(text, last, static_cast<std::size_t>(m.position(0)) - last);
    const long first = std::stol(m[2]) - 1;
    if (first == 0 && !m[3].matched) {
      out += "the header";
    } else if (m[3].matched) {
      out += "rows " + std::to_string(first) + "-" + std::to_string(std::stol(m[3]) - 1);
    } else {
      out += "row " + std::to_string(first);
    }
    last = static_cast<std::size_t>(m.position(0) + m.length(0));
  }
  out.append(text, last, std::string::npos);
  return out;
}

// ---- The result's columns ----

enum class Kind { unknown, text, number, integer, boolean };

// One cell, kept to be repeated on the rows it stands on.
struct Cell {
  Kind kind = Kind::unknown;  // unknown: empty
  double number = 0;
  long long integer = 0;
  std::string text;
};

struct CaptureSink {
  Cell& cell;
  void empty() { cell.kind = Kind::unknown; }
  void text(std::string_view v) {
    cell.kind = Kind::text;
    cell.text.assign(v);
  }
  void number(double v) {
    if (!std::isfinite(v)) return empty();  // as the CSV: an empty field
    cell.kind = Kind::number;
    cell.number = v;
  }
  void integer(long long v) {
    cell.kind = Kind::integer;
    cell.integer = v;
  }
  void boolean(bool v) {
    cell.kind = Kind::boolean;
    cell.integer = v;
  }
};

// The same for the writers' virtual interface.
class CellCapture final : public CellSink {
 public:
  explicit CellCapture(Cell& cell) : sink_{cell} {}
  void empty() override { sink_.empty(); }
  void text(std::string_view v) override { sink_.text(v); }
  void number(double v) override { sink_.number(v); }
  void integer(long long v) override { sink_.integer(v); }
  void boolean(bool v) override { sink_.boolean(v); }

 private:
  CaptureSink sink_;
};

// The cells of one column over a run of rows. Its kind is that of its first cell that is not
// empty; the empties before it are kept as a count.
class Store {
 public:
  Kind kind() const { return kind_; }
  std::size_t size() const { return size_; }

  void push(const Cell& c, std::size_t times = 1) {
    switch (c.kind) {
      case Kind::unknown:
        return push_empty(times);
      case Kind::text:
        if (c.text.empty()) return push_empty(times);
        return push_text(c.text, times);
      case Kind::number:
        return push_number(c.number, times);
      case Kind::integer:
      case Kind::boolean:
        return push_int(c.kind, c.integer, times);
    }
  }

  // Direct cells, as cell_value gives them.
  void empty() { push_empty(1); }
  void text(std::string_view v) {
    if (v.empty()) return push_empty(1);  // as the CSV: an empty field
    push_text(v, 1);
  }
  void number(double v) {
    if (!std::isfinite(v)) return push_empty(1);
    push_number(v, 1);
  }
  void integer(long long v) { push_int(Kind::integer, v, 1); }
  void boolean(bool v) { push_int(Kind::boolean, v, 1); }

  // Appends `other` (the rows after these).
  void append(Store&& other) {
    if (other.kind_ == Kind::unknown) return push_empty(other.size_);
    if (kind_ == Kind::unknown) {
      const std::size_t before = size_;
      *this = std::move(other);
      prepend_empty(before);
      return;
    }
    if (kind_ == Kind::integer && other.kind_ == Kind::number) promote();
    if (kind_ == Kind::number && other.kind_ == Kind::integer) other.promote();
    if (kind_ != other.kind_) throw std::logic_error("a column of two kinds");
    size_ += other.size_;
    if (kind_ == Kind::text) {
      const auto offset = static_cast<std::int32_t>(dict_.size());
      for (std::int32_t i : other.index_) index_.push_back(i < 0 ? -1 : i + offset);
      for (std::string& s : other.dict_) dict_.push_back(std::move(s));
    } else if (kind_ == Kind::number) {
      numbers_.insert(numbers_.end(), other.numbers_.begin(), other.numbers_.end());
    } else {
      ints_.insert(ints_.end(), other.ints_.begin(), other.ints_.end());
    }
  }

  SEXP to_r() const;

 private:
  void set_kind(Kind k) {
    kind_ = k;
    const std::size_t n = size_;
    size_ = 0;
    push_empty(n);
  }
  void prepend_empty(std::size_t n) {
    if (n == 0) return;
    size_ += n;
    if (kind_ == Kind::text)
      index_.insert(index_.begin(), n, -1);
    else if (kind_ == Kind::number)
      numbers_.insert(numbers_.begin(), n, NA_REAL);
    else
      ints_.insert(ints_.begin(), n, NA_INTEGER);
  }
  void promote() {
    numbers_.reserve(ints_.size());
    for (int v : ints_) numbers_.push_back(v == NA_INTEGER ? NA_REAL : double(v));
    ints_.clear();
    kind_ = Kind::number;
  }
  void push_empty(std::size_t times) {
    size_ += times;
    switch (kind_) {
      case Kind::unknown:
        break;
      case Kind::text:
        index_.insert(index_.end(), times, -1);
        break;
      case Kind::number:
        numbers_.insert(numbers_.end(), times, NA_REAL);
        break;
      default:
        ints_.insert(ints_.end(), times, NA_INTEGER);
    }
  }
  void push_text(std::string_view v, std::size_t times) {
    if (kind_ == Kind::unknown) set_kind(Kind::text);
    if (kind_ != Kind::text) throw std::logic_error("a column of two kinds");
    // Most texts repeat those just before (family, age group, status, title).
    std::int32_t found = -1;
    for (std::int32_t r : recent_)
      if (r >= 0 && dict_[static_cast<std::size_t>(r)] == v) found = r;
    if (found < 0) {
      found = static_cast<std::int32_t>(dict_.size());
      dict_.emplace_back(v);
      recent_[next_recent_++ % recent_.size()] = found;
    }
    index_.insert(index_.end(), times, found);
    size_ += times;
  }
  void push_number(double v, std::size_t times) {
    if (kind_ == Kind::unknown) set_kind(Kind::number);
    if (kind_ == Kind::integer) promote();
    if (kind_ != Kind::number) throw std::logic_error("a column of two kinds");
    numbers_.insert(numbers_.end(), times, v);
    size_ += times;
  }
  void push_int(Kind k, long long v, std::size_t times) {
    if (kind_ == Kind::unknown) set_kind(k);
    if (kind_ == Kind::number && k == Kind::integer) return push_number(double(v), times);
    if (kind_ != k) throw std::logic_error("a column of two kinds");
    if (k == Kind::integer && (v > INT_MAX || v <= INT_MIN)) {
      promote();
      return push_number(double(v), times);
    }
    ints_.insert(ints_.end(), times, static_cast<int>(v));
    size_ += times;
  }

  Kind kind_ = Kind::unknown;
  std::size_t size_ = 0;
  std::vector<double> numbers_;
  std::vector<int> ints_;
  std::vector<std::int32_t> index_;
  std::vector<std::string> dict_;
  std::array<std::int32_t, 16> recent_ = [] {
    std::array<std::int32_t, 16> a;
    a.fill(-1);
    return a;
  }();
  std::size_t next_recent_ = 0;
};

// A text as R's character: UTF-8 as it is, any other bytes taken as Latin-1 (an old data
// set's title), as the JSON writer takes them.
SEXP r_string(const std::string& s) {
  if (valid_utf8(s)) return Rf_mkCharLenCE(s.data(), static_cast<int>(s.size()), CE_UTF8);
  std::string utf8;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return Rf_mkCharLenCE(utf8.data(), static_cast<int>(utf8.size()), CE_UTF8);
}

SEXP Store::to_r() const {
  const auto n = static_cast<R_xlen_t>(size_);
  switch (kind_) {
    case Kind::unknown: {
      Rcpp::LogicalVector v(n, NA_LOGICAL);
      return v;
    }
    case Kind::number: {
      Rcpp::NumericVector v(n);
      std::copy(numbers_.begin(), numbers_.end(), v.begin());
      return v;
    }
    case Kind::integer: {
      Rcpp::IntegerVector v(n);
      std::copy(ints_.begin(), ints_.end(), v.begin());
      return v;
    }
    case Kind::boolean: {
      Rcpp::LogicalVector v(n);
      std::copy(ints_.begin(), ints_.end(), v.begin());
      return v;
    }
    case Kind::text: {
      Rcpp::CharacterVector v(n);
      Rcpp::List chars(static_cast<R_xlen_t>(dict_.size()));
      for (std::size_t i = 0; i < dict_.size(); ++i)
        SET_VECTOR_ELT(chars, static_cast<R_xlen_t>(i), r_string(dict_[i]));
      for (R_xlen_t r = 0; r < n; ++r) {
        const std::int32_t i = index_[static_cast<std::size_t>(r)];
        SET_STRING_ELT(v, r, i < 0 ? NA_STRING : VECTOR_ELT(chars, i));
      }
      return v;
    }
  }
  return R_NilValue;
}

// ---- Estimating ----

struct Request {
  std::vector<std::string> files;
  std::vector<std::string> args;  // zelk estimate's options
  std::vector<int> families;      // empty: all, in the report's order
  std::string frame_file;         // the file a data frame was written to, or empty
  int jobs = 1;
  ErrorOptions errors;                // --deft, --confidence
  std::optional<GroupRange> summary;  // --summary, over --groups
};

// The columns of the output for a stream with these identifier names, as the CSV writer
// orders them.
std::vector<std::string> column_names(const std::vector<std::string>& identifiers, bool summary) {
  std::vector<std::string> names = {std::string(kPopulationColumn)};
  names.insert(names.end(), identifiers.begin(), identifiers.end());
  if (summary)
    for (const SummaryColumn& c : kSummaryColumns) names.emplace_back(c.name);
  else
    for (const Column& c : kColumns) names.emplace_back(c.name);
  return names;
}

// The summary rows of one population, as the summary's CSV writer has them: one per family,
// or one for a failed population.
void add_summary_rows(const Population& p, const PopulationResult& r, const GroupRange& groups,
                      const std::vector<int>& families, const std::string& frame_file,
                      std::vector<Store>& stores) {
  Cell cell;
  CellCapture capture(cell);
  auto row = [&](int family, const FamilySummary* summary) {
    std::size_t s = 0;
    capture.integer(p.number);
    stores[s++].push(cell);
    for (const std::string& id : p.identifiers) stores[s++].text(id);
    for (const SummaryColumn& c : kSummaryColumns) {
      summary_cell(c.id, p, r, groups, family, summary, capture);
      if (c.id == SummaryColumnId::message && cell.kind == Kind::text)
        cell.text = rows_for_lines(cell.text, frame_file);
      stores[s++].push(cell);
    }
  };
  if (r.failed) return row(kFamilyOrder[0], nullptr);
  const auto summaries = summarize(r, groups);
  for (int family : families) row(family, &summaries[static_cast<std::size_t>(family - 1)]);
}

// The rows of one population into `stores` (one per output column).
void add_rows(const Population& p, const PopulationResult& r, const std::vector<int>& families,
              const std::string& frame_file, std::vector<Store>& stores) {
  std::size_t s = 0;
  const std::size_t rows = r.failed ? 1 : families.size() * kAgeGroups;
  Cell cell;
  CaptureSink capture{cell};
  capture.integer(p.number);
  stores[s++].push(cell, rows);
  for (const std::string& id : p.identifiers) {
    cell.kind = Kind::text;
    cell.text = id;
    stores[s++].push(cell, rows);
  }
  if (r.failed) {
    const std::string message = rows_for_lines(r.message, frame_file);
    for (const Column& c : kColumns) {
      if (c.id == ColumnId::message) {
        cell.kind = Kind::text;
        cell.text = message;
      } else {
        CellCapture failure(cell);
        failure_cell(c.id, r, failure);
      }
      stores[s++].push(cell);
    }
    return;
  }
  // As the CSV writer has them: the leading columns of the population once, each age
  // group's own columns once per group, every other column for each family and age group.
  std::array<Cell, kAgeGroups> by_group;
  bool leading = true;
  for (const Column& c : kColumns) {
    Store& store = stores[s++];
    leading = leading && c.scope == Scope::population;
    switch (leading                        ? Scope::population
            : c.scope == Scope::population ? Scope::estimate
                                           : c.scope) {
      case Scope::population:
        cell_value(c.id, p, r, kFamilyOrder[0], 1, capture);
        store.push(cell, rows);
        break;
      case Scope::age_group:
        for (int g = 1; g <= kAgeGroups; ++g) {
          CaptureSink group_capture{by_group[static_cast<std::size_t>(g - 1)]};
          cell_value(c.id, p, r, kFamilyOrder[0], g, group_capture);
        }
        for (std::size_t f = 0; f < families.size(); ++f)
          for (const Cell& g : by_group) store.push(g);
        break;
      case Scope::estimate:
        for (int family : families)
          for (int g = 1; g <= kAgeGroups; ++g) cell_value(c.id, p, r, family, g, store);
        break;
    }
  }
}

constexpr std::size_t kBatch = 1024;

// Estimates a batch with `jobs` threads, each filling stores of its own share, joined in order.
void estimate_batch(const std::vector<Population>& batch, std::size_t count, TableSource& tables,
                    const Request& request, std::size_t ncol, std::vector<Store>& stores,
                    std::size_t& failed, std::vector<std::string>& failures) {
  const std::size_t jobs = std::max<std::size_t>(
      1, std::min<std::size_t>(static_cast<std::size_t>(request.jobs), (count + 63) / 64));
  std::vector<std::vector<Store>> parts(jobs, std::vector<Store>(ncol));
  std::vector<std::vector<std::string>> part_failures(jobs);
  std::vector<std::exception_ptr> errors(jobs);
  auto work = [&](std::size_t j) {
    try {
      const std::size_t from = count * j / jobs, to = count * (j + 1) / jobs;
      for (std::size_t i = from; i < to; ++i) {
        const PopulationResult r = estimate_population(batch[i], tables, request.errors);
        if (r.failed) part_failures[j].push_back(rows_for_lines(r.message, request.frame_file));
        if (request.summary)
          add_summary_rows(batch[i], r, *request.summary, request.families, request.frame_file,
                           parts[j]);
        else
          add_rows(batch[i], r, request.families, request.frame_file, parts[j]);
      }
    } catch (...) {
      errors[j] = std::current_exception();
    }
  };
  if (jobs == 1) {
    work(0);
  } else {
    std::vector<std::thread> threads;
    for (std::size_t j = 0; j < jobs; ++j) threads.emplace_back(work, j);
    for (std::thread& t : threads) t.join();
  }
  for (std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  for (std::size_t j = 0; j < jobs; ++j) {
    for (std::size_t c = 0; c < ncol; ++c) stores[c].append(std::move(parts[j][c]));
    failed += part_failures[j].size();
    for (std::string& f : part_failures[j]) failures.push_back(std::move(f));
  }
}

// The options of `zelk estimate` that the estimation takes (not those of its output).
const std::vector<OptionSpec>& estimate_option_specs() {
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s(kInputOutputOptions.begin(), kInputOutputOptions.end());
    s.insert(s.end(), kErrorOptions.begin(), kErrorOptions.end());
    s.push_back({"summary", 0, "", "one row per population and family"});
    s.push_back({"groups", 0, "A..B", "the age groups the summary averages"});
    return s;
  }();
  return specs;
}

Rcpp::List estimate_request(Request request) {
  const ParsedArgs parsed = parse_args(request.args, estimate_option_specs());
  read_error_options(parsed, request.errors);
  if (parsed.has("summary")) {
    request.summary = GroupRange();
    if (const auto g = parsed.values.find("groups"); g != parsed.values.end()) {
      request.summary = read_group_range(g->second, "groups");
    }
  }
  std::ostringstream quiet;
  Console console{-1, -1, quiet, {}};
  LoadedTables tables(find_tables(parsed, console));
  if (tables.fault()) throw FileError(tables.fault()->message);
  const std::unique_ptr<PopulationStream> inputs =
      open_inputs(request.files, -1, csv_options(parsed));
  const std::vector<std::string> names =
      column_names(inputs->identifier_names(), request.summary.has_value());
  std::vector<Store> stores(names.size());
  std::vector<Population> batch(kBatch);
  std::size_t failed = 0;
  std::vector<std::string> failures;
  std::size_t populations = 0;
  for (;;) {
    std::size_t count = 0;
    while (count < kBatch && inputs->next(batch[count])) ++count;
    if (count == 0) break;
    populations += count;
    estimate_batch(batch, count, tables, request, names.size(), stores, failed, failures);
    Rcpp::checkUserInterrupt();
  }
  Rcpp::List columns(static_cast<R_xlen_t>(names.size()));
  for (std::size_t c = 0; c < names.size(); ++c)
    columns[static_cast<R_xlen_t>(c)] = stores[c].to_r();
  columns.names() = Rcpp::wrap(names);
  return Rcpp::List::create(
      Rcpp::Named("columns") = columns, Rcpp::Named("populations") = double(populations),
      Rcpp::Named("failed") = double(failed), Rcpp::Named("failures") = Rcpp::wrap(failures));
}

Rcpp::List error_result(const std::string& kind, const std::string& message) {
  return Rcpp::List::create(Rcpp::Named("error") = message, Rcpp::Named("kind") = kind);
}

// Runs `body`, turning every C++ exception into list(error =, kind =); R's own interrupts
// and errors pass through.
template <class Body>
Rcpp::List guarded(const std::string& frame_file, Body&& body) {
  try {
    return body();
  } catch (const Rcpp::internal::InterruptedException&) {
    throw;
  } catch (const Rcpp::LongjumpException&) {
    throw;
  } catch (const UsageError& e) {
    return error_result("usage", rows_for_lines(e.what(), frame_file));
  } catch (const FileError& e) {
    return error_result("file", rows_for_lines(e.what(), frame_file));
  } catch (const std::bad_alloc&) {
    return error_result("memory", "out of memory");
  } catch (const std::exception& e) {
    return error_result("internal", e.what());
  } catch (...) {
    return error_result("internal", "an unknown failure");
  }
}

}  // namespace

// [[Rcpp::export(name = ".nuvir_estimate")]]
Rcpp::List nuvir_estimate(SEXP frame, std::string frame_file, Rcpp::CharacterVector files,
                          Rcpp::CharacterVector args, Rcpp::CharacterVector families, int jobs) {
  return guarded(frame_file, [&] {
    Request request;
    request.frame_file = frame_file;
    if (!Rf_isNull(frame)) {
      write_file(frame_file, frame_csv(Rcpp::List(frame)));
      request.files.push_back(frame_file);
    }
    for (R_xlen_t i = 0; i < files.size(); ++i)
      request.files.emplace_back(CHAR(STRING_ELT(files, i)));
    for (R_xlen_t i = 0; i < args.size(); ++i) request.args.emplace_back(CHAR(STRING_ELT(args, i)));
    // The frame's text is written with commas, whatever its names hold.
    if (!Rf_isNull(frame)) request.args.insert(request.args.end(), {"--delimiter", ","});
    for (R_xlen_t i = 0; i < families.size(); ++i) {
      const std::string name = CHAR(STRING_ELT(families, i));
      const int f = chart::family_named(name);
      if (f == 0) throw UsageError("unknown family '" + name + "'");
      if (std::find(request.families.begin(), request.families.end(), f) == request.families.end())
        request.families.push_back(f);
    }
    if (request.families.empty())
      request.families.assign(kFamilyOrder.begin(), kFamilyOrder.end());
    else  // in the report's order, as the rows of every family stand
      std::stable_sort(request.families.begin(), request.families.end(), [](int a, int b) {
        return std::find(kFamilyOrder.begin(), kFamilyOrder.end(), a) <
               std::find(kFamilyOrder.begin(), kFamilyOrder.end(), b);
      });
    request.jobs = std::max(1, jobs > 0 ? jobs : default_jobs());
    return estimate_request(std::move(request));
  });
}

// A data set file as the engine reads it: its figures, and the CSV names of its data columns.
// [[Rcpp::export(name = ".nuvir_read_data_set")]]
Rcpp::List nuvir_read_data_set(std::string path) {
  return guarded("", [&] {
    const std::unique_ptr<PopulationStream> inputs = open_inputs({path}, -1);
    if (inputs->identifier_names() != std::vector<std::string>{"data_set"})
      throw FileError(path + ": not a data set file (its first line names an age_group column)");
    Population p;
    if (!inputs->next(p)) throw FileError(path + ": the data set is empty");
    if (!p.problem.empty()) throw FileError(p.problem);
    const RunRecord& d = p.data;
    const bool known = vocabulary::is_data_type(d.data_type);
    Rcpp::CharacterVector names(3);
    if (known) {
      const vocabulary::DataType& t = vocabulary::data_type(d.data_type);
      names[0] = std::string(vocabulary::names(t.first).column);
      names[1] = std::string(vocabulary::names(t.second).column);
      names[2] = t.counts ? "women" : "";
    }
    std::string sex = vocabulary::is_sex(d.sex) ? std::string(vocabulary::sex(d.sex).word)
                                                : std::to_string(d.sex);
    const auto end = d.title.find_last_not_of(' ');
    const std::string title = end == std::string::npos ? "" : d.title.substr(0, end + 1);
    Rcpp::CharacterVector groups(kAgeGroups);
    for (int g = 1; g <= kAgeGroups; ++g) groups[g - 1] = std::string(age_group_label(g));
    Rcpp::CharacterVector title_r(1);
    SET_STRING_ELT(title_r, 0, r_string(title));
    return Rcpp::List::create(
        Rcpp::Named("title") = title_r, Rcpp::Named("month") = d.month,
        Rcpp::Named("year") = d.year, Rcpp::Named("sex") = sex,
        Rcpp::Named("mean_age") = d.mean_age == 0 ? NA_REAL : d.mean_age,
        Rcpp::Named("data_type") = d.data_type, Rcpp::Named("age_group") = groups,
        Rcpp::Named("names") = names,
        Rcpp::Named("first") = std::vector<double>(d.first_row.begin(), d.first_row.end()),
        Rcpp::Named("second") = std::vector<double>(d.second_row.begin(), d.second_row.end()),
        Rcpp::Named("women") = std::vector<double>(d.women.begin(), d.women.end()));
  });
}

// A one-population data frame, read by the CSV's rules, written as a data set file.
// [[Rcpp::export(name = ".nuvir_write_data_set")]]
Rcpp::List nuvir_write_data_set(SEXP frame, std::string frame_file, std::string path) {
  return guarded(frame_file, [&] {
    write_file(frame_file, frame_csv(Rcpp::List(frame)));
    CsvOptions options;
    options.delimiter = ',';
    const std::unique_ptr<PopulationStream> inputs = open_inputs({frame_file}, -1, options);
    Population p, more;
    if (!inputs->next(p)) throw UsageError("the data frame holds no population");
    if (inputs->next(more))
      throw UsageError("the data frame holds more than one population; a data set holds one");
    if (!p.problem.empty()) throw UsageError(p.problem);
    records::StringSink sink;
    const DataSetWriting writing = write_data_set(sink, p.data);
    auto field_name = [&](const DataSetWriting::Field& f) {
      if (f.record == 2) {
        static const char* const header[] = {"month", "year", "sex", "mean_age", "data_type"};
        return std::string("column ") + header[f.field - 1];
      }
      const vocabulary::DataType& t = vocabulary::data_type(p.data.data_type);
      const vocabulary::Quantity q = f.record == 3   ? t.first
                                     : f.record == 4 ? t.second
                                                     : vocabulary::Quantity::women;
      return "column " + std::string(vocabulary::names(q).column) + ", age group " +
             std::string(age_group_label(f.field));
    };
    if (!writing.written)
      throw UsageError(field_name(writing.too_wide) + ": the figure does not fit its field");
    std::vector<std::string> notes;
    if (writing.title_cut) notes.emplace_back("column title: cut to its first 72 characters");
    for (const DataSetWriting::Field& f : writing.rounded)
      notes.push_back(field_name(f) + ": rounded to fit its field");
    write_file(path, sink.text);
    return Rcpp::List::create(Rcpp::Named("notes") = Rcpp::wrap(notes));
  });
}

// How `zelk chart` draws the series of n populations: colours, marker shapes and dashes,
// and each shape's outline for a marker of radius 1 (none for a circle).
// [[Rcpp::export(name = ".nuvir_series_styles")]]
Rcpp::List nuvir_series_styles(int n) {
  return guarded("", [&] {
    static const char* const shape_names[] = {"circle",  "square",        "triangle_up",
                                              "diamond", "triangle_down", "hexagon"};
    Rcpp::CharacterVector colour(n), shape(n);
    Rcpp::List dash(n);
    for (int i = 0; i < n; ++i) {
      const chart::SeriesStyle s = chart::series_style(static_cast<std::size_t>(i));
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02X%02X%02X", s.colour.r, s.colour.g, s.colour.b);
      colour[i] = hex;
      shape[i] = shape_names[static_cast<int>(s.shape)];
      dash[i] = Rcpp::wrap(s.dash);
    }
    Rcpp::List outlines(6);
    for (int k = 0; k < 6; ++k) {
      const std::vector<chart::Point> points =
          chart::shape_outline(static_cast<chart::Shape>(k), 1);
      Rcpp::NumericVector x(points.size()), y(points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].x;
        y[i] = -points[i].y;  // the drawing's y grows downwards
      }
      outlines[k] = Rcpp::List::create(Rcpp::Named("x") = x, Rcpp::Named("y") = y);
    }
    outlines.names() = Rcpp::CharacterVector(std::begin(shape_names), std::end(shape_names));
    return Rcpp::List::create(Rcpp::Named("colour") = colour, Rcpp::Named("shape") = shape,
                              Rcpp::Named("dash") = dash, Rcpp::Named("outlines") = outlines);
  });
}

// Decimal texts as the doubles nearest them, as C++ reads them (R's own reader is not always
// correctly rounded in the last bit); NA for an empty text or one that does not read.
// [[Rcpp::export(name = ".nuvir_doubles")]]
Rcpp::NumericVector nuvir_doubles(Rcpp::CharacterVector text) {
  Rcpp::NumericVector out(text.size(), NA_REAL);
  for (R_xlen_t i = 0; i < text.size(); ++i) {
    SEXP s = STRING_ELT(text, i);
    if (s == NA_STRING) continue;
    const char* begin = CHAR(s);
    const char* end = begin + LENGTH(s);
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc() && stop == end && begin != end) out[i] = value;
  }
  return out;
}
