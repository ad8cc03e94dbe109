// The package's binding of the estimation library: R's values in as its fields and typed
// options, its column stores out as R vectors. No C++ exception leaves this file: each entry
// point returns either its value or list(error =).
#include <Rcpp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/column_store.h"
#include "batch/csv.h"
#include "batch/data_set_table.h"
#include "batch/output.h"
#include "batch/population_summary.h"
#include "batch/run_options.h"
#include "batch/series_style.h"
#include "batch/text.h"
#include "engine/estimation.h"
#include "survey_glue.h"

namespace {

using namespace zelk;
using namespace zelk::analysis;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- R's values in ----

// A data frame's columns (text, double, integer or logical vectors, as the R side makes
// them) as rows of named fields, numbered as R numbers its rows.
class FrameFields final : public FieldSource {
 public:
  explicit FrameFields(const Rcpp::List& frame) : frame_(frame), places_{"", true} {
    names_ = Rcpp::as<std::vector<std::string>>(Rcpp::CharacterVector(frame.names()));
    for (R_xlen_t c = 0; c < frame.size(); ++c) {
      SEXP column = frame[c];
      const int type = TYPEOF(column);
      if (type != STRSXP && type != REALSXP && type != INTSXP && type != LGLSXP)
        throw UsageError("column " + names_[c] + ": a column of this type cannot be read");
      if (c > 0 && Rf_xlength(column) != rows_)
        throw UsageError("column " + names_[c] + " has " + std::to_string(Rf_xlength(column)) +
                         " rows where column " + names_[0] + " has " + std::to_string(rows_));
      rows_ = Rf_xlength(column);
    }
  }

  bool next(std::vector<std::string>& fields) override {
    if (row_ == 0 && !named_) {
      named_ = true;
      fields = names_;
      return true;
    }
    if (row_ == rows_) return false;
    fields.resize(names_.size());
    for (std::size_t c = 0; c < names_.size(); ++c) cell(frame_[c], row_, fields[c]);
    ++row_;
    return true;
  }
  long place() const override { return static_cast<long>(row_); }
  const Places& places() const override { return places_; }
  char delimiter() const override { return 0; }

 private:
  // A missing value is an empty field; a number the shortest text that reads back to it.
  static void cell(SEXP column, R_xlen_t r, std::string& field) {
    field.clear();
    switch (TYPEOF(column)) {
      case STRSXP:
        if (SEXP s = STRING_ELT(column, r); s != NA_STRING) field.assign(CHAR(s), LENGTH(s));
        break;
      case REALSXP:
        if (!ISNAN(REAL(column)[r])) append_number(field, REAL(column)[r]);
        break;
      case INTSXP:
        if (INTEGER(column)[r] != NA_INTEGER) field = std::to_string(INTEGER(column)[r]);
        break;
      default:
        if (LOGICAL(column)[r] != NA_LOGICAL) field = LOGICAL(column)[r] ? "TRUE" : "FALSE";
    }
  }

  Rcpp::List frame_;
  std::vector<std::string> names_;
  Places places_;
  R_xlen_t rows_ = 0, row_ = 0;
  bool named_ = false;
};

// A population stream that lets R interrupt a long run: it is read in R's own thread.
class Interruptible final : public PopulationStream {
 public:
  explicit Interruptible(std::unique_ptr<PopulationStream> inputs) : inputs_(std::move(inputs)) {}
  const std::vector<std::string>& identifier_names() const override {
    return inputs_->identifier_names();
  }
  bool next(Population& p) override {
    if (++read_ % 256 == 0) Rcpp::checkUserInterrupt();
    return inputs_->next(p);
  }

 private:
  std::unique_ptr<PopulationStream> inputs_;
  long read_ = 0;
};

// conversion, standard_e0 and srb; the standard read from the extended set installed with
// the package.
void conversion_options(const Rcpp::List& o, RunOptions& run) {
  const std::optional<Conversion> conversion =
      conversion_named(Rcpp::as<std::string>(o["conversion"]));
  if (!conversion) throw UsageError("conversion must be \"level\" or \"logit\"");
  run.conversion = *conversion;
  if (!Rf_isNull(o["standard_e0"])) {
    if (run.conversion != Conversion::logit)
      throw UsageError("standard_e0 goes with conversion = \"logit\"");
    run.standard_e0 = Rcpp::as<double>(o["standard_e0"]);
    if (!is_standard_e0(run.standard_e0))
      throw UsageError("standard_e0 must be a life expectancy from 20 to 100");
  }
  run.standard_tables = Rcpp::as<std::string>(o["root"]) + "/" +
                        std::string(table_set_names(TableSet::extended).folder);
  if (!Rf_isNull(o["srb"])) {
    run.srb = Rcpp::as<double>(o["srb"]);
    if (!is_sex_ratio_at_birth(*run.srb))
      throw UsageError("srb must be a sex ratio at birth above 0.8 and below 1.3");
  }
}

// estimate()'s arguments, checked by the R side for their types, as the library's options.
RunOptions run_options(const Rcpp::List& o) {
  RunOptions run;
  if (!Rf_isNull(o["life_tables"])) {
    run.life_tables = table_set_named(Rcpp::as<std::string>(o["life_tables"]));
    if (!run.life_tables) throw UsageError("life_tables must be \"1983\" or \"extended\"");
  }
  // The user's own folder of tables, else those installed with the package.
  if (!Rf_isNull(o["tables"]))
    run.tables = Rcpp::as<std::string>(o["tables"]);
  else
    run.tables = Rcpp::as<std::string>(o["root"]) + "/" +
                 std::string(table_set_names(run.life_tables.value_or(TableSet::y1983)).folder);
  if (!Rf_isNull(o["id"])) run.csv.ids = Rcpp::as<std::vector<std::string>>(o["id"]);
  run.csv.ids_argument = "id";
  run.errors.deft = Rcpp::as<double>(o["deft"]);
  if (!is_design_factor(run.errors.deft)) throw UsageError("deft must be a number above 0");
  run.errors.confidence = Rcpp::as<double>(o["confidence"]);
  if (!is_confidence(run.errors.confidence))
    throw UsageError("confidence must be a number between 0 and 1");
  for (const std::string& name : Rcpp::as<std::vector<std::string>>(o["families"])) {
    const int family = family_named(name);
    if (family == 0) throw UsageError("families: unknown family '" + name + "'");
    run.families.push_back(family);
  }
  // A table of clusters is jackknifed as the survey's own file would be.
  if (o.containsElementNamed("jackknife"))
    run.csv.stratified = Rcpp::as<std::string>(o["jackknife"]) == "jkn";
  const int jobs = Rcpp::as<int>(o["jobs"]);
  run.jobs = jobs > 0 ? jobs : default_jobs();
  conversion_options(o, run);
  return run;
}

// ---- The library's values out ----

// A text as R's character: UTF-8 as it is, any other bytes taken as Latin-1 (an old data
// set's title), as the JSON writer takes them.
SEXP r_string(const std::string& s) {
  if (valid_utf8(s)) return Rf_mkCharLenCE(s.data(), static_cast<int>(s.size()), CE_UTF8);
  std::string utf8;
  for (unsigned char c : s) {
    if (c >= 0x80) utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(c < 0x80 ? c : 0x80 | (c & 0x3F));
  }
  return Rf_mkCharLenCE(utf8.data(), static_cast<int>(utf8.size()), CE_UTF8);
}

// A missing number is R's NA, not any NaN; ColumnStore::kMissing is R's NA of integers and
// logicals. Makes no call to R, so that other threads may run it.
void fill_values(const ColumnTable& table, std::size_t c, ColumnStore::Kind kind, void* data,
                 double na) {
  if (kind != ColumnStore::Kind::number) return table.integers(c, static_cast<std::int32_t*>(data));
  double* out = static_cast<double*>(data);
  table.numbers(c, out);
  for (double* end = out + table.rows(); out != end; ++out)
    if (std::isnan(*out)) *out = na;
}

// A text column's distinct texts and each row's index among them (-1 where missing).
struct Texts {
  std::size_t column;
  std::vector<const std::string*> dictionary;
  std::vector<std::int32_t> index;
};

// Each distinct text made an R string once.
void fill_texts(const Texts& texts, SEXP v) {
  Rcpp::List kept(static_cast<R_xlen_t>(texts.dictionary.size()));  // from the collector
  std::vector<SEXP> chars(texts.dictionary.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    chars[i] = r_string(*texts.dictionary[i]);
    SET_VECTOR_ELT(kept, static_cast<R_xlen_t>(i), chars[i]);
  }
  for (std::size_t r = 0; r < texts.index.size(); ++r) {
    const std::int32_t i = texts.index[r];
    SET_STRING_ELT(v, static_cast<R_xlen_t>(r), i < 0 ? NA_STRING : chars[std::size_t(i)]);
  }
}

// A text column as its distinct texts, NA last, and each row's index among them from 1 (the
// NA where missing): R matches the few texts, not every row.
Rcpp::List indexed_texts(const Texts& texts) {
  Rcpp::CharacterVector dictionary(static_cast<R_xlen_t>(texts.dictionary.size() + 1));
  for (std::size_t i = 0; i < texts.dictionary.size(); ++i)
    SET_STRING_ELT(dictionary, static_cast<R_xlen_t>(i), r_string(*texts.dictionary[i]));
  SET_STRING_ELT(dictionary, dictionary.size() - 1, NA_STRING);
  Rcpp::IntegerVector index(static_cast<R_xlen_t>(texts.index.size()));
  const auto missing = static_cast<int>(dictionary.size());
  std::transform(texts.index.begin(), texts.index.end(), index.begin(),
                 [missing](std::int32_t i) { return i < 0 ? missing : i + 1; });
  return Rcpp::List::create(Rcpp::Named("dictionary") = dictionary, Rcpp::Named("index") = index);
}

// A text column into the vector made for it, or indexed_texts() where none was.
void text_column(const Texts& texts, Rcpp::List& columns) {
  const auto at = static_cast<R_xlen_t>(texts.column);
  if (Rf_isNull(VECTOR_ELT(columns, at)))
    SET_VECTOR_ELT(columns, at, indexed_texts(texts));
  else
    fill_texts(texts, VECTOR_ELT(columns, at));
}

SEXPTYPE r_type(ColumnStore::Kind kind) {
  switch (kind) {
    case ColumnStore::Kind::text:
      return STRSXP;
    case ColumnStore::Kind::number:
      return REALSXP;
    case ColumnStore::Kind::integer:
      return INTSXP;
    default:
      return LGLSXP;
  }
}

// The vectors are made here, in R's thread; their numbers, and the texts' indexes, are copied
// in up to `jobs` threads, for most of that time is the first touch of fresh memory. The R
// strings follow in R's thread once the others have ended, so that nothing R does (an
// error's long jump, say) happens while they run. The columns named in `indexed` are given as
// indexed_texts().
Rcpp::List r_columns(const ColumnTable& table, int jobs,
                     const std::vector<std::string>& indexed = {}) {
  const std::size_t count = table.names.size();
  const auto n = static_cast<R_xlen_t>(table.rows());
  Rcpp::List columns(static_cast<R_xlen_t>(count));
  struct Values {
    std::size_t column;
    ColumnStore::Kind kind;
    void* data;
  };
  std::vector<Values> values;
  std::vector<Texts> texts;
  for (std::size_t c = 0; c < count; ++c) {
    if (std::find(indexed.begin(), indexed.end(), table.names[c]) != indexed.end()) {
      texts.push_back({c, {}, {}});
      continue;
    }
    const ColumnStore::Kind kind = table.kind(c);
    SET_VECTOR_ELT(columns, static_cast<R_xlen_t>(c), Rf_allocVector(r_type(kind), n));
    SEXP v = VECTOR_ELT(columns, static_cast<R_xlen_t>(c));
    if (kind == ColumnStore::Kind::empty)
      std::fill_n(LOGICAL(v), n, NA_LOGICAL);
    else if (kind == ColumnStore::Kind::text)
      texts.push_back({c, {}, {}});
    else
      values.push_back(
          {c, kind, kind == ColumnStore::Kind::number ? static_cast<void*>(REAL(v)) : INTEGER(v)});
  }
  std::atomic<std::size_t> next{0};
  auto copy = [&, na = NA_REAL] {
    for (std::size_t k; (k = next++) < values.size() + texts.size();) {
      if (k < values.size()) {
        fill_values(table, values[k].column, values[k].kind, values[k].data, na);
      } else {
        Texts& t = texts[k - values.size()];
        t.index.resize(table.rows());
        table.texts(t.column, t.dictionary, t.index.data());
      }
    }
  };
  constexpr R_xlen_t kThreadedRows = R_xlen_t{1} << 16;  // below, threads cost more
  std::vector<std::thread> helpers;
  const int work = static_cast<int>(values.size() + texts.size());
  for (int j = 1; n >= kThreadedRows && j < std::min(jobs, work); ++j) {
    try {
      helpers.emplace_back(copy);
    } catch (const std::system_error&) {  // no more threads: this one copies the rest
      break;
    }
  }
  copy();
  for (std::thread& h : helpers) h.join();
  for (const Texts& t : texts) text_column(t, columns);
  columns.names() = Rcpp::wrap(table.names);
  return columns;
}

// Written beside `path` and moved over it once whole, as zelk writes its -o FILE.
void write_file(const std::string& path, const std::string& text) {
  Output output(path, -1);
  output.write(text);
  output.commit();
}

template <class Body>
Rcpp::List guarded(Body&& body) {
  auto error = [](const char* kind, const std::string& message) {
    return Rcpp::List::create(Rcpp::Named("error") = message, Rcpp::Named("kind") = kind);
  };
  try {
    return body();
  } catch (const Rcpp::internal::InterruptedException&) {
    throw;
  } catch (const Rcpp::LongjumpException&) {
    throw;
  } catch (const UsageError& e) {
    return error("usage", e.what());
  } catch (const FileError& e) {
    return error("file", e.what());
  } catch (const std::bad_alloc&) {
    return error("memory", "out of memory");
  } catch (const std::exception& e) {
    return error("internal", e.what());
  } catch (...) {
    return error("internal", "an unknown failure");
  }
}

}  // namespace

// `survey`: NULL, or how the frame or files are a survey's women (survey_glue.h).
// [[Rcpp::export(name = ".nuvir_estimate")]]
Rcpp::List nuvir_estimate(SEXP frame, Rcpp::CharacterVector files, Rcpp::List options,
                          SEXP survey) {
  return guarded([&] {
    RunOptions run = run_options(options);
    RunTables tables(run, {});
    run.errors.logit = tables.standard();
    const std::vector<std::string> paths = Rcpp::as<std::vector<std::string>>(files);
    Interruptible inputs(!Rf_isNull(survey) ? survey_inputs(frame, paths, Rcpp::List(survey))
                         : Rf_isNull(frame)
                             ? open_inputs(paths, -1, run.csv)
                             : open_fields(std::make_unique<FrameFields>(frame), run.csv));
    ColumnTable table;
    ColumnDestination destination(table, run.families, run.summary);
    std::ostringstream messages;  // each failure is in the table
    run_pipeline(inputs, tables.tables(), destination, messages, run.jobs, run.errors);
    // A frame's identifiers go back to R indexed, to be matched with the frame's own values.
    const std::vector<std::string> indexed =
        options.containsElementNamed("indexed")
            ? Rcpp::as<std::vector<std::string>>(options["indexed"])
            : std::vector<std::string>();
    return Rcpp::List::create(Rcpp::Named("columns") = r_columns(table, run.jobs, indexed),
                              Rcpp::Named("populations") = double(table.populations),
                              Rcpp::Named("failures") = Rcpp::wrap(table.failures));
  });
}

// The identifier columns a frame's header gives, as the reader takes them.
// [[Rcpp::export(name = ".nuvir_identifiers")]]
Rcpp::List nuvir_identifiers(SEXP frame, Rcpp::List options) {
  return guarded([&] {
    const RunOptions run = run_options(options);
    const auto inputs = open_fields(std::make_unique<FrameFields>(frame), run.csv);
    return Rcpp::List::create(Rcpp::Named("names") = Rcpp::wrap(inputs->identifier_names()));
  });
}

namespace {

// The columns of estimate()'s result that a summary reads, as rows of the library's.
std::vector<EstimateRow> estimate_rows(const Rcpp::List& x) {
  const Rcpp::CharacterVector names = x.names();
  auto column = [&](const char* name) -> SEXP {
    for (R_xlen_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return x[i];
    throw UsageError(std::string("x has no column ") + name + "; give the result of estimate()");
  };
  const Rcpp::IntegerVector population = Rcpp::as<Rcpp::IntegerVector>(column("population"));
  const Rcpp::NumericVector date = Rcpp::as<Rcpp::NumericVector>(column("reference_date")),
                            q1 = Rcpp::as<Rcpp::NumericVector>(column("q1")),
                            q5 = Rcpp::as<Rcpp::NumericVector>(column("q5")),
                            q5_se = Rcpp::as<Rcpp::NumericVector>(column("q5_se"));
  const Rcpp::CharacterVector family = Rcpp::as<Rcpp::CharacterVector>(column("family")),
                              group = Rcpp::as<Rcpp::CharacterVector>(column("age_group")),
                              status = Rcpp::as<Rcpp::CharacterVector>(column("status")),
                              message = Rcpp::as<Rcpp::CharacterVector>(column("message"));
  const R_xlen_t n = population.size();
  for (SEXP c : {SEXP(date), SEXP(q1), SEXP(q5), SEXP(q5_se), SEXP(family), SEXP(group),
                 SEXP(status), SEXP(message)})
    if (Rf_xlength(c) != n) throw UsageError("the columns of x differ in length");
  auto text = [](const Rcpp::CharacterVector& v, R_xlen_t r) {
    return v[r] == NA_STRING ? std::string() : std::string(v[r]);
  };
  std::vector<EstimateRow> rows(static_cast<std::size_t>(n));
  for (R_xlen_t r = 0; r < n; ++r)
    rows[static_cast<std::size_t>(r)] = {
        population[r], text(family, r), text(group, r), text(status, r), text(message, r),
        date[r],       q1[r],           q5[r],          q5_se[r]};
  return rows;
}

}  // namespace

// The summary of the rows of estimate()'s result as they stand: for each population and
// family, the row its own columns are taken from, and the summary's figures by column name.
// [[Rcpp::export(name = ".nuvir_summarise")]]
Rcpp::List nuvir_summarise(Rcpp::List x, std::string groups_text, double confidence) {
  return guarded([&] {
    const std::optional<GroupRange> groups = group_range_named(groups_text);
    if (!groups)
      throw UsageError(
          "groups needs two age groups A..B, A not after B (such as 20-24..35-39), not '" +
          groups_text + "'");
    if (!is_confidence(confidence)) throw UsageError("confidence must be a number between 0 and 1");
    const std::vector<RowSummary> summaries = summarize_rows(estimate_rows(x), *groups, confidence);
    ColumnTable table;
    table.names.emplace_back("row");
    table.kinds.push_back(CellKind::integer);
    for (const SummaryColumn& c : kSummaryColumns) {
      table.names.emplace_back(c.name);
      table.kinds.push_back(c.kind);
    }
    std::vector<ColumnStore> run(table.kinds.begin(), table.kinds.end());
    for (const RowSummary& s : summaries) {
      run[0].integer(static_cast<long long>(s.first) + 1);
      for (std::size_t c = 0; c < kSummaryColumns.size(); ++c)
        row_summary_cell(kSummaryColumns[c].id, s, *groups, run[c + 1]);
    }
    table.add(std::move(run));
    Rcpp::List columns = r_columns(table, 1);
    for (std::size_t c = 0; c < kSummaryColumns.size(); ++c)
      if (estimate_column_of(kSummaryColumns[c].id))
        SET_VECTOR_ELT(columns, static_cast<R_xlen_t>(c + 1), R_NilValue);
    return columns;
  });
}

// A data set file as the engine reads it: its figures, and the CSV names of its data columns.
// [[Rcpp::export(name = ".nuvir_read_data_set")]]
Rcpp::List nuvir_read_data_set(std::string path) {
  return guarded([&] {
    const DataSetColumns d = read_data_set_columns(path);
    Rcpp::CharacterVector groups(kAgeGroups), title(1);
    for (int g = 1; g <= kAgeGroups; ++g) groups[g - 1] = std::string(age_group_label(g));
    SET_STRING_ELT(title, 0, r_string(d.title));
    return Rcpp::List::create(
        Rcpp::Named("title") = title, Rcpp::Named("month") = d.month, Rcpp::Named("year") = d.year,
        Rcpp::Named("sex") = d.sex, Rcpp::Named("mean_age") = d.mean_age.value_or(NA_REAL),
        Rcpp::Named("data_type") = d.data_type, Rcpp::Named("age_group") = groups,
        Rcpp::Named("names") = Rcpp::wrap(std::vector<std::string>(d.names.begin(), d.names.end())),
        Rcpp::Named("first") = Rcpp::wrap(d.first), Rcpp::Named("second") = Rcpp::wrap(d.second),
        Rcpp::Named("women") = Rcpp::wrap(d.women));
  });
}

// A one-population data frame, read by the CSV's rules, written as a data set file.
// [[Rcpp::export(name = ".nuvir_write_data_set")]]
Rcpp::List nuvir_write_data_set(SEXP frame, std::string path) {
  return guarded([&] {
    CsvPopulations table(std::make_unique<FrameFields>(frame));
    const DataSetText written = data_set_text(table);
    if (!written.refusal.empty()) throw UsageError(written.refusal);
    write_file(path, written.text);
    return Rcpp::List::create(Rcpp::Named("notes") = Rcpp::wrap(written.notes));
  });
}

// How `zelk chart` draws the series of n populations: colours, marker shapes and dashes,
// and each shape's outline for a marker of radius 1 (none for a circle).
// [[Rcpp::export(name = ".nuvir_series_styles")]]
Rcpp::List nuvir_series_styles(int n) {
  return guarded([&] {
    Rcpp::CharacterVector colour(n), shape(n), names;
    Rcpp::List dash(n), outlines;
    for (int i = 0; i < n; ++i) {
      const chart::SeriesStyle s = chart::series_style(static_cast<std::size_t>(i));
      colour[i] = chart::colour_text(s.colour);
      shape[i] = std::string(chart::shape_name(s.shape));
      dash[i] = Rcpp::wrap(s.dash);
    }
    for (chart::Shape k : chart::kShapes) {
      Rcpp::NumericVector x, y;
      for (const chart::Point& p : chart::shape_outline(k, 1)) {
        x.push_back(p.x);
        y.push_back(-p.y);  // the drawing's y grows downwards
      }
      outlines.push_back(Rcpp::List::create(Rcpp::Named("x") = x, Rcpp::Named("y") = y));
      names.push_back(std::string(chart::shape_name(k)));
    }
    outlines.names() = names;
    return Rcpp::List::create(Rcpp::Named("colour") = colour, Rcpp::Named("shape") = shape,
                              Rcpp::Named("dash") = dash, Rcpp::Named("outlines") = outlines);
  });
}

// Whether every text is ASCII (NA among them): then the column is UTF-8 as it stands, and R
// marks no such text with an encoding.
// [[Rcpp::export(name = ".nuvir_ascii")]]
bool nuvir_ascii(SEXP text) {
  if (TYPEOF(text) != STRSXP) return false;
  for (R_xlen_t i = 0, n = Rf_xlength(text); i < n; ++i) {
    const SEXP s = STRING_ELT(text, i);
    const char* c = CHAR(s);
    if (s != NA_STRING && std::any_of(c, c + LENGTH(s), [](char b) { return b & 0x80; }))
      return false;
  }
  return true;
}

// Decimal texts as the doubles nearest them, as C++ reads them (R's own reader is not always
// correctly rounded in the last bit); NA for an empty text or one that does not read.
// [[Rcpp::export(name = ".nuvir_doubles")]]
Rcpp::NumericVector nuvir_doubles(Rcpp::CharacterVector text) {
  Rcpp::NumericVector out(text.size(), NA_REAL);
  for (R_xlen_t i = 0; i < text.size(); ++i)
    if (double value; text[i] != NA_STRING && parse_number_text(std::string(text[i]), value))
      out[i] = value;
  return out;
}
