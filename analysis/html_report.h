#pragma once
// The report as one self-contained HTML page: for each population its input, the estimates of
// both model systems with their summary measures and reference dates, and its chart. No
// script, no file or address outside the page; readable on a phone and printed one
// population to a page. Figures are rounded as the fixed-layout report rounds them.
#include <memory>
#include <vector>

#include "analysis/page_overview.h"
#include "batch/writers.h"
#include "engine/table_set.h"

namespace zelk::analysis {

struct PageOptions {
  std::vector<int> families;   // the tables and chart panels shown, in order; empty: all nine
  TableSetDescription tables;  // the page names the set its estimates were placed in
  double per = 1;              // 1000: q's figures as deaths per 1,000 births, to a tenth
  // A row per population for the overview at the top, when there is more than one.
  Overview overview;
};

std::unique_ptr<Writer> make_html_writer(PageOptions options = {});

// About how many bytes the page takes for each population.
double page_bytes(const PageOptions& options);

// A figure as the report prints it with `decimals` places (halves away from zero, on the
// exact value), with a zero before the point.
std::string report_figure(double value, int decimals);
// A probability as the report rounds it, or (per 1000) deaths per 1,000 births to a tenth.
std::string probability_figure(double q, double per);

}  // namespace zelk::analysis
