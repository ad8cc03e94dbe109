// A data frame of women, as haven reads a survey's file, as the library's women's columns:
// numbers with their value labels (a labelled column's `labels`, a factor's levels), NA and
// haven's user-missing values as missing.
#include "batch/survey.h"

#include <Rcpp.h>

#include <cmath>

#include "survey_glue.h"
#ifdef NUVIR_READSTAT
#include "batch/survey_file.h"
#endif

namespace {

using namespace zelk::analysis;

// haven's labelled_spss keeps user-missing codes as values, named by na_values and na_range.
bool user_missing(SEXP column, double value) {
  // Called for one value at a time, so both attributes are looked up afresh for each number of the
  // column. A column carrying neither attribute has no user-missing codes.
  SEXP values = Rf_getAttrib(column, Rf_install("na_values"));
  if (TYPEOF(values) == REALSXP || TYPEOF(values) == INTSXP) {
    const Rcpp::NumericVector v(values);
    for (double m : v)
      if (m == value) return true;
  }
  SEXP range = Rf_getAttrib(column, Rf_install("na_range"));
  // Both ends of the range count as missing: with na_range c(97, 99), the values 97 and 99 are
  // missing and 96 is kept.
  if ((TYPEOF(range) == REALSXP || TYPEOF(range) == INTSXP) && Rf_xlength(range) == 2) {
    const Rcpp::NumericVector r(range);
    return value >= r[0] && value <= r[1];
  }
  return false;
}

// Fills into.labels with the text that belongs to a number. A factor stores positions in its
// levels counted from 1, so levels "no", "yes" become the labels 1 and 2; a labelled column brings
// its own codes.
void read_labels(SEXP column, WomenColumn& into) {
  if (Rf_isFactor(column)) {
    const Rcpp::CharacterVector levels(Rf_getAttrib(column, R_LevelsSymbol));
    for (R_xlen_t i = 0; i < levels.size(); ++i)
      into.labels[double(i + 1)] = std::string(levels[i]);
    return;
  }
  SEXP labels = Rf_getAttrib(column, Rf_install("labels"));
  if (TYPEOF(labels) != REALSXP && TYPEOF(labels) != INTSXP) return;
  const Rcpp::NumericVector codes(labels);
  SEXP names = Rf_getAttrib(labels, R_NamesSymbol);
  if (TYPEOF(names) != STRSXP) return;
  // A label given to NA is dropped, since missing rows are held as NaN and no row could be looked
  // up by it.
  for (R_xlen_t i = 0; i < codes.size(); ++i)
    if (!ISNAN(codes[i])) into.labels[codes[i]] = CHAR(STRING_ELT(names, i));
}

// Gives numbers one entry per row whatever the column's type, because frame_women() takes the row
// count from it. In a text column an entry is 0 where there is a text and NaN where it is NA, and
// the text itself goes into texts.
WomenColumn women_column(SEXP column, const std::string& name) {
  WomenColumn c;
  c.name = name;
  const R_xlen_t n = Rf_xlength(column);
  c.numbers.resize(static_cast<std::size_t>(n));
  switch (TYPEOF(column)) {
    case STRSXP:
      c.text = true;
      c.texts.resize(static_cast<std::size_t>(n));
      for (R_xlen_t r = 0; r < n; ++r) {
        SEXP s = STRING_ELT(column, r);
        c.numbers[r] = s == NA_STRING ? std::nan("") : 0;
        if (s != NA_STRING) c.texts[r] = CHAR(s);
      }
      return c;
    case REALSXP:
    case INTSXP:
    case LGLSXP: {
      const Rcpp::NumericVector v(column);  // NA of any of them is NaN here
      for (R_xlen_t r = 0; r < n; ++r)
        c.numbers[r] = ISNAN(v[r]) || user_missing(column, v[r]) ? std::nan("") : v[r];
      read_labels(column, c);
      return c;
    }
    default:
      throw FileError("data: column " + name + " is neither numbers nor text");
  }
}

// Converts just the columns that survey_variables() picks by position, so a column of another type
// elsewhere in the frame raises no error.
WomenTable frame_women(const Rcpp::List& frame, const SurveyOptions& options) {
  const std::vector<std::string> names =
      Rcpp::as<std::vector<std::string>>(Rcpp::CharacterVector(frame.names()));
  WomenTable table;
  for (std::size_t i : survey_variables(names, options, "data")) {
    table.columns.push_back(women_column(frame[static_cast<R_xlen_t>(i)], names[i]));
    // The first column taken sets the row count that the later ones must match.
    if (table.columns.size() == 1) table.rows = table.columns.back().numbers.size();
    if (table.columns.back().numbers.size() != table.rows)
      throw FileError("data: column " + names[i] + " differs in length from the others");
  }
  return table;
}

// Any kind other than "mics" is taken as DHS, and any jackknife other than "jkn" as unstratified.
SurveyOptions survey_options(const Rcpp::List& s) {
  SurveyOptions o;
  o.r_arguments = true;
  o.kind = Rcpp::as<std::string>(s["kind"]) == "mics" ? SurveyKind::mics : SurveyKind::dhs;
  const Rcpp::CharacterVector variables(s["variables"]);
  // An empty vector may carry no names, so the roles are asked for once there is a variable to
  // pair them with.
  if (variables.size()) {
    const Rcpp::CharacterVector roles(variables.names());
    for (R_xlen_t i = 0; i < variables.size(); ++i)
      o.variables.emplace_back(std::string(roles[i]), std::string(variables[i]));
  }
  o.by = Rcpp::as<std::vector<std::string>>(s["by"]);
  o.sexes = Rcpp::as<bool>(s["sexes"]);
  o.stratified = Rcpp::as<std::string>(s["jackknife"]) == "jkn";
  return o;
}

}  // namespace

// A frame wins over files when both are given. It is opened as one input called "data", the name
// its errors show, and the reader ignores the path it is handed.
std::unique_ptr<PopulationStream> survey_inputs(SEXP women, const std::vector<std::string>& files,
                                                const Rcpp::List& survey) {
  const SurveyOptions options = survey_options(survey);
  if (!Rf_isNull(women)) {
    const Rcpp::List frame(women);
    return open_survey({"data"}, options, [&](const std::string&, const SurveyOptions& o) {
      return frame_women(frame, o);
    });
  }
#ifdef NUVIR_READSTAT
  return open_survey(files, options, read_women_file);
#else
  throw FileError(
      "this nuvir was built without ReadStat and reads no .dta or .sav file: install ReadStat "
      "(libreadstat-dev) and nuvir again, or give estimate() the data frame haven reads");
#endif
}
