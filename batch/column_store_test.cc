/*
 * Checks that output kept as columns holds the same cells as the CSV that zelk writes. Most tests
 * run the pipeline in this process into a ColumnTable, turn its columns back into text with
 * cell_texts, and compare them with the output of a zelk process, with a second table or with
 * cells made by hand. Rows read back from such a table also feed summarize_rows, whose results are
 * held against the pipeline's own summary. The last test gives the reader records from memory
 * through a FieldSource and checks the places that its messages name.
 */
#include "batch/column_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "batch/batch_test_support.h"
#include "batch/field_source.h"
#include "batch/rows.h"
#include "batch/writers.h"
#include "engine/estimation.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::run_zelk;
using testing::TempFolder;

// Many populations, among them one that fails its checks (dead above ceb) and one of data
// type 4 without women (no sampling errors), so that columns of every kind meet empties.
std::string populations_csv() {
  // One header serves both sorts of population: the regions fill women, ceb and dead and leave the
  // last two columns blank, the averages do the reverse.
  std::string text = "region,sex,age_group,month,year,women,ceb,dead,parity,proportion_dead\n";
  const char* groups[] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
  // Seven rows for each of 60 regions and seven for the averages make 61 populations; the tests
  // below count on that number and on this row order.
  for (int region = 0; region < 60; ++region)
    for (int g = 0; g < 7; ++g) {
      const int women = 4000 - 300 * g, ceb = 400 + 1500 * g + 7 * region;
      // For region 17 and g 3, ceb is 400 + 4500 + 119 = 5019 and dead 5020, one too many.
      // Elsewhere dead is a ninth, eighth or seventh of ceb plus the region's number: region 0
      // with g 0 has 400 / 9 = 44.
      const int dead = (region == 17 && g == 3) ? ceb + 1 : ceb / (9 - g % 3) + region;
      text += "R" + std::to_string(region) + ",both," + groups[g] + ",7,1990," +
              std::to_string(women) + "," + std::to_string(ceb) + "," + std::to_string(dead) +
              ",,\n";
    }
  for (int g = 0; g < 7; ++g)
    text += "Averages,female," + std::string(groups[g]) + ",3,1985,,,," +
            std::to_string(0.2 + 0.9 * g) + "," + std::to_string(0.08 + 0.01 * g) + "\n";
  return text;
}

// Runs the pipeline over one file, for every family since the list is empty. The destination keeps
// a reference to the table, so the table is declared first and returned only after run_pipeline
// has filled it. The messages go to a local stream that is not looked at.
ColumnTable estimate_columns(const std::filesystem::path& csv, int jobs,
                             std::optional<GroupRange> summary = std::nullopt) {
  LoadedTables tables(data_folder());
  const auto inputs = open_inputs({csv.string()}, -1);
  ColumnTable table;
  ColumnDestination destination(table, {}, summary);
  std::ostringstream messages;
  run_pipeline(*inputs, tables, destination, messages, jobs);
  return table;
}

// A column's cells as the CSV writes them.
std::vector<std::string> cell_texts(const ColumnTable& table, std::size_t c) {
  // Every cell starts as an empty string and a missing value leaves it so, whichever way its kind
  // marks one: NaN, kMissing or index -1.
  std::vector<std::string> out(table.rows());
  switch (table.kind(c)) {
    case ColumnStore::Kind::empty:
      break;
    case ColumnStore::Kind::number: {
      std::vector<double> v(table.rows());
      table.numbers(c, v.data());
      for (std::size_t r = 0; r < v.size(); ++r)
        if (!std::isnan(v[r])) append_number(out[r], v[r]);
      break;
    }
    case ColumnStore::Kind::integer:
    case ColumnStore::Kind::boolean: {
      std::vector<std::int32_t> v(table.rows());
      table.integers(c, v.data());
      // Booleans come out of the same call as integers, so only the column's kind tells whether a
      // 1 is written as TRUE or as 1.
      const bool boolean = table.kind(c) == ColumnStore::Kind::boolean;
      for (std::size_t r = 0; r < v.size(); ++r)
        if (v[r] != ColumnStore::kMissing)
          out[r] = boolean ? (v[r] ? "TRUE" : "FALSE") : std::to_string(v[r]);
      break;
    }
    case ColumnStore::Kind::text: {
      std::vector<const std::string*> dictionary;
      std::vector<std::int32_t> index(table.rows());
      table.texts(c, dictionary, index.data());
      for (std::size_t r = 0; r < index.size(); ++r)
        if (index[r] >= 0) out[r] = *dictionary[static_cast<std::size_t>(index[r])];
      break;
    }
  }
  return out;
}

// `folder` is where the table's file stood, which zelk's messages do not name.
void expect_same_cells(const ColumnTable& table, const std::string& zelk_csv,
                       const TempFolder& folder) {
  const auto rows = csv_rows(zelk_csv);
  const std::string where = folder.path().string() + "/";
  // The row counts must agree before any cell is compared, since r indexes both sides. A failed
  // ASSERT here leaves this helper only; the calling test goes on.
  ASSERT_EQ(table.rows(), rows.size());
  for (std::size_t c = 0; c < table.names.size(); ++c) {
    std::vector<std::string> cells = cell_texts(table, c);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The table was filled from the file's full path while zelk ran on the bare name, so a
      // message that begins with the path differs by this prefix alone.
      if (cells[r].starts_with(where)) cells[r].erase(0, where.size());
      ASSERT_EQ(cells[r], rows[r].at(table.names[c])) << table.names[c] << ", row " << r + 1;
    }
  }
}

TEST(ColumnStores, HoldTheCellsOfTheCsvWhateverTheThreads) {
  TempFolder folder;
  folder.write("p.csv", populations_csv());
  const testing::Process estimates = run_zelk({"estimate", "p.csv"}, folder);
  ASSERT_EQ(estimates.status, 1) << estimates.err;  // one population fails
  // The same zelk output is the yardstick for one job and for four, so the order of the rows may
  // not depend on which thread finishes first.
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    const ColumnTable table = estimate_columns(folder.path() / "p.csv", jobs);
    EXPECT_EQ(table.populations, 61);
    ASSERT_EQ(table.failures.size(), 1u);
    EXPECT_NE(table.failures[0].find("p.csv line 124"), std::string::npos) << table.failures[0];
    expect_same_cells(table, estimates.out, folder);
  }
  const testing::Process summary = run_zelk({"estimate", "--summary", "p.csv"}, folder);
  expect_same_cells(estimate_columns(folder.path() / "p.csv", 4, GroupRange{}), summary.out,
                    folder);
}

// A cell as a test writes it: a number, an integer, a text, or nothing.
struct Cell {
  // An integer is kept in `value` as a double too, which is exact for the small numbers used here.
  enum Kind { number, integer, text, empty } kind;
  double value;
  std::string text_value;
  Cell(Kind k, double v = 0, std::string t = {}) : kind(k), value(v), text_value(std::move(t)) {}
};

// The cells into a table one column wide, `per_batch` at a time as the pipeline's batches,
// and back as the CSV would write them.
std::vector<std::string> through_table(CellKind kind, const std::vector<Cell>& cells,
                                       std::size_t per_batch) {
  // The names and kinds are set before the first append, as a run must bring one store for each
  // name.
  ColumnTable table;
  table.names = {"c"};
  table.kinds = {kind};
  // One batch serves throughout: append leaves it empty with its room kept, so the next cells go
  // into the same store.
  std::vector<ColumnStore> batch{ColumnStore(kind)};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    if (c.kind == Cell::number) batch[0].number(c.value);
    if (c.kind == Cell::integer) batch[0].integer(static_cast<long long>(c.value));
    if (c.kind == Cell::text) batch[0].text(c.text_value);
    if (c.kind == Cell::empty) batch[0].empty();
    // The second condition passes on a last batch that is not full: 70 cells at 64 a batch go over
    // as 64 and 6. `per_batch` must not be 0.
    if ((i + 1) % per_batch == 0 || i + 1 == cells.size()) table.append(batch);
  }
  return cell_texts(table, 0);
}

// The text expected of a cell. Numbers go through append_number as in cell_texts, so both sides
// share one format. In a column that became numbers an integer comes back through append_number as
// well, and must still read as std::to_string writes it.
std::string written(const Cell& c) {
  std::string out;
  if (c.kind == Cell::text) out = c.text_value;
  if (c.kind == Cell::integer) out = std::to_string(static_cast<long long>(c.value));
  if (c.kind == Cell::number) append_number(out, c.value);
  return out;
}

// Runs of equal cells long and short, empties among them, each kind meeting the ways a store
// keeps them: one value for a run, every cell once runs are short, from one batch to the next.
TEST(ColumnStores, KeepEveryCellWhateverItsRepeats) {
  // Makes 990 cells in three stretches. First come 40 runs of 1 to 9 equal cells, every fifth run
  // empty (190 cells); then 300 cells that each differ from the one before, every seventh empty;
  // then one run of 500. A store thus meets long repeats again after a stretch with none.
  auto runs_then_each = [](auto make) {
    std::vector<Cell> cells;
    for (int run = 0; run < 40; ++run)
      for (int k = 0; k < 1 + run % 9; ++k)
        cells.push_back(run % 5 == 4 ? Cell(Cell::empty) : make(run));
    for (int r = 0; r < 300; ++r) cells.push_back(r % 7 == 3 ? Cell(Cell::empty) : make(r * 3 + 1));
    for (int k = 0; k < 500; ++k) cells.push_back(make(7));
    return cells;
  };
  // Quarters have an exact binary form, so rounding plays no part in the comparison.
  std::vector<Cell> numbers = runs_then_each([](int v) { return Cell{Cell::number, v / 4.0}; });
  // -0.0 == 0.0 is true although the signs differ, so a store that looked for repeats with ==
  // alone would keep one value for both.
  numbers.insert(numbers.begin() + 5, {Cell{Cell::number, -0.0}, Cell{Cell::number, 0.0}});
  std::vector<Cell> integers = runs_then_each([](int v) { return Cell{Cell::integer, double(v)}; });
  // An integer column that meets a number holds numbers, whether it is compact or not then.
  std::vector<Cell> promoted = integers;
  // This number comes last of 992 cells and the next one fourth, after the integers 0, 1 and 1. In
  // batches of 7 only the first and the last batch hold a number, so batches of integers are also
  // appended to a column that already holds numbers.
  promoted.push_back({Cell::number, 0.5});
  promoted.insert(promoted.begin() + 3, {Cell::number, 2.25});
  // The remainder leaves 11 distinct texts that keep coming back, while neighbours in the middle
  // stretch still differ: their numbers are 3 apart.
  const std::vector<Cell> texts = runs_then_each([](int v) {
    return Cell{Cell::text, 0, "t" + std::to_string(v % 11)};
  });
  // A column with no value at all, longer than one batch of 64.
  const std::vector<Cell> none(70, Cell(Cell::empty));
  struct Case {
    CellKind kind;
    const std::vector<Cell>& cells;
  };
  for (const Case& c : {Case{CellKind::number, numbers}, Case{CellKind::integer, integers},
                        Case{CellKind::integer, promoted}, Case{CellKind::text, texts},
                        Case{CellKind::number, none}}) {
    std::vector<std::string> expected;
    for (const Cell& cell : c.cells) expected.push_back(written(cell));
    // One cell a batch leaves all joining to append; the whole column as one batch leaves it all
    // to the store itself.
    for (std::size_t per_batch :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, c.cells.size()}) {
      SCOPED_TRACE(per_batch);
      EXPECT_EQ(through_table(c.kind, c.cells, per_batch), expected);
    }
  }
}

// ---- A summary of rows a caller holds ----

std::vector<EstimateRow> estimate_rows(const ColumnTable& table) {
  // The name must be one of the table's: for another, std::find gives the end and the index would
  // lie past the last column.
  auto column = [&](std::string_view name) {
    const auto at = std::find(table.names.begin(), table.names.end(), name);
    return cell_texts(table, static_cast<std::size_t>(at - table.names.begin()));
  };
  auto number = [](const std::string& text) {
    // from_chars leaves `v` as it was when it can read no number, so an empty cell becomes NaN, a
    // missing value.
    double v = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  };
  const auto population = column("population"), family = column("family"),
             group = column("age_group"), status = column("status"), message = column("message"),
             date = column("reference_date"), q1 = column("q1"), q5 = column("q5"),
             q5_se = column("q5_se");
  std::vector<EstimateRow> rows;
  // The values are matched to EstimateRow's members by position, so this order has to follow
  // theirs.
  for (std::size_t r = 0; r < table.rows(); ++r)
    rows.push_back({std::stol(population[r]), family[r], group[r], status[r], message[r],
                    number(date[r]), number(q1[r]), number(q5[r]), number(q5_se[r])});
  return rows;
}

// The summary's cells of each row summary, as text; those of the estimates left out.
std::vector<std::vector<std::string>> summary_cells(const std::vector<RowSummary>& summaries) {
  std::vector<std::vector<std::string>> out;
  for (const RowSummary& s : summaries) {
    ColumnTable one;
    // These stores have no declared kind and the table gets no `kinds`, so each column's kind is
    // that of its one cell.
    std::vector<ColumnStore> run(kSummaryColumns.size());
    for (std::size_t c = 0; c < kSummaryColumns.size(); ++c)
      row_summary_cell(kSummaryColumns[c].id, s, GroupRange{}, run[c]);
    one.names.resize(run.size());
    one.add(std::move(run));
    auto& cells = out.emplace_back();
    // Without a row cell_texts returns an empty vector, which has no element 0.
    for (std::size_t c = 0; c < kSummaryColumns.size(); ++c)
      cells.push_back(one.rows() ? cell_texts(one, c)[0] : "");
  }
  return out;
}

// A column's kind is the table's, whatever its cells: the messages of a run where nothing
// fails, the errors of data type 4 without women, and every column of a run with no rows.
TEST(ColumnStores, HaveTheKindOfTheirColumnWhateverTheCells) {
  using Kind = ColumnStore::Kind;
  TempFolder folder;
  std::string averages = "region,sex,age_group,month,year,parity,proportion_dead\n";
  for (int g = 1; g <= kAgeGroups; ++g)
    averages += "A,female," + std::string(age_group_label(g)) + ",3,1985," +
                std::to_string(0.2 + 0.9 * g) + "," + std::to_string(0.08 + 0.01 * g) + "\n";
  folder.write("averages.csv", averages);
  folder.write("none.csv", "region,sex,age_group,month,year,parity,proportion_dead\n");
  for (const char* name : {"averages.csv", "none.csv"}) {
    SCOPED_TRACE(name);
    for (const std::optional<GroupRange> summary : {std::optional<GroupRange>(), {GroupRange{}}}) {
      const ColumnTable table = estimate_columns(folder.path() / name, 1, summary);
      const std::vector<CellKind> kinds =
          output_column_kinds(summary ? Stream::summary : Stream::estimates, 1);
      ASSERT_EQ(table.names.size(), kinds.size());
      // A fresh store made with the declared kind turns a CellKind into the Kind that the table
      // reports.
      for (std::size_t c = 0; c < kinds.size(); ++c)
        EXPECT_EQ(table.kind(c), ColumnStore(kinds[c]).kind()) << table.names[c];
    }
  }
  // A file of no population is one failed row, whose columns keep their kinds too.
  const ColumnTable none = estimate_columns(folder.path() / "none.csv", 1);
  EXPECT_EQ(none.rows(), 1u);
  const auto at = [&](std::string_view name) {
    return static_cast<std::size_t>(std::find(none.names.begin(), none.names.end(), name) -
                                    none.names.begin());
  };
  // failure_cell leaves q_se, x and mean_age_default empty, so their kinds can only come from the
  // declared columns, not from a value.
  EXPECT_EQ(none.kind(at("message")), Kind::text);
  EXPECT_EQ(none.kind(at("q_se")), Kind::number);
  EXPECT_EQ(none.kind(at("x")), Kind::integer);
  EXPECT_EQ(none.kind(at("mean_age_default")), Kind::boolean);
}

TEST(RowSummaries, AreTheSummaryOfTheRowsAsTheyStand) {
  TempFolder folder;
  folder.write("p.csv", populations_csv());
  const ColumnTable estimates = estimate_columns(folder.path() / "p.csv", 4);
  const ColumnTable summary = estimate_columns(folder.path() / "p.csv", 4, GroupRange{});
  const std::vector<EstimateRow> rows = estimate_rows(estimates);

  // All the rows: the summary itself, row for row and cell for cell.
  const auto all = summary_cells(summarize_rows(rows, GroupRange{}, 0.95));
  ASSERT_EQ(all.size(), summary.rows());
  for (std::size_t c = 0; c < kSummaryColumns.size(); ++c) {
    // summary_cells does not give the cells that come from the estimates, so those columns are
    // passed over.
    if (estimate_column_of(kSummaryColumns[c].id)) continue;
    const auto expected = cell_texts(summary, c + 1 + 1);  // after population and region
    for (std::size_t r = 0; r < all.size(); ++r)
      ASSERT_EQ(all[r][c], expected[r]) << kSummaryColumns[c].name << ", row " << r + 1;
  }

  // In another order: the same summaries, in the order their rows are first seen.
  std::vector<EstimateRow> reversed(rows.rbegin(), rows.rend());
  // Reversing the rows turns round both the populations and the families within each, so the
  // summaries should come out exactly backwards. Comparing whole cells also shows that no value or
  // message depends on the order of the rows.
  auto backwards = summary_cells(summarize_rows(reversed, GroupRange{}, 0.95));
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, all);

  // One family alone: its means as before, and no model range from its own mean alone.
  std::vector<EstimateRow> west;
  // A failed population's row has an empty family, so it is kept by its status. That gives 60
  // summaries for WEST and one failure, the 61 expected below.
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(west),
               [](const EstimateRow& r) { return r.family == "WEST" || r.status == "error"; });
  const auto summaries = summarize_rows(west, GroupRange{}, 0.95);
  const auto first = summarize_rows(rows, GroupRange{}, 0.95);
  ASSERT_EQ(summaries.size(), 61u);
  for (const RowSummary& s : summaries) {
    if (s.failed) continue;
    // `first` in a summary is an index into the rows it was made from: `rows` for f but `west` for
    // s. Mixing the two would compare different populations.
    const auto same = std::find_if(first.begin(), first.end(), [&](const RowSummary& f) {
      return rows[f.first].population == west[s.first].population && f.family == s.family;
    });
    ASSERT_NE(same, first.end());
    EXPECT_EQ(s.summary.q5, same->summary.q5);
    EXPECT_EQ(s.summary.q5_se, same->summary.q5_se);
    EXPECT_TRUE(std::isnan(s.summary.system_q5_min));
    EXPECT_TRUE(std::isnan(s.summary.system_q5_max));
    EXPECT_NE(s.summary.message.find("of them has a mean q(5)"), std::string::npos)
        << s.summary.message;
  }
}

// ---- A source of fields that is not a file ----

class Rows final : public FieldSource {
 public:
  // Hands out the given records once, in order, the header first.
  explicit Rows(std::vector<std::vector<std::string>> records) : records_(std::move(records)) {}
  bool next(std::vector<std::string>& fields) override {
    if (at_ == records_.size()) return false;
    fields = records_[at_++];
    return true;
  }
  // After the header is read at_ is 1 and the place 0; after the third data record it is 3, the
  // row that the messages below name.
  long place() const override { return static_cast<long>(at_) - 1; }  // the names are row 0
  const Places& places() const override { return places_; }
  char delimiter() const override { return 0; }

 private:
  std::vector<std::vector<std::string>> records_;
  std::size_t at_ = 0;
  Places places_{"", true};
};

// A valid population but for the dead of its third group, which the caller chooses. That group's
// ceb is 300 + 600 * 2 = 1500, the figure in the message about 5000 dead.
std::vector<std::vector<std::string>> frame(const std::string& dead_of_group_3) {
  std::vector<std::vector<std::string>> rows = {
      {"age_group", "month", "year", "sex", "women", "ceb", "dead"}};
  const char* groups[] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
  for (int g = 0; g < 7; ++g)
    rows.push_back({groups[g], "3", "1990", "female", "1000", std::to_string(300 + 600 * g),
                    g == 2 ? dead_of_group_3 : std::to_string(40 + 60 * g)});
  return rows;
}

TEST(FieldSources, NameTheirOwnPlaces) {
  struct Case {
    std::string dead;
    std::string message;
  };
  const Case cases[] = {
      {"x", "row 3, column dead: \"x\" is not a number"},
      {"", "row 3, column dead: no value"},
      {"5000", "row 3: dead (5000) is more than ceb (1500)"},
  };
  LoadedTables tables(data_folder());
  for (const Case& c : cases) {
    const auto inputs = open_fields(std::make_unique<Rows>(frame(c.dead)), {});
    Population p;
    // Reading still succeeds with a bad cell: the population is handed over with its rows, and the
    // failure appears only in the result of estimate_population.
    ASSERT_TRUE(inputs->next(p));
    EXPECT_EQ(p.number, 1);
    EXPECT_EQ(p.where, "rows 1-7");
    const PopulationResult r = estimate_population(p, tables);
    EXPECT_TRUE(r.failed);
    // Only the start is compared, so a message may go on after it.
    EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << r.message;
  }
  auto unknown = frame("100");
  unknown[0].push_back("households");
  // Each data record gets a value as well, so that the records stay as long as the header and the
  // unknown name is all that is wrong with the columns.
  for (std::size_t i = 1; i < unknown.size(); ++i) unknown[i].push_back("1");
  CsvOptions options;
  options.ids = std::vector<std::string>{"region"};
  options.ids_argument = "id";
  try {
    open_fields(std::make_unique<Rows>(unknown), options);
    // Reached only if open_fields accepts the header; the error must come on opening, before a
    // population is asked for.
    FAIL() << "a column --id does not name";
  } catch (const ColumnNameError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the header: the column \"households\" is neither a column zelk knows nor one id "
              "names");
  }
}

}  // namespace
}  // namespace zelk::analysis
