#pragma once
// The output of a run as columns, one store per output column, for a caller that keeps
// values rather than text (the R package's data frames). The pipeline fills them from the
// same column table as the CSV and JSON writers, in input order.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/columns.h"
#include "batch/pipeline.h"
#include "batch/population_summary.h"

namespace zelk::analysis {

// One column's cells. Its kind is the one declared, else that of its first cell that is not
// empty (an integer column that meets a number becomes a number column); empty cells are
// missing values.
//
// Many columns repeat a cell over rows (a population's identifiers, the run's options, a
// column empty throughout), so a store starts compact: one value for each run of equal cells.
// Once its runs grow short it holds every cell, as it would have from the start.
class ColumnStore final : public CellSink {
 public:
  enum class Kind { empty, text, number, integer, boolean };

  ColumnStore() = default;
  explicit ColumnStore(CellKind declared);

  Kind kind() const { return kind_; }
  std::size_t size() const { return size_; }
  // Every cell into `out`, which has room for size(); each returns the end of what it wrote.
  // Numbers: NaN where missing, an integer as a number. Integers or booleans: kMissing where
  // missing. Texts: an index into `dictionary()` plus `offset`, -1 where missing.
  double* numbers(double* out) const;
  std::int32_t* integers(std::int32_t* out) const;
  std::int32_t* text_index(std::int32_t* out, std::int32_t offset) const;
  const std::vector<std::string>& dictionary() const { return dict_; }
  static constexpr std::int32_t kMissing = INT32_MIN;

  // Most cells are a number of a number column or the text of the cell before; those take
  // the short way, inline in the writer of the rows.
  void empty() override { push_empty(1); }
  void text(std::string_view value) override {
    if (last_ >= 0 && dense_ && dict_[static_cast<std::size_t>(last_)] == value) {
      index_.push_back(last_);
      ++size_;
    } else {
      other_text(value);
    }
  }
  void number(double value) override {
    if (kind_ == Kind::number && dense_ && std::isfinite(value)) {
      numbers_.push_back(value);
      ++size_;
    } else {
      other_number(value);
    }
  }
  void integer(long long value) override { push_int(Kind::integer, value); }
  void boolean(bool value) override { push_int(Kind::boolean, value); }

  // Room for about this many cells, made once the store knows its kind.
  void expect(std::size_t cells);

  // The cells of `later` after these; `later` is left empty, with its room kept.
  void append(ColumnStore& later);
  void clear();

 private:
  void other_text(std::string_view value);
  void other_number(double value);
  void become(Kind kind);
  void promote();
  void push_empty(std::size_t n);
  void push_int(Kind kind, long long value);
  template <class T>
  void push(std::vector<T>& values, T value, std::size_t n = 1);
  template <class T>
  bool repeats(const std::vector<T>& values, T value) const;
  void make_dense();
  template <class T, class Out, class Cell>
  Out* expand(const std::vector<T>& values, Out* out, Cell cell) const;
  template <class T>
  void append_cells(std::vector<T>& values, const std::vector<T>& later_values,
                    const ColumnStore& later, T offset);

  Kind declared_ = Kind::empty;
  Kind kind_ = Kind::empty;
  std::size_t size_ = 0;
  std::size_t expected_ = 0;
  // Compact (not dense): the vector of the kind holds a value for each run of equal cells,
  // and ends_ the cells up to the end of each run.
  bool dense_ = false;
  std::vector<std::size_t> ends_;
  std::vector<double> numbers_;
  std::vector<std::int32_t> ints_;
  std::vector<std::int32_t> index_;
  std::vector<std::string> dict_;
  // Most texts repeat one of those just before (family, age group, status, title).
  std::array<std::int32_t, 16> recent_ = [] {
    std::array<std::int32_t, 16> a;
    a.fill(-1);
    return a;
  }();
  std::size_t next_recent_ = 0;
  std::int32_t last_ = -1;  // the text of the last cell that had one
};

// The rows a run gives, as columns: runs of rows in input order, each a store per column,
// joined only when the caller takes a whole column (so that each cell is moved once).
class ColumnTable {
 public:
  std::vector<std::string> names;  // the population number, the identifiers, the table's
  std::vector<CellKind> kinds;     // of each name: a column has its kind even with no rows
  long populations = 0;
  std::vector<std::string> failures;  // the message of each failed population, in order

  // A run of rows after those there are: a store for each name.
  void add(std::vector<ColumnStore>&& run);
  // The cells of `run` after those there are, copied into the last run while it has room;
  // `run` is left empty with its room kept, so that the caller fills the same memory again.
  void append(std::vector<ColumnStore>& run);
  std::size_t rows() const { return rows_; }
  // Of the whole column: its kind, or a number where an integer column met a number; without
  // `kinds`, that of its cells (empty when it has none).
  ColumnStore::Kind kind(std::size_t column) const;
  // The whole column into `out`, which has room for rows(): numbers (NaN where missing, an
  // integer as a number), or integers and booleans (ColumnStore::kMissing where missing).
  void numbers(std::size_t column, double* out) const;
  void integers(std::size_t column, std::int32_t* out) const;
  // Texts: each distinct text once into `dictionary` (from its start), and for each row its
  // index there into `index`, -1 where missing.
  void texts(std::size_t column, std::vector<const std::string*>& dictionary,
             std::int32_t* index) const;

 private:
  std::vector<std::vector<ColumnStore>> runs_;
  std::size_t rows_ = 0;
  std::size_t room_ = 0;  // rows the last run holds without growing
};

// A destination of the pipeline that fills `table`: the estimates of `families` (in the
// report's order; every family when empty), or with `summary` one row per population and
// family over those age groups.
class ColumnDestination final : public Destination {
 public:
  ColumnDestination(ColumnTable& table, std::vector<int> families,
                    std::optional<GroupRange> summary);

  std::unique_ptr<Chunk> make_chunk() override;
  std::unique_ptr<Formatter> make_formatter() override;
  void begin(const std::vector<std::string>& identifier_names) override;
  void write(Chunk& chunk) override;
  void end() override {}

 private:
  void new_run(std::vector<ColumnStore>& columns) const;

  ColumnTable& table_;
  std::vector<int> families_;
  std::optional<GroupRange> summary_;
};

}  // namespace zelk::analysis
