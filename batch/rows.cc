/*
 * Walks the rows of a population and hands their cells to a RowSink in column order. A row starts
 * with the population's number and identifiers from start_row; the rest comes from the column
 * tables, through a ColumnCell that adds the column index to what the cell functions write. The
 * two drive functions choose the rows: one for a failed population, otherwise one per family, and
 * per age group too for the estimates.
 */
#include "batch/rows.h"

#include <cmath>
#include <utility>

#include "batch/columns.h"
#include "batch/population_summary.h"

namespace zelk::analysis {

namespace {

// A cell of the column tables handed on to the row's sink at its column. Final, so that
// cell_value, which is given the class itself, calls its members without dispatch.
class ColumnCell final : public CellSink {
 public:
  // Keeps a reference to the sink, so it must not outlive it; one is made for each cell and
  // dropped after it.
  ColumnCell(RowSink& sink, std::size_t column) : sink_(sink), column_(column) {}
  void empty() override { sink_.empty(column_); }
  void text(std::string_view value) override { sink_.text(column_, value); }
  void number(double value) override {
    if (std::isfinite(value))
      sink_.number(column_, value);
    else
      sink_.empty(column_);
  }
  void integer(long long value) override { sink_.integer(column_, value); }
  void boolean(bool value) override { sink_.boolean(column_, value); }

 private:
  RowSink& sink_;
  std::size_t column_;
};

// A row's first cells: the population's number and its identifiers.
void start_row(const Population& p, RowSink& sink) {
  sink.begin_row();
  sink.integer(0, p.number);
  // With two identifiers these fill columns 1 and 2, and the table starts at 3, the value
  // first_table_column gives.
  for (std::size_t i = 0; i < p.identifiers.size(); ++i) sink.text(1 + i, p.identifiers[i]);
}

// An estimate row's cells after its first ones, each column known when compiling, so that
// finding its value costs no dispatch.
template <std::size_t... C>
void estimate_cells(std::index_sequence<C...>, const Population& p, const PopulationResult& r,
                    int family, int group, std::size_t first, RowSink& sink) {
  // The index comes in as a type, so kColumns[K].id is a constant within each instance. The fold
  // over the comma below runs from left to right, which keeps the cells in column order.
  auto cell = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    ColumnCell at(sink, first + K);
    cell_value(kColumns[K].id, p, r, family, group, at);
  };
  (cell(std::integral_constant<std::size_t, C>{}), ...);
}

}  // namespace

std::vector<std::string> output_column_names(Stream stream,
                                             const std::vector<std::string>& identifier_names) {
  std::vector<std::string> names = {std::string(kPopulationColumn)};
  names.insert(names.end(), identifier_names.begin(), identifier_names.end());
  if (stream == Stream::summary)
    for (const SummaryColumn& c : kSummaryColumns) names.emplace_back(c.name);
  else
    for (const Column& c : kColumns) names.emplace_back(c.name);
  return names;
}

// Must branch and count as output_column_names does, since a kind and a name belong together by
// index alone.
std::vector<CellKind> output_column_kinds(Stream stream, std::size_t identifiers) {
  std::vector<CellKind> kinds = {CellKind::integer};
  kinds.insert(kinds.end(), identifiers, CellKind::text);
  if (stream == Stream::summary)
    for (const SummaryColumn& c : kSummaryColumns) kinds.push_back(c.kind);
  else
    for (const Column& c : kColumns) kinds.push_back(c.kind);
  return kinds;
}

const std::vector<int>& report_families() {
  static const std::vector<int> families(kFamilyOrder.begin(), kFamilyOrder.end());
  return families;
}

void drive_estimate_rows(const Population& p, const PopulationResult& r,
                         const std::vector<int>& families, RowSink& sink) {
  const std::size_t first = first_table_column(p.identifiers.size());
  // A failed population has no estimates to read, so its single row is filled by failure_cell and
  // the families asked for are not looked at.
  if (r.failed) {
    start_row(p, sink);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      ColumnCell cell(sink, first + c);
      failure_cell(kColumns[c].id, p, r, cell);
    }
    sink.end_row();
    return;
  }
  for (int family : families) {
    for (int group = 1; group <= kAgeGroups; ++group) {
      start_row(p, sink);
      // The index sequence covers the whole of kColumns, so a column added to the table is written
      // without a change here.
      estimate_cells(std::make_index_sequence<kColumns.size()>(), p, r, family, group, first, sink);
      sink.end_row();
    }
  }
}

void drive_summary_rows(const Population& p, const PopulationResult& r, const GroupRange& groups,
                        const std::vector<int>& families, RowSink& sink) {
  const std::size_t first = first_table_column(p.identifiers.size());
  auto row = [&](int family, const FamilySummary* summary) {
    start_row(p, sink);
    for (std::size_t c = 0; c < kSummaryColumns.size(); ++c) {
      ColumnCell cell(sink, first + c);
      summary_cell(kSummaryColumns[c].id, p, r, groups, family, summary, cell);
    }
    sink.end_row();
  };
  // A failed population has one row, as in the estimates.
  if (r.failed) return row(kFamilyOrder[0], nullptr);
  const auto summaries = summarize(r, groups);
  // The summaries are stored by family number, while the rows follow the order of `families`,
  // hence the lookup by family - 1.
  for (int family : families) row(family, &summaries[static_cast<std::size_t>(family - 1)]);
}

}  // namespace zelk::analysis
