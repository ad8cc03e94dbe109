/*
 * Keeps output rows in memory as typed columns, and joins the columns of many batches into one
 * table. A formatter feeds each population's cells into the stores of a chunk; writing the chunk
 * appends those stores to the table's last run and leaves them empty for reuse. A store starts
 * compact, as values with the end of each run of equal cells, and turns dense, one value per cell,
 * once its runs get too short. The kinds set by `begin` shape the stores, so it must come before
 * the first chunk is made. Readers then copy a column out run by run.
 */
#include "batch/column_store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "batch/rows.h"
#include "batch/run_options.h"
#include "engine/number_text.h"

namespace zelk::analysis {

namespace {

ColumnStore::Kind store_kind(CellKind kind) {
  switch (kind) {
    case CellKind::text:
      return ColumnStore::Kind::text;
    case CellKind::integer:
      return ColumnStore::Kind::integer;
    case CellKind::boolean:
      return ColumnStore::Kind::boolean;
    default:
      return ColumnStore::Kind::number;
  }
}

}  // namespace

ColumnStore::ColumnStore(CellKind declared) : declared_(store_kind(declared)), kind_(declared_) {}

namespace {

// Cells are equal when their bits are: a missing number is one NaN, and -0 is not 0.
bool same(double a, double b) {
  // A plain == would fail here: NaN never equals itself, so each missing number would start a run
  // of its own, and -0 would merge into 0 and lose its sign.
  return bits_of(a) == bits_of(b);
}
bool same(std::int32_t a, std::int32_t b) {
  return a == b;
}

// A compact store's runs are worth their ends while they average at least this many cells.
constexpr std::size_t kRunCells = 4;

// The runs' values in place as every cell, from the last run back (each run's cells start at
// or after its value, so no value is overwritten before it is spread).
template <class T>
void spread(std::vector<T>& values, const std::vector<std::size_t>& ends, std::size_t room) {
  // With values {7, 9} and ends {3, 5} the vector grows to 5 cells, 9 fills cells 3 and 4, then 7
  // fills cells 0 to 2. This needs runs of at least one cell, which `push` ensures.
  const std::size_t runs = values.size();
  values.reserve(room);
  values.resize(runs ? ends.back() : 0);
  for (std::size_t i = runs; i-- > 0;) {
    const T value = values[i];
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(i ? ends[i - 1] : 0),
              values.begin() + static_cast<std::ptrdiff_t>(ends[i]), value);
  }
}

}  // namespace

// The count is only a hint for how much room to reserve; a store may take more cells than this.
void ColumnStore::expect(std::size_t cells) {
  expected_ = cells;
  if (kind_ != Kind::empty && size_ == 0) become(kind_);
}

// Gives a kind to a store that so far has only counted empty cells. The count is set to 0 and the
// same number of missing cells pushed again, now in the new kind's own form. The kind is set first
// because `push_empty` chooses the vector by it.
void ColumnStore::become(Kind kind) {
  const std::size_t n = size_;
  kind_ = kind;  // compact: the room is made once it is dense
  size_ = 0;
  push_empty(n);
}

// Works on a compact store as well: each run's value is converted once and `ends_` stays as it is.
// The missing mark becomes NaN, or it would turn into an ordinary number.
void ColumnStore::promote() {
  numbers_.reserve(std::max(ints_.size(), dense_ ? expected_ : 0));
  for (std::int32_t v : ints_) numbers_.push_back(v == kMissing ? std::nan("") : double(v));
  ints_.clear();
  kind_ = Kind::number;
}

// Spreads the one vector that `kind_` names, so `kind_` must already match the vector being pushed
// to. A store stays dense until `clear`.
void ColumnStore::make_dense() {
  const std::size_t room = std::max(expected_, size_);
  if (kind_ == Kind::number) spread(numbers_, ends_, room);
  if (kind_ == Kind::text) spread(index_, ends_, room);
  if (kind_ == Kind::integer || kind_ == Kind::boolean) spread(ints_, ends_, room);
  ends_.clear();
  dense_ = true;
}

template <class T>
bool ColumnStore::repeats(const std::vector<T>& values, T value) const {
  return !values.empty() && same(values.back(), value);
}

template <class T>
void ColumnStore::push(std::vector<T>& values, T value, std::size_t n) {
  // A run of no cells would break `spread`, which counts on each run having at least one.
  if (n == 0) return;
  if (!dense_) {
    if (repeats(values, value)) {
      ends_.back() += n;
      size_ += n;
      return;
    }
    // A new run is allowed while the average stays at 4 cells or more. After one run of 7 cells,
    // another value makes 2 * 4 <= 8 and starts a run; after 6 cells, 8 <= 7 fails and the store
    // turns dense.
    if (ends_.empty() || (ends_.size() + 1) * kRunCells <= size_ + n) {
      values.push_back(value);
      size_ += n;
      ends_.push_back(size_);
      return;
    }
    make_dense();
  }
  values.insert(values.end(), n, value);
  size_ += n;
}

void ColumnStore::push_empty(std::size_t n) {
  switch (kind_) {
    case Kind::empty:
      // Without a kind there is no vector to fill; the count alone lets `become` add these cells
      // later.
      size_ += n;
      break;
    case Kind::text:
      push(index_, std::int32_t{-1}, n);
      break;
    case Kind::number:
      push(numbers_, std::nan(""), n);
      break;
    default:
      push(ints_, kMissing, n);
  }
}

// Stores an index into `dict_`, looking for the text only among the recent entries. A text that
// has dropped out of `recent_` gets a second entry, so equal texts may have different indexes, and
// readers must compare the texts themselves.
void ColumnStore::other_text(std::string_view value) {
  if (value.empty()) return push_empty(1);  // as the CSV: an empty field
  if (kind_ == Kind::empty) become(Kind::text);
  if (kind_ != Kind::text) throw std::logic_error("a column of two kinds");
  std::int32_t found = -1;
  for (std::size_t k = 0; found < 0 && k < recent_.size(); ++k) {
    // From the latest back: a run of one text costs one comparison.
    const std::int32_t r = recent_[(next_recent_ + recent_.size() - 1 - k) % recent_.size()];
    if (r >= 0 && dict_[static_cast<std::size_t>(r)] == value) found = r;
  }
  if (found < 0) {
    // The new entry takes the place of the oldest one in the ring; a text that is found again does
    // not move.
    found = static_cast<std::int32_t>(dict_.size());
    dict_.emplace_back(value);
    recent_[next_recent_++ % recent_.size()] = found;
  }
  push(index_, found);
  last_ = found;
}

// Goes back to the declared kind, even if the store was promoted since. `expected_` is kept, so a
// reused store reserves the same room.
void ColumnStore::clear() {
  kind_ = declared_;
  size_ = 0;
  dense_ = false;
  ends_.clear();
  numbers_.clear();
  ints_.clear();
  index_.clear();
  dict_.clear();
  recent_.fill(-1);
  next_recent_ = 0;
  last_ = -1;
}

// NaN and infinities are stored as missing. An integer column is promoted by its first finite
// number, a whole one included; text and boolean columns refuse it.
void ColumnStore::other_number(double value) {
  if (!std::isfinite(value)) return push_empty(1);
  if (kind_ == Kind::empty) become(Kind::number);
  if (kind_ == Kind::integer) promote();
  if (kind_ != Kind::number) throw std::logic_error("a column of two kinds");
  push(numbers_, value);
}

void ColumnStore::push_int(Kind kind, long long value) {
  if (kind_ == Kind::number && kind == Kind::integer) return number(double(value));
  // 3000000000 does not fit in 32 bits, so the column changes to doubles rather than cutting the
  // value. INT32_MIN is turned away as well, though it would fit. Beyond 2^53 a double may round.
  if (kind == Kind::integer && (value > INT32_MAX || value <= INT32_MIN)) {
    if (kind_ == Kind::empty || kind_ == Kind::integer) {
      if (kind_ == Kind::empty)
        become(Kind::number);
      else
        promote();
      return number(double(value));
    }
  }
  if (kind_ == Kind::empty) become(kind);
  if (kind_ != kind) throw std::logic_error("a column of two kinds");
  push(ints_, static_cast<std::int32_t>(value));
}

// Writes one converted cell per row and returns the position after the last, which lets callers
// chain stores. In a compact store `cell` runs once per run, not once per row.
template <class T, class Out, class Cell>
Out* ColumnStore::expand(const std::vector<T>& values, Out* out, Cell cell) const {
  if (dense_) return std::transform(values.begin(), values.end(), out, cell);
  std::size_t start = 0;
  for (std::size_t i = 0; i < values.size(); start = ends_[i++])
    out = std::fill_n(out, ends_[i] - start, cell(values[i]));
  return out;
}

double* ColumnStore::numbers(double* out) const {
  if (kind_ == Kind::number) return expand(numbers_, out, [](double v) { return v; });
  if (kind_ == Kind::empty) return std::fill_n(out, size_, std::nan(""));
  return expand(ints_, out,
                [](std::int32_t v) { return v == kMissing ? std::nan("") : double(v); });
}

// For integer, boolean or empty stores: one that holds doubles has nothing in `ints_`, so `out`
// would not move.
std::int32_t* ColumnStore::integers(std::int32_t* out) const {
  if (kind_ == Kind::empty) return std::fill_n(out, size_, kMissing);
  return expand(ints_, out, [](std::int32_t v) { return v; });
}

// The offset is where this store's texts begin in a joined dictionary; -1 stays -1, so a missing
// text never points at an entry.
std::int32_t* ColumnStore::text_index(std::int32_t* out, std::int32_t offset) const {
  if (kind_ == Kind::empty) return std::fill_n(out, size_, -1);
  return expand(index_, out, [offset](std::int32_t i) { return i < 0 ? -1 : i + offset; });
}

// A text's index moves by `offset`, the texts of the dictionary before those of `later`.
template <class T>
void ColumnStore::append_cells(std::vector<T>& values, const std::vector<T>& later_values,
                               const ColumnStore& later, T offset) {
  // Offset 0 returns the value untouched, which numbers and integers rely on; for texts, a
  // negative index is the missing mark and must not move.
  auto cell = [offset](T v) { return offset == T{} || v < 0 ? v : v + offset; };
  // Two compact stores are joined run by run, so equal neighbours merge across the seam. `push`
  // may turn this store dense midway, and the remaining runs then go in as plain cells.
  if (!dense_ && !later.dense_) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < later_values.size(); start = later.ends_[i++])
      push(values, cell(later_values[i]), later.ends_[i] - start);
    return;
  }
  if (!dense_) make_dense();
  const std::size_t at = values.size();
  values.resize(at + later.size_);
  later.expand(later_values, values.data() + at, cell);
  // `push` was bypassed, so the size has to be raised here.
  size_ += later.size_;
}

// Moves the cells of `later` to the end and leaves it cleared, ready for new rows. An empty store
// first takes on the other's kind and calls itself once more. When integers meet numbers,
// whichever side holds integers is promoted; other mixtures throw.
void ColumnStore::append(ColumnStore& later) {
  if (later.kind_ == Kind::empty) {
    push_empty(later.size_);
  } else if (kind_ == Kind::empty) {
    become(later.kind_);
    return append(later);
  } else {
    if (kind_ == Kind::integer && later.kind_ == Kind::number) promote();
    if (kind_ == Kind::number && later.kind_ == Kind::integer) later.promote();
    if (kind_ != later.kind_) throw std::logic_error("a column of two kinds");
    if (kind_ == Kind::text) {
      // The offset is the dictionary's size before the other texts are moved in: with 5 texts
      // here, index 0 of `later` becomes 5.
      append_cells(index_, later.index_, later, static_cast<std::int32_t>(dict_.size()));
      for (std::string& s : later.dict_) dict_.push_back(std::move(s));
    } else if (kind_ == Kind::number) {
      append_cells(numbers_, later.numbers_, later, 0.0);
    } else {
      append_cells(ints_, later.ints_, later, std::int32_t{0});
    }
  }
  later.clear();
}

// Takes the run over whole, without copying cells. The first column's size stands for the row
// count, so all columns must be equally long.
void ColumnTable::add(std::vector<ColumnStore>&& run) {
  if (run.empty() || run[0].size() == 0) return;
  rows_ += run[0].size();
  runs_.push_back(std::move(run));
}

void ColumnTable::append(std::vector<ColumnStore>& run) {
  // Runs of up to this many rows: a few large blocks, each touched once, rather than a
  // block per batch (fresh pages that every worker faults in, contending for the lock).
  constexpr std::size_t kRunRows = std::size_t{1} << 16;
  const std::size_t n = run.empty() ? 0 : run[0].size();
  if (n == 0) return;
  if (runs_.empty() || room_ < n) {
    // Room grows with the table. With batches of 1000 rows the runs get room for 1000, 1000, 2000
    // and 4000 rows, and so on up to 65536; a larger batch gets a run of its own size.
    room_ = std::max(n, std::min(kRunRows, rows_));
    std::vector<ColumnStore>& fresh = runs_.emplace_back();
    fresh.reserve(run.size());
    for (std::size_t c = 0; c < run.size(); ++c) {
      fresh.push_back(c < kinds.size() ? ColumnStore(kinds[c]) : ColumnStore());
      fresh.back().expect(room_);
    }
  }
  std::vector<ColumnStore>& last = runs_.back();
  for (std::size_t c = 0; c < run.size(); ++c) last[c].append(run[c]);
  rows_ += n;
  room_ -= n;
}

// Runs can differ in kind, as one batch may have met a large integer and another not. Any numbers
// among integers make the whole column number, and empty runs have no say. Ask this before
// choosing a reader.
ColumnStore::Kind ColumnTable::kind(std::size_t column) const {
  using Kind = ColumnStore::Kind;
  Kind kind = column < kinds.size() ? ColumnStore(kinds[column]).kind() : Kind::empty;
  for (const auto& run : runs_) {
    const Kind k = run[column].kind();
    if (k == Kind::empty || k == kind) continue;
    if (kind == Kind::empty)
      kind = k;
    else if ((kind == Kind::integer && k == Kind::number) ||
             (kind == Kind::number && k == Kind::integer))
      kind = Kind::number;
    else
      throw std::logic_error("a column of two kinds");
  }
  return kind;
}

// Each run continues where the one before stopped, so `out` needs room for the rows of all runs.
void ColumnTable::numbers(std::size_t column, double* out) const {
  for (const auto& run : runs_) out = run[column].numbers(out);
}

void ColumnTable::integers(std::size_t column, std::int32_t* out) const {
  for (const auto& run : runs_) out = run[column].integers(out);
}

// The dictionary gets pointers into the stores, not copies, so they hold only while the table is
// unchanged. Runs are not compared, so the same text can appear more than once.
void ColumnTable::texts(std::size_t column, std::vector<const std::string*>& dictionary,
                        std::int32_t* index) const {
  for (const auto& run : runs_) {
    const ColumnStore& store = run[column];
    const auto offset = static_cast<std::int32_t>(dictionary.size());
    for (const std::string& text : store.dictionary()) dictionary.push_back(&text);
    index = store.text_index(index, offset);
  }
}

namespace {

struct Rows final : Destination::Chunk {
  std::vector<ColumnStore> columns;
  long populations = 0;
  std::vector<std::string> failures;
};

// Each population's rows into the chunk's stores, a cell at a time, as the one row driver
// gives them to every writer.
class RowsFormatter final : public Destination::Formatter, RowSink {
 public:
  // Keeps references to the destination's families and summary, so the destination must outlive
  // its formatters.
  RowsFormatter(const std::vector<int>& families, const std::optional<GroupRange>& summary)
      : families_(families), summary_(summary) {}

  void population(Destination::Chunk& into, const Population& p, const PopulationResult& r,
                  bool) override {
    Rows& rows = static_cast<Rows&>(into);
    ++rows.populations;
    if (r.failed) rows.failures.push_back(failure_message(p, r));
    // Set anew for each population, since the next one may go into another chunk.
    columns_ = rows.columns.data();
    if (summary_)
      drive_summary_rows(p, r, *summary_, families_, *this);
    else
      drive_estimate_rows(p, r, families_, *this);
  }

 private:
  // Nothing marks a row's start or end: rows line up only because each column gets exactly one
  // cell per row, `empty` included.
  void begin_row() override {}
  void empty(std::size_t column) override { columns_[column].empty(); }
  void text(std::size_t column, std::string_view value) override { columns_[column].text(value); }
  void number(std::size_t column, double value) override { columns_[column].number(value); }
  void integer(std::size_t column, long long value) override { columns_[column].integer(value); }
  void boolean(std::size_t column, bool value) override { columns_[column].boolean(value); }
  void end_row() override {}

  const std::vector<int>& families_;
  const std::optional<GroupRange>& summary_;
  ColumnStore* columns_ = nullptr;
};

}  // namespace

ColumnDestination::ColumnDestination(ColumnTable& table, std::vector<int> families,
                                     std::optional<GroupRange> summary)
    : table_(table), families_(std::move(families)), summary_(summary) {
  // No families given means all of them; the order is then the report's, whatever order the caller
  // used.
  if (families_.empty()) families_.assign(kFamilyOrder.begin(), kFamilyOrder.end());
  families_ = in_report_order(families_);
}

std::unique_ptr<Destination::Chunk> ColumnDestination::make_chunk() {
  auto rows = std::make_unique<Rows>();
  new_run(rows->columns);
  return rows;
}

void ColumnDestination::new_run(std::vector<ColumnStore>& columns) const {
  columns.clear();
  // A summary has one row per family, the estimates one per family and age group: 2 families give
  // 2 or 14 rows per population.
  const std::size_t per_population = summary_ ? families_.size() : families_.size() * kAgeGroups;
  for (CellKind kind : table_.kinds) {
    columns.emplace_back(kind);
    columns.back().expect(kBatchPopulations * per_population);
  }
}

std::unique_ptr<Destination::Formatter> ColumnDestination::make_formatter() {
  return std::make_unique<RowsFormatter>(families_, summary_);
}

// Sets the kinds that `new_run` builds its stores from; a chunk made earlier would have no columns
// to write to.
void ColumnDestination::begin(const std::vector<std::string>& identifier_names) {
  const Stream stream = summary_ ? Stream::summary : Stream::estimates;
  table_.names = output_column_names(stream, identifier_names);
  table_.kinds = output_column_kinds(stream, identifier_names.size());
}

// Rows and failures enter the table in the order of these calls. Appending clears the stores, and
// the count and failures are reset here, so the chunk can be filled again without counting
// anything twice.
void ColumnDestination::write(Chunk& chunk) {
  Rows& rows = static_cast<Rows&>(chunk);
  table_.append(rows.columns);
  table_.populations += rows.populations;
  for (std::string& f : rows.failures) table_.failures.push_back(std::move(f));
  rows.populations = 0;
  rows.failures.clear();
}

}  // namespace zelk::analysis
