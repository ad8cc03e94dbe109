// The rows of a population as every consumer takes them: each row has every output column
// once, in order, with the kinds the R package's column stores keep, in the families' order
// given; a failed population has one row.
#include "batch/rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "batch/batch_test_support.h"
#include "batch/columns.h"
#include "batch/population_summary.h"
#include "batch/writers.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::TempFolder;

// One call on the sink as the Recorder keeps it. `kind` tells which of the last three fields was
// filled: a boolean goes to `integer` as 0 or 1, and an empty cell leaves all three at their
// defaults.
struct Cell {
  std::size_t column = 0;
  char kind = 0;  // e(mpty), t(ext), n(umber), i(nteger), b(oolean)
  std::string text;
  double number = 0;
  long long integer = 0;
};

// Takes the place of a writer and keeps the cells in the order they are sent, neither sorted nor
// merged, so that a column left out, sent twice or sent out of order shows when a test compares
// sizes and positions. begin_row and end_row have to alternate.
class Recorder final : public RowSink {
 public:
  std::vector<std::vector<Cell>> rows;

  void begin_row() override {
    EXPECT_FALSE(open_);
    open_ = true;
    rows.emplace_back();
  }
  void empty(std::size_t c) override { add(c, 'e'); }
  // The view is copied into the cell's own string, so the recorded text does not depend on the
  // caller's buffer.
  void text(std::size_t c, std::string_view v) override { add(c, 't').text = v; }
  void number(std::size_t c, double v) override { add(c, 'n').number = v; }
  void integer(std::size_t c, long long v) override { add(c, 'i').integer = v; }
  void boolean(std::size_t c, bool v) override { add(c, 'b').integer = v; }
  void end_row() override {
    EXPECT_TRUE(open_);
    open_ = false;
  }

 private:
  // The reference returned points into the last row's vector and may dangle once another cell is
  // added, so the callers above fill the cell at once.
  Cell& add(std::size_t column, char kind) {
    EXPECT_TRUE(open_);
    // EXPECT_TRUE records a failure and goes on; without this line a cell sent before the first
    // begin_row would call back() on an empty vector.
    if (rows.empty()) rows.emplace_back();
    Cell& cell = rows.back().emplace_back();
    cell.column = column;
    cell.kind = kind;
    return cell;
  }
  bool open_ = false;
};

// The populations of data/regions.csv and one that fails its checks, estimated.
class Rows : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tables are loaded and the populations estimated a single time.
  // The tests share the results, and one that needs other values alters a copy.
  static void SetUpTestSuite() {
    tables_ = new LoadedTables(data_folder());
    TempFolder folder;
    // Seven rows, one per age group, in which 250 children survive of 200 ever born: counts that
    // contradict each other, so that the population fails.
    std::string csv = "region,sex,age_group,month,year,women,ceb,surviving\n";
    for (const char* group : {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"})
      csv += std::string("Bad,female,") + group + ",6,1990,100,200,250\n";
    folder.write("bad.csv", csv);
    // The order of the files matters: estimated() takes the first population read and failed() the
    // last, so bad.csv has to come second.
    const auto inputs = open_inputs(
        {(data_folder() / "regions.csv").string(), (folder.path() / "bad.csv").string()});
    names_ = new std::vector<std::string>(inputs->identifier_names());
    populations_ = new std::vector<Population>;
    results_ = new std::vector<PopulationResult>;
    // Both vectors grow by one in each pass, so the same position in each belongs to the same
    // population.
    for (Population p; inputs->next(p);) {
      results_->push_back(estimate_population(p, *tables_));
      populations_->push_back(p);
    }
  }
  static void TearDownTestSuite() {
    delete tables_;
    delete names_;
    delete populations_;
    delete results_;
  }
  const Population& estimated() const { return populations_->front(); }
  const PopulationResult& estimated_result() const { return results_->front(); }
  const Population& failed() const { return populations_->back(); }
  const PopulationResult& failed_result() const { return results_->back(); }
  // Looks the position up by name, so that the tests do not fix where a column stands. ADD_FAILURE
  // does not stop the test; the 0 returned gives the caller an index to go on with.
  static std::size_t column(Stream stream, std::string_view name) {
    const auto names = output_column_names(stream, *names_);
    for (std::size_t c = 0; c < names.size(); ++c)
      if (names[c] == name) return c;
    ADD_FAILURE() << name;
    return 0;
  }

  static LoadedTables* tables_;
  static std::vector<std::string>* names_;
  static std::vector<Population>* populations_;
  static std::vector<PopulationResult>* results_;
};

LoadedTables* Rows::tables_ = nullptr;
std::vector<std::string>* Rows::names_ = nullptr;
std::vector<Population>* Rows::populations_ = nullptr;
std::vector<PopulationResult>* Rows::results_ = nullptr;

TEST_F(Rows, EveryRowHasEveryColumnOnceInTheFamiliesOrder) {
  // The cases below choose between the two populations by their `failed` flag, so they would check
  // the wrong rows if either were not what its name says.
  ASSERT_FALSE(estimated_result().failed);
  ASSERT_TRUE(failed_result().failed);
  // Not in ascending order, so a driver that sorted the families by number would fail the check of
  // the family names.
  const std::vector<int> two = {3, 1};
  struct Case {
    Stream stream;
    bool failed;
    std::vector<int> families;
    std::size_t rows;
  };
  // Estimates have a row per family and age group: 9 x 7 = 63, 2 x 7 = 14, and none without
  // families. A summary has a row per family, and a failed population one row however many
  // families are asked for.
  const Case cases[] = {
      {Stream::estimates, false, report_families(), 63},
      {Stream::estimates, false, two, 14},
      {Stream::estimates, false, {}, 0},
      {Stream::estimates, true, report_families(), 1},
      {Stream::estimates, true, two, 1},
      {Stream::summary, false, report_families(), 9},
      {Stream::summary, false, two, 2},
      {Stream::summary, true, two, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.stream == Stream::summary ? "summary" : "estimates")
                 << (c.failed ? ", failed" : "") << ", " << c.families.size() << " families");
    const Population& p = c.failed ? failed() : estimated();
    const PopulationResult& r = c.failed ? failed_result() : estimated_result();
    Recorder rows;
    if (c.stream == Stream::summary)
      drive_summary_rows(p, r, GroupRange{}, c.families, rows);
    else
      drive_estimate_rows(p, r, c.families, rows);
    // An ASSERT, as the loop below uses the row number to index `families`, and a surplus row
    // would read past its end.
    ASSERT_EQ(rows.rows.size(), c.rows);
    const std::size_t width = output_column_names(c.stream, *names_).size();
    const std::size_t family = column(c.stream, "family");
    const std::size_t status = column(c.stream, "status");
    const std::size_t message = column(c.stream, "message");
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
      const std::vector<Cell>& row = rows.rows[i];
      ASSERT_EQ(row.size(), width) << "row " << i;
      // Together with the width this proves that each column came once and in order. The checks
      // that follow use a column's number as its position in the row, so this has to hold first.
      for (std::size_t k = 0; k < width; ++k) ASSERT_EQ(row[k].column, k) << "row " << i;
      EXPECT_EQ(row[0].kind, 'i');
      EXPECT_EQ(row[0].integer, p.number);
      // The identifiers follow the population's number in column 0, hence 1 + k.
      for (std::size_t k = 0; k < p.identifiers.size(); ++k)
        EXPECT_EQ(row[1 + k].text, p.identifiers[k]);
      if (c.failed) {
        // Whose row it is stays: the title (none here), the enumeration date and the sex.
        const std::size_t date = column(c.stream, "enumeration_date");
        const std::size_t sex = column(c.stream, "sex");
        EXPECT_EQ(row[date].kind, 'n');
        EXPECT_EQ(row[sex].text, "female");
        for (std::size_t k = first_table_column(names_->size()); k < width; ++k) {
          if (k != status && k != message && k != date && k != sex) {
            EXPECT_EQ(row[k].kind, 'e') << "column " << k;
          }
        }
        EXPECT_EQ(row[status].text, "error");
        EXPECT_EQ(row[message].text, r.message);
        // A failed row's family and age group are among the cells just found empty, so the checks
        // below do not apply to it.
        continue;
      }
      // In the estimates the age groups run fastest. With families {3, 1}, row 9 is of family 9 /
      // 7 = 1, the second in the list, and of age group 9 % 7 + 1 = 3.
      const std::size_t per_family = c.stream == Stream::summary ? 1 : kAgeGroups;
      EXPECT_EQ(row[family].text, family_name(c.families[i / per_family])) << "row " << i;
      if (c.stream == Stream::estimates) {
        EXPECT_EQ(row[column(c.stream, "age_group")].text,
                  age_group_label(static_cast<int>(i % kAgeGroups) + 1));
      }
    }
  }
}

// The kinds of the cells, which a column store of R keeps: a logical, an integer, a double
// or a character vector.
TEST_F(Rows, CellsComeInTheirColumnsKinds) {
  Recorder estimates, summary;
  drive_estimate_rows(estimated(), estimated_result(), estimates);
  drive_summary_rows(estimated(), estimated_result(), GroupRange{}, summary);
  const struct {
    Stream stream;
    const char* name;
    char kind;
  } cases[] = {
      {Stream::estimates, "population", 'i'}, {Stream::estimates, "region", 't'},
      {Stream::estimates, "mean_age", 'n'},   {Stream::estimates, "mean_age_default", 'b'},
      {Stream::estimates, "data_type", 'i'},  {Stream::estimates, "x", 'i'},
      {Stream::estimates, "P", 'n'},          {Stream::estimates, "q_se", 'n'},
      {Stream::estimates, "status", 't'},     {Stream::summary, "n", 'i'},
      {Stream::summary, "groups", 't'},       {Stream::summary, "q5", 'n'},
  };
  for (const auto& c : cases) {
    const Recorder& rows = c.stream == Stream::summary ? summary : estimates;
    // The first row stands for its column; the cell is found by position, which relies on the
    // column order the test above checks.
    EXPECT_EQ(rows.rows.front()[column(c.stream, c.name)].kind, c.kind) << c.name;
  }
}

// A number that is not finite is an empty cell: in the rows, an empty CSV field, JSON's null.
TEST_F(Rows, ANumberNotFiniteIsAnEmptyCell) {
  // A copy, since the result is shared by the whole suite.
  PopulationResult r = estimated_result();
  // One NaN and one infinity, so that a test for NaN alone would not be enough to pass.
  r.deft = std::numeric_limits<double>::quiet_NaN();
  r.estimation.mean_age = std::numeric_limits<double>::infinity();
  Recorder rows;
  drive_estimate_rows(estimated(), r, rows);
  // Row 5 has no special meaning: both values were set on the whole result, not on one age group.
  EXPECT_EQ(rows.rows[5][column(Stream::estimates, "deft")].kind, 'e');
  EXPECT_EQ(rows.rows[5][column(Stream::estimates, "mean_age")].kind, 'e');

  std::string csv;
  const auto writer = make_writer(Format::csv);
  writer->begin(csv, *names_);
  writer->population(csv, estimated(), r, true);
  const auto fields = csv_rows(csv);
  // 9 families x 7 age groups; the ASSERT keeps the index 5 below within the rows.
  ASSERT_EQ(fields.size(), 63u);
  EXPECT_EQ(fields[5].at("deft"), "");
  EXPECT_EQ(fields[5].at("mean_age"), "");
  // Shows that the fields are empty for their own values and not because the whole row is.
  EXPECT_NE(fields[5].at("q"), "");

  std::string json;
  const auto json_writer = make_writer(Format::json);
  json_writer->begin(json, *names_);
  json_writer->population(json, estimated(), r, true);
  // The comma in the text sought makes sure that null is the whole value of the member.
  EXPECT_NE(json.find("\"mean_age\":null,"), std::string::npos) << json.substr(0, 300);
  EXPECT_NE(json.find("\"deft\":null,"), std::string::npos) << json.substr(0, 300);
}

}  // namespace
}  // namespace zelk::analysis
