#include "batch/csv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "batch/age_group_text.h"
#include "batch/columns.h"
#include "batch/spelling.h"
#include "batch/text.h"
#include "engine/number_text.h"
#include "engine/records.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

// ---- Records ----

namespace {

// The fields of a line split at `delimiter` outside quotes, blanks trimmed.
std::vector<std::string_view> split_line(std::string_view line, char delimiter) {
  std::vector<std::string_view> fields;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '"') quoted = !quoted;
    if (i == line.size() || (line[i] == delimiter && !quoted)) {
      std::string_view field = trim_blanks(line.substr(start, i - start));
      if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
      fields.push_back(field);
      start = i + 1;
    }
  }
  return fields;
}

std::string_view without_bom(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

constexpr char kDelimiters[] = {',', ';', '\t'};

}  // namespace

char header_delimiter(std::string_view first_line) {
  first_line = without_bom(first_line);
  char most = ',';
  std::size_t most_fields = 1;
  for (const char d : kDelimiters) {
    const std::vector<std::string_view> fields = split_line(first_line, d);
    for (std::string_view f : fields)
      if (equal_ignoring_case(f, "age_group")) return d;
    if (fields.size() > most_fields) {
      most = d;
      most_fields = fields.size();
    }
  }
  return most;
}

bool names_age_group(std::string_view first_line) {
  first_line = without_bom(first_line);
  for (const char d : kDelimiters)
    for (std::string_view f : split_line(first_line, d))
      if (equal_ignoring_case(f, "age_group")) return true;
  return false;
}

CsvRecords::CsvRecords(int fd, std::string name, std::string prefix, char delimiter,
                       Encoding encoding)
    : places_{name}, text_(fd, name, std::move(prefix), encoding), delimiter_(delimiter) {}

void CsvRecords::fail(const std::string& what) const {
  throw FileError(places_.at(line_) + ": " + what);
}

bool CsvRecords::fill() {
  if (at_end_) return false;
  if (!buffer_) buffer_.reset(new char[kChunk]);
  const std::size_t n = text_.read(buffer_.get(), kChunk);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  data_ = buffer_.get();
  position_ = 0;
  filled_ = n;
  return true;
}

int CsvRecords::peek() {
  if (position_ == filled_ && !fill()) return -1;
  return static_cast<unsigned char>(data_[position_]);
}

void CsvRecords::start() {
  // A byte order mark is no part of the first field. (The first read of a file holds its
  // first three bytes.)
  started_ = true;
  if (peek() >= 0 && filled_ - position_ >= 3 &&
      std::string_view(data_ + position_, 3) == "\xEF\xBB\xBF")
    position_ += 3;
  if (delimiter_ == 0) {
    // The header line tells, as far as the first read holds it.
    const std::string_view rest(data_ + position_, filled_ - position_);
    delimiter_ = header_delimiter(rest.substr(0, rest.find('\n')));
  }
}

// From its opening quote to the byte after the closing one; returns that byte (-1 at the end).
int CsvRecords::quoted_field(std::string& field) {
  ++position_;
  for (;;) {
    const int c = peek();
    if (c < 0) {
      line_ = record_line_;
      fail("a quoted field is not closed");
    }
    ++position_;
    if (c == '"') {
      if (peek() != '"') break;
      ++position_;
      field += '"';
      continue;
    }
    if (c == '\n') ++line_;
    field += static_cast<char>(c);
  }
  int c = peek();
  if (c == '\r') {
    ++position_;
    c = peek();
    if (c != '\n') fail("text after the closing quote of a field");
  }
  if (c >= 0 && c != delimiter_ && c != '\n') fail("text after the closing quote of a field");
  return c;
}

// Up to the delimiter or line end, taken a run at a time; returns the byte after it.
int CsvRecords::plain_field(std::string& field) {
  for (;;) {
    if (position_ == filled_ && !fill()) break;
    const char* begin = data_ + position_;
    const std::size_t available = filled_ - position_;
    std::size_t n = 0;
    while (n < available && begin[n] != delimiter_ && begin[n] != '\n') ++n;
    field.append(begin, n);
    position_ += n;
    if (n < available) break;
  }
  const int c = peek();
  if (!field.empty() && field.back() == '\r' && (c == '\n' || c < 0)) field.pop_back();
  return c;
}

bool CsvRecords::next(std::vector<std::string>& fields) {
  if (!started_) start();
  for (;;) {
    std::size_t count = 0;  // the fields' strings are used again, with their room
    if (peek() < 0) return false;
    record_line_ = line_;
    bool blank = true;
    for (;;) {  // one field
      std::string& field = count < fields.size() ? fields[count] : fields.emplace_back();
      field.clear();
      ++count;
      const bool quoted = peek() == '"';
      const int c = quoted ? quoted_field(field) : plain_field(field);
      if (quoted || !field.empty()) blank = false;
      if (!valid_utf8(field)) fail("field " + std::to_string(count) + " is not UTF-8 text");
      if (c == delimiter_) {
        ++position_;
        blank = false;
        continue;
      }
      if (c == '\n') {
        ++position_;
        ++line_;
      }
      break;
    }
    fields.resize(count);
    if (!blank) return true;
  }
}

// ---- Populations ----

namespace {

using vocabulary::Quantity;

// ---- Header roles ----

// What a column gives: an identifier of the population, one of its values, or (from
// first_data on, in the order of the quantities) one of its data columns.
enum class Role {
  identifier,
  age_group,
  month,
  year,
  sex,
  mean_age,
  title,
  deft,
  date,
  cmc,
  cluster,
  stratum,
  first_data
};
constexpr int kQuantities = static_cast<int>(vocabulary::kQuantities.size());
constexpr int kRoles = static_cast<int>(Role::first_data) + kQuantities;

constexpr int slot(Role role) {
  return static_cast<int>(role);
}
constexpr int slot(Quantity quantity) {
  return slot(Role::first_data) + static_cast<int>(quantity);
}

struct KnownColumn {
  std::string_view name;
  Role role;
};
constexpr KnownColumn kKnownColumns[] = {
    {"age_group", Role::age_group},
    {"month", Role::month},
    {"year", Role::year},
    {"sex", Role::sex},
    {"mean_age", Role::mean_age},
    {"title", Role::title},
    {"deft", Role::deft},
    {"date", Role::date},
    {"cmc", Role::cmc},
    {"cluster", Role::cluster},
    {"stratum", Role::stratum},
};

std::string_view column_name(Role role) {
  return kKnownColumns[slot(role) - 1].name;
}
std::string_view column_name(Quantity quantity) {
  return vocabulary::names(quantity).column;
}

// The slot of the column a header names, or -1 for an identifier column.
int known_slot(std::string_view header) {
  for (const KnownColumn& known : kKnownColumns)
    if (equal_ignoring_case(header, known.name)) return slot(known.role);
  for (const vocabulary::QuantityNames& q : vocabulary::kQuantities)
    if (equal_ignoring_case(header, q.column)) return slot(q.quantity);
  return -1;
}

// The known column an unknown name looks like a misspelling of, if any.
std::string_view resembled_column(std::string_view header) {
  for (const KnownColumn& known : kKnownColumns)
    if (misspelt_column(header, known.name)) return known.name;
  for (const vocabulary::QuantityNames& q : vocabulary::kQuantities)
    if (misspelt_column(header, q.column)) return q.column;
  return {};
}

// ---- Data types ----

// The data columns, as bits of a mask.
constexpr int bit(Quantity quantity) {
  return 1 << static_cast<int>(quantity);
}
constexpr int mask_of(const vocabulary::DataType& type) {
  return bit(type.first) | bit(type.second) | (type.counts ? bit(Quantity::women) : 0);
}
// The columns a row of the type may fill: with averages, the women too.
constexpr int optional_mask(const vocabulary::DataType& type) {
  return type.counts ? 0 : bit(Quantity::women);
}

std::string mask_names(int mask) {
  std::string names;
  for (int i = 0; i < kQuantities; ++i) {
    if (!(mask & (1 << i))) continue;
    if (!names.empty()) names += ", ";
    names += column_name(static_cast<Quantity>(i));
  }
  return names;
}

std::string data_type_list() {
  std::string list;
  for (const vocabulary::DataType& type : vocabulary::kDataTypes) {
    const int t = type.number;
    list += t == 5 ? " or " : t > 1 ? ", " : "";
    list += mask_names(mask_of(type)) + " (" + std::to_string(t) + ")";
  }
  return list;
}

// ---- Numbers ----

bool parse_integer_text(std::string_view text, std::int32_t& value) {
  text = trim_blanks(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The sex's word, its first letter, or the totals' words, as tables and surveys write them.
bool parse_sex(std::string_view text, std::int32_t& value) {
  text = trim_blanks(text);
  for (const vocabulary::Sex& sex : vocabulary::kSexes) {
    if (equal_ignoring_case(text, sex.word) || equal_ignoring_case(text, sex.word.substr(0, 1))) {
      value = sex.code;
      return true;
    }
  }
  if (equal_ignoring_case(text, "t") || equal_ignoring_case(text, "total")) {
    value = vocabulary::kSexes.back().code;
    return true;
  }
  return parse_integer_text(text, value);
}

// "15-19, 20-24, ..., 45-49"
std::string age_groups() {
  return std::string(vocabulary::age_group(1).label) + ", " +
         std::string(vocabulary::age_group(2).label) + ", ..., " +
         std::string(vocabulary::age_group(kAgeGroups).label);
}

// "1, 2, 3, male, female or both"
std::string sex_choices() {
  std::string codes, words;
  for (const vocabulary::Sex& sex : vocabulary::kSexes) {
    codes += std::to_string(sex.code) + ", ";
    if (!words.empty()) words += sex.code == vocabulary::kSexes.back().code ? " or " : ", ";
    words += sex.word;
  }
  return codes + words;
}

}  // namespace

bool is_missing_value(std::string_view text) {
  text = trim_blanks(text);
  return text.empty() || text == "." || equal_ignoring_case(text, "NA") ||
         equal_ignoring_case(text, "NaN");
}

bool parse_number_text(std::string_view text, double& value, bool decimal_comma) {
  text = trim_blanks(text);
  char copy[64];
  if (decimal_comma) {
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
      if (text.size() >= sizeof copy || text.find(',', comma + 1) != std::string_view::npos ||
          text.find('.') != std::string_view::npos)
        return false;
      std::memcpy(copy, text.data(), text.size());
      copy[comma] = '.';
      text = std::string_view(copy, text.size());
    }
  }
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto [end, error] = read_double(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

struct CsvPopulations::State {
  std::unique_ptr<FieldSource> records;
  std::optional<std::vector<std::string>> ids;
  std::string ids_argument;
  // The header: what each field of a row gives.
  std::size_t header_fields = 0;
  std::vector<int> identifier_fields;
  std::vector<std::string> identifier_names;
  int column_of[kRoles];  // by slot: the field, -1 when absent
  int header_mask = 0;
  int header_type = 0;  // the one data type whose columns the header holds, else 0
  bool decimal_comma = false;

  struct Open {
    std::string key;
    Population population;
    SourceLines lines;
    int groups = 0;
    long first_line = 0;
    long last_line = 0;
    long year_line = 0, sex_line = 0, title_line = 0, deft_line = 0;
    // The text each was first given as: the same text again needs no reading.
    std::string mean_age_text, deft_text;
    int data_type = 0;
    long data_type_line = 0;
    double deft = 0;
    std::array<bool, kAgeGroups> women{};  // given, with averages
    long women_line = 0;
    // With a cluster column: each cluster's totals by age group, by stratum and cluster, and
    // the age groups each has given (as bits); the cluster of the row being taken.
    struct ClusterRows {
      Cluster totals;
      unsigned groups = 0;
      long first_line = 0;
    };
    std::map<std::pair<std::string, std::string>, ClusterRows> clusters;
    ClusterRows* cluster = nullptr;
  };
  std::deque<std::unique_ptr<Open>> open;  // in the order first seen
  std::unordered_map<std::string, Open*> by_key;
  std::vector<std::string> fields;
  std::string key;
  long line = 0;  // of the row being taken
  bool ended = false;
  long populations = 0;
  // Whether the age_group column gives codes 1-7 (decided by its first value), and where.
  bool age_codes = false;
  long age_form_line = 0;
  std::set<std::string> outside_noted;  // the labels of rows left out, each noted once
  // The notes of rows left out before their population's first row, by its key.
  std::unordered_map<std::string, std::vector<std::string>> notes_before;
  std::vector<std::string> notices;  // for the next population given

  bool stratified = false;

  State(std::unique_ptr<FieldSource> source, const CsvOptions& options)
      : records(std::move(source)),
        ids(options.ids),
        ids_argument(options.ids_argument),
        stratified(options.stratified) {}

  // Rows of clusters: a population is whole only at the end of its file.
  bool clustered() const { return column_of[slot(Role::cluster)] >= 0; }

  const Places& places() const { return records->places(); }

  void read_header();
  void header_column(std::size_t i);

  // A row, in the order of its parts; each part but the last returns whether the row goes on.
  void take_row();
  Open* population_of_row(bool open_new);  // nullptr when none is open and none is to be
  int take_age_group(Open& p);             // 1..7, or 0
  bool agree_on_values(Open& p);
  struct RowDate {
    std::int32_t month = 0, year = 0;
    std::string problem;  // why it does not read: a message naming line and column
  };
  RowDate read_date() const;
  RowDate date_of_year(Role role, const std::string& text, double year) const;
  int group_of_label(Open& p, const std::string& label);  // 1..7, or 0
  void leave_out(Open* p, const std::string& label);
  bool agree_on_numbers(Open& p);
  template <class Value>
  void agree(Open& p, std::string_view column, long& given_line, Value value, Value& into,
             const std::string& text);
  static bool new_text(const std::string& text, long given_line, std::string& first_text);
  int take_data_type(Open& p);  // 1..5, or 0
  int filled_columns() const;
  int type_of_columns(Open& p, int filled);
  void other_type_problem(Open& p, int filled, int type);
  void take_numbers(Open& p, int data_type, int group);
  int take_cluster_group(Open& p, int group);  // 1..7, or 0
  void add_cluster_row(Open& p, int data_type, int group);
  void finish_clusters(Open& p);

  const std::string* field(int at_slot) const {
    const int at = column_of[at_slot];
    return at < 0 ? nullptr : &fields[static_cast<std::size_t>(at)];
  }
  // Made only for a message: most rows have none.
  std::string at_line() const { return places().at(line); }
  // The first problem of a population is the one it is refused for.
  static void problem(Open& p, std::string what) {
    if (p.population.problem.empty()) p.population.problem = std::move(what);
  }
  void column_problem(Open& p, std::string_view column, std::string_view what) const {
    problem(p, at_line() + ", column " + std::string(column) + ": " + std::string(what));
  }
  void field_problem(Open& p, std::string_view column, const std::string& value,
                     std::string_view what) const {
    column_problem(p, column, "\"" + std::string(trim_blanks(value)) + "\" " + std::string(what));
  }
  void no_value(Open& p, std::string_view column) const { column_problem(p, column, "no value"); }

  void finish(Open& p);
};

void CsvPopulations::State::header_column(std::size_t i) {
  const std::string_view header = trim_blanks(fields[i]);
  const std::string column = "column " + std::to_string(i + 1);
  // R's write.csv heads its row names with an empty name: they number rows, not populations.
  if (header.empty() && i == 0) return;
  if (header.empty()) throw FileError(places().header() + ": " + column + " has no name");
  const int known = known_slot(header);
  if (known >= 0) {
    int& at = column_of[known];
    if (at >= 0)
      throw FileError(places().header() + ": the column \"" + std::string(header) +
                      "\" is named twice");
    at = static_cast<int>(i);
    if (known >= slot(Role::first_data)) header_mask |= 1 << (known - slot(Role::first_data));
    return;
  }
  if (ids) {
    const bool named = std::any_of(ids->begin(), ids->end(), [&](const std::string& id) {
      return equal_ignoring_case(id, header);
    });
    if (!named)
      throw ColumnNameError(places().header() + ": the column \"" + std::string(header) +
                            "\" is neither a column zelk knows nor one " + ids_argument + " names");
  } else if (const std::string_view like = resembled_column(header); !like.empty()) {
    throw ColumnNameError(places().header() + ": the column \"" + std::string(header) +
                          "\" is not known; it looks like " + std::string(like) +
                          " misspelt (name the identifier columns with " + ids_argument +
                          " to keep it)");
  }
  if (is_reserved_name(header))
    throw FileError(places().header() + ": the identifier column \"" + std::string(header) +
                    "\" has the name of an output column; rename it");
  for (const std::string& other : identifier_names)
    if (equal_ignoring_case(other, header))
      throw FileError(places().header() + ": the column \"" + std::string(header) +
                      "\" is named twice");
  identifier_fields.push_back(static_cast<int>(i));
  identifier_names.emplace_back(header);
}

void CsvPopulations::State::read_header() {
  if (!records->next(fields)) throw FileError(places().whole() + "no header line");
  if (std::string notice = records->take_notice(); !notice.empty()) notices.push_back(notice);
  decimal_comma = records->delimiter() == ';';
  std::fill(std::begin(column_of), std::end(column_of), -1);
  header_fields = fields.size();
  for (std::size_t i = 0; i < fields.size(); ++i) header_column(i);
  const bool dated = column_of[slot(Role::date)] >= 0 || column_of[slot(Role::cmc)] >= 0;
  for (Role required : {Role::age_group, Role::month, Role::year, Role::sex}) {
    if (dated && (required == Role::month || required == Role::year)) continue;
    if (column_of[slot(required)] < 0) {
      std::string hint;
      if (records->delimiter() == ',' && fields.size() == 1 &&
          (fields[0].find(';') != std::string::npos || fields[0].find('\t') != std::string::npos))
        hint = " (is it separated by semicolons or tabs? --delimiter tells)";
      throw FileError(places().whole() + "the header has no column " +
                      std::string(column_name(required)) + hint);
    }
  }
  int types = 0;
  for (const vocabulary::DataType& type : vocabulary::kDataTypes) {
    if ((header_mask & mask_of(type)) != mask_of(type)) continue;
    ++types;
    header_type = type.number;
  }
  if (types == 0)
    throw FileError(places().whole() +
                    "the data columns fit no data type; a CSV needs the columns " +
                    data_type_list());
  if (types > 1) header_type = 0;
}

void CsvPopulations::State::take_row() {
  if (std::string notice = records->take_notice(); !notice.empty()) notices.push_back(notice);
  line = records->place();
  if (fields.size() != header_fields)
    throw FileError(at_line() + ": " + std::to_string(fields.size()) +
                    " fields where the header has " + std::to_string(header_fields));
  // A row of ages outside 15-49 opens no population of its own.
  if (read_age_group_text(*field(slot(Role::age_group))).kind == AgeGroupText::Kind::outside)
    return leave_out(population_of_row(false),
                     read_age_group_text(*field(slot(Role::age_group))).label);
  Open& p = *population_of_row(true);
  p.last_line = line;
  const int group = take_age_group(p);
  if (group == 0 || !p.population.problem.empty()) return;
  if (!agree_on_values(p)) return;
  const int data_type = take_data_type(p);
  if (data_type == 0) return;
  if (clustered()) return add_cluster_row(p, data_type, group);
  take_numbers(p, data_type, group);
}

CsvPopulations::State::RowDate CsvPopulations::State::date_of_year(Role role,
                                                                   const std::string& text,
                                                                   double year) const {
  RowDate date;
  static const int last = next_year();
  if (year < 1900 || year >= last + 1)
    date.problem = at_line() + ", column " + std::string(column_name(role)) + ": \"" +
                   std::string(trim_blanks(text)) + "\" is not a year from 1900 to " +
                   std::to_string(last);
  return date;
}

// The enumeration date of the row being taken, as the engine dates it, at the middle of a
// month: from a decimal date, a century-month code, or the month and the year.
CsvPopulations::State::RowDate CsvPopulations::State::read_date() const {
  const Role given =
      field(slot(Role::date)) && !is_missing_value(*field(slot(Role::date))) ? Role::date
      : field(slot(Role::cmc)) && !is_missing_value(*field(slot(Role::cmc))) ? Role::cmc
      : field(slot(Role::month))                                             ? Role::month
                                 : (column_of[slot(Role::date)] >= 0 ? Role::date : Role::cmc);
  auto failed = [&](Role role, std::string_view what) {
    RowDate date;
    const std::string& text = *field(slot(role));
    date.problem = at_line() + ", column " + std::string(column_name(role)) + ": " +
                   (is_missing_value(text)
                        ? std::string("no value")
                        : "\"" + std::string(trim_blanks(text)) + "\" " + std::string(what));
    return date;
  };
  if (given == Role::date) {
    const std::string& text = *field(slot(Role::date));
    double value = 0;
    if (is_missing_value(text) || !parse_number_text(text, value, decimal_comma))
      return failed(Role::date, "is not a date (a decimal year)");
    RowDate date = date_of_year(Role::date, text, std::floor(value));
    RunRecord dated;
    set_decimal_date(value, dated);
    date.year = dated.year;
    date.month = dated.month;
    return date;
  }
  if (given == Role::cmc) {
    const std::string& text = *field(slot(Role::cmc));
    std::int32_t c = 0;
    if (is_missing_value(text) || !parse_integer_text(text, c) || c < 1)
      return failed(Role::cmc, "is not a century-month code (1 for January 1900)");
    RowDate date = date_of_year(Role::cmc, text, 1900 + (c - 1) / 12);
    date.year = 1900 + (c - 1) / 12;
    date.month = (c - 1) % 12 + 1;
    return date;
  }
  RowDate date;
  for (Role role : {Role::month, Role::year}) {
    const std::string& text = *field(slot(role));
    std::int32_t value = 0;
    if (is_missing_value(text) || !parse_integer_text(text, value))
      return failed(role, "is not a whole number");
    if (role == Role::year) {
      const std::string problem = date_of_year(role, text, value).problem;
      date.year = value;
      date.problem = problem;
    } else {
      date.month = value;
    }
  }
  return date;
}

// The rows with the same identifiers, sex and enumeration date are one population, wherever
// they stand; a new one opens at its first row.
CsvPopulations::State::Open* CsvPopulations::State::population_of_row(bool open_new) {
  key.clear();
  auto add = [&](std::string_view value) {
    const auto size = static_cast<std::uint32_t>(value.size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key += value;
  };
  for (int f : identifier_fields) add(fields[static_cast<std::size_t>(f)]);
  // The sex by its code, so that "2" and "female" are one population; the date as a month,
  // so that "7" and "07", or a date and its century-month code, are one.
  const std::string& sex_text = *field(slot(Role::sex));
  std::int32_t sex = 0;
  if (!is_missing_value(sex_text) && parse_sex(sex_text, sex))
    add(std::to_string(sex));
  else
    add("?" + std::string(trim_blanks(sex_text)));
  RowDate date = read_date();
  if (date.problem.empty())
    add(std::to_string(date.year) + "/" + std::to_string(date.month));
  else
    add("?" + date.problem.substr(date.problem.find(", column")));
  if (const auto found = by_key.find(key); found != by_key.end()) return found->second;
  if (!open_new) return nullptr;
  auto fresh = std::make_unique<Open>();
  Open& p = *fresh;
  p.key = key;
  p.first_line = line;
  p.sex_line = line;
  p.lines.month = p.year_line = line;
  for (int f : identifier_fields)
    p.population.identifiers.push_back(std::move(fields[static_cast<std::size_t>(f)]));
  p.population.data.title.clear();
  if (is_missing_value(sex_text))
    no_value(p, column_name(Role::sex));
  else if (!parse_sex(sex_text, sex))
    field_problem(p, column_name(Role::sex), sex_text, "is not a sex: " + sex_choices());
  else
    p.population.data.sex = sex;
  problem(p, std::move(date.problem));
  p.population.data.month = date.month;
  p.population.data.year = date.year;
  if (const auto left_out = notes_before.find(key); left_out != notes_before.end()) {
    p.population.notes = std::move(left_out->second);
    notes_before.erase(left_out);
  }
  by_key.emplace(key, &p);
  open.push_back(std::move(fresh));
  return &p;
}

// The row's age group: a label, or a code when the column's first value is one. A row of
// ages outside 15-49 is left out and noted.
int CsvPopulations::State::group_of_label(Open& p, const std::string& label) {
  const AgeGroupText read = read_age_group_text(label);
  using Kind = AgeGroupText::Kind;
  if (read.kind != Kind::unknown && age_form_line == 0) {
    age_codes = read.kind == Kind::code;
    age_form_line = line;
  }
  if (read.kind == Kind::group && !age_codes) return read.group;
  if (read.kind == Kind::code && age_codes) return read.group;
  if (read.kind == Kind::unknown)
    field_problem(p, column_name(Role::age_group), label,
                  "is not an age group of " + age_groups() + " (or codes 1-7 on every row)");
  else
    field_problem(p, column_name(Role::age_group), label,
                  std::string("is ") + (age_codes ? "a label" : "a code") + " where " +
                      places().bare(age_form_line) + " gives " +
                      (age_codes ? "a code 1-7" : "a label") +
                      "; give the age groups one way on every row");
  return 0;
}

// Noted in the message of the row's population, which may open only after it.
void CsvPopulations::State::leave_out(Open* p, const std::string& label) {
  std::string note = "age group " + label + " left out (outside 15-49)";
  (p ? p->population.notes : notes_before[key]).push_back(at_line() + ": " + note);
  if (outside_noted.insert(label).second)
    notices.push_back(places().whole() + "rows of " + note + ", first on " + places().bare(line));
}

// Each age group once in a population.
int CsvPopulations::State::take_age_group(Open& p) {
  const std::string& label = *field(slot(Role::age_group));
  if (is_missing_value(label)) {
    no_value(p, column_name(Role::age_group));
    return 0;
  }
  const int group = group_of_label(p, label);
  if (group == 0) return 0;
  if (clustered()) return take_cluster_group(p, group);
  long& seen = p.lines.group[static_cast<std::size_t>(group - 1)];
  if (seen != 0) {
    problem(p, at_line() + ": age group " + std::string(vocabulary::age_group(group).label) +
                   " is given again (first on " + places().bare(seen) + ")");
    return 0;
  }
  seen = line;
  ++p.groups;
  return group;
}

// A value of the population given on this row: kept when it is the first, else it must
// agree with the first.
template <class Value>
void CsvPopulations::State::agree(Open& p, std::string_view column, long& given_line, Value value,
                                  Value& into, const std::string& text) {
  if (given_line == 0) {
    given_line = line;
    into = value;
  } else if (value != into) {
    field_problem(
        p, column, text,
        "differs from the value on " + places().bare(given_line) + " of the same population");
  }
}

// Whether `text` is to be read: not the text first given.
bool CsvPopulations::State::new_text(const std::string& text, long given_line,
                                     std::string& first_text) {
  if (given_line != 0 && text == first_text) return false;
  if (given_line == 0) first_text = text;
  return true;
}

// The mean age and the design factor, on any row that gives them.
bool CsvPopulations::State::agree_on_numbers(Open& p) {
  struct OptionalNumber {
    Role role;
    long* line;
    std::string* text;
    double* value;
  };
  for (const OptionalNumber& o :
       {OptionalNumber{Role::mean_age, &p.lines.mean_age, &p.mean_age_text,
                       &p.population.data.mean_age},
        OptionalNumber{Role::deft, &p.deft_line, &p.deft_text, &p.deft}}) {
    const std::string* text = field(slot(o.role));
    if (!text || is_missing_value(*text) || !new_text(*text, *o.line, *o.text)) continue;
    double value = 0;
    if (!parse_number_text(*text, value, decimal_comma)) {
      field_problem(p, column_name(o.role), *text, "is not a number");
      return false;
    }
    if (o.role == Role::deft && !(value > 0)) {
      field_problem(p, column_name(o.role), *text, "is not a design factor (more than 0)");
      return false;
    }
    agree(p, column_name(o.role), *o.line, value, *o.value, *text);
  }
  return true;
}

// The mean age, title and design factor may stand on any row of the population. Where a value
// stands on several rows they must agree. The row goes no further when a value cannot be read.
bool CsvPopulations::State::agree_on_values(Open& p) {
  if (!agree_on_numbers(p)) return false;
  if (const std::string* text = field(slot(Role::title)); text && !is_missing_value(*text))
    agree(p, column_name(Role::title), p.title_line, *text, p.population.data.title, *text);
  return p.population.problem.empty();
}

// Whether the data columns filled are those of the type (with the women it may add).
static bool fits(int filled, const vocabulary::DataType& t) {
  return (filled & ~optional_mask(t)) == mask_of(t);
}

// The data columns a row fills, as a mask.
int CsvPopulations::State::filled_columns() const {
  int filled = 0;
  for (const vocabulary::QuantityNames& q : vocabulary::kQuantities)
    if (const std::string* text = field(slot(q.quantity)); text && !is_missing_value(*text))
      filled |= bit(q.quantity);
  return filled;
}

// The type of a row of a population that has none yet, from the columns it fills; 0, with
// the population's problem, when they tell none.
int CsvPopulations::State::type_of_columns(Open& p, int filled) {
  int type = 0;
  int within = 0;                       // data types all of whose columns are filled
  int covering = 0, covering_type = 0;  // data types that hold every column filled
  for (const vocabulary::DataType& t : vocabulary::kDataTypes) {
    if (fits(filled, t) && type == 0) type = t.number;
    if ((mask_of(t) & filled) == mask_of(t)) ++within;
    if (filled != 0 && (filled & ~(mask_of(t) | optional_mask(t))) == 0) {
      ++covering;
      covering_type = t.number;
    }
  }
  if (type == 0 && within == 0 && covering == 1) type = covering_type;
  if (type != 0) return type;
  if (filled == 0)
    problem(p, at_line() + ": no data column is filled; a row needs " + data_type_list());
  else if (within > 0)
    problem(p, at_line() + ": the data columns filled (" + mask_names(filled) +
                   ") are those of more than one data type; fill the columns of one");
  else
    problem(p, at_line() + ": the data columns filled (" + mask_names(filled) +
                   ") are not those of a data type; a row needs " + data_type_list());
  return 0;
}

// Why a row's columns are not those of the population's (or the header's) data type.
void CsvPopulations::State::other_type_problem(Open& p, int filled, int type) {
  const vocabulary::DataType& t = vocabulary::data_type(type);
  const int missing = mask_of(t) & ~filled;
  const int extra = filled & ~(mask_of(t) | optional_mask(t));
  if (extra == 0 || (missing != 0 && p.data_type == 0)) {
    for (int i = 0; i < kQuantities; ++i)
      if (missing & (1 << i)) return no_value(p, column_name(static_cast<Quantity>(i)));
  }
  if (p.data_type == 0)
    return problem(p, at_line() + ": the data columns filled (" + mask_names(filled) +
                          ") are those of more than one data type; fill the columns of one");
  int other = 0;
  for (const vocabulary::DataType& d : vocabulary::kDataTypes)
    if (fits(filled, d)) other = d.number;
  problem(p, at_line() + ": data columns of data type " +
                 (other ? std::to_string(other) + " (" +
                              mask_names(mask_of(vocabulary::data_type(other))) + ")"
                        : "none (" + mask_names(filled) + ")") +
                 ", where " + places().bare(p.data_type_line) +
                 " of the same population has data type " + std::to_string(p.data_type) + " (" +
                 mask_names(mask_of(t)) + ")");
}

// The data type is the one whose columns a row fills, the same on every row of a population:
// the header's, when it holds the columns of one type only.
int CsvPopulations::State::take_data_type(Open& p) {
  const int filled = filled_columns();
  int type = p.data_type != 0 ? p.data_type : header_type;
  if (type == 0) type = type_of_columns(p, filled);
  if (type == 0) return 0;
  if (!fits(filled, vocabulary::data_type(type))) {
    other_type_problem(p, filled, type);
    return 0;
  }
  if (p.data_type == 0) {
    p.data_type = type;
    p.data_type_line = line;
  }
  return type;
}

// The data type's numbers into its records, at the row's age group.
void CsvPopulations::State::take_numbers(Open& p, int data_type, int group) {
  RunRecord& data = p.population.data;
  auto value_of = [&](Quantity quantity, double& into) {
    const std::string& text = *field(slot(quantity));
    if (parse_number_text(text, into, decimal_comma)) return true;
    field_problem(p, column_name(quantity), text, "is not a number");
    return false;
  };
  const vocabulary::DataType& type = vocabulary::data_type(data_type);
  const auto g = static_cast<std::size_t>(group - 1);
  if (!value_of(type.first, data.first_row[g]) || !value_of(type.second, data.second_row[g]))
    return;
  if (type.counts) {
    value_of(Quantity::women, data.women[g]);
  } else if (const std::string* women = field(slot(Quantity::women));
             women && !is_missing_value(*women) && value_of(Quantity::women, data.women[g])) {
    p.women[g] = true;
    if (p.women_line == 0) p.women_line = line;
  }
}

void CsvPopulations::State::finish(Open& p) {
  Population& pop = p.population;
  pop.where = places().span(p.first_line, p.last_line);
  if (pop.problem.empty() && p.groups < kAgeGroups) {
    std::string missing;
    for (int g = 1; g <= kAgeGroups; ++g) {
      if (p.lines.group[static_cast<std::size_t>(g - 1)] != 0) continue;
      if (!missing.empty()) missing += ", ";
      missing += vocabulary::age_group(g).label;
    }
    pop.problem = pop.where + ": the age group" + (kAgeGroups - p.groups > 1 ? "s " : " ") +
                  missing + (kAgeGroups - p.groups > 1 ? " are" : " is") + " missing";
  }
  if (pop.problem.empty() && p.women_line != 0) {
    // With averages the women are given for every age group or for none.
    for (int g = 0; g < kAgeGroups; ++g)
      if (!p.women[static_cast<std::size_t>(g)]) {
        pop.problem = places().at(p.lines.group[static_cast<std::size_t>(g)]) +
                      ", column women: no value (" + places().bare(p.women_line) +
                      " gives the women of its age group)";
        break;
      }
    pop.women_given = pop.problem.empty();
  }
  pop.data.data_type = p.data_type;
  if (p.deft_line != 0) pop.deft = p.deft;
  if (clustered()) finish_clusters(p);
  pop.lines = p.lines;
  pop.lines->places = places();
  pop.reading.outcome =
      pop.problem.empty() ? DataSetReading::Outcome::whole : DataSetReading::Outcome::unreadable;
}

// ---- Clusters ----

// An age group once in each cluster; the population has the group from its first cluster on.
int CsvPopulations::State::take_cluster_group(Open& p, int group) {
  const std::string& id = *field(slot(Role::cluster));
  if (is_missing_value(id)) {
    no_value(p, column_name(Role::cluster));
    return 0;
  }
  const std::string* stratum = field(slot(Role::stratum));
  const std::string stratum_code = stratum ? std::string(trim_blanks(*stratum)) : "";
  Open::ClusterRows& c = p.clusters[{stratum_code, std::string(trim_blanks(id))}];
  const unsigned bit = 1u << (group - 1);
  if (c.groups & bit) {
    problem(p, at_line() + ": age group " + std::string(vocabulary::age_group(group).label) +
                   " of cluster " + std::string(trim_blanks(id)) + " is given again");
    return 0;
  }
  if (c.groups == 0) {
    c.totals.stratum = stratum_code;
    c.totals.id = std::string(trim_blanks(id));
    c.first_line = line;
  }
  c.groups |= bit;
  p.cluster = &c;
  long& seen = p.lines.group[static_cast<std::size_t>(group - 1)];
  if (seen == 0) {
    seen = line;
    ++p.groups;
  }
  return group;
}

// A cluster's counts, as women, children ever born and children dead.
void CsvPopulations::State::add_cluster_row(Open& p, int data_type, int group) {
  const vocabulary::DataType& type = vocabulary::data_type(data_type);
  if (!type.counts)
    return problem(p, at_line() + ": rows of clusters give counts (data types 1 to 3)");
  RunRecord& data = p.population.data;
  const auto g = static_cast<std::size_t>(group - 1);
  take_numbers(p, data_type, group);
  if (!p.population.problem.empty()) return;
  const double first = data.first_row[g], second = data.second_row[g];
  Cluster& c = p.cluster->totals;
  c.women[g] = data.women[g];
  c.ceb[g] = type.first == Quantity::surviving ? first + second : first;
  c.dead[g] = type.second == Quantity::surviving ? first - second : second;
  data.first_row[g] = data.second_row[g] = data.women[g] = 0;
}

// The population's totals are its clusters': the jackknife drops each in turn.
void CsvPopulations::State::finish_clusters(Open& p) {
  Population& pop = p.population;
  if (!pop.problem.empty()) return;
  auto table = std::make_shared<ClusterTable>();
  table->stratified = stratified;
  for (auto& [key, rows] : p.clusters) table->clusters.push_back(std::move(rows.totals));
  if (table->clusters.size() < 2) {
    pop.problem = pop.where + ": one cluster only: no jackknife";
    return;
  }
  for (const std::string& note : arrange_clusters(*table))
    notices.push_back(places().whole() + note);
  add_totals(*table, pop.data);
  pop.clusters = std::move(table);
}

CsvPopulations::CsvPopulations(int fd, std::string name, std::string prefix,
                               const CsvOptions& options)
    : CsvPopulations(std::make_unique<CsvRecords>(fd, std::move(name), std::move(prefix),
                                                  options.delimiter, options.encoding),
                     options) {}

CsvPopulations::CsvPopulations(std::unique_ptr<FieldSource> fields, const CsvOptions& options)
    : state_(std::make_unique<State>(std::move(fields), options)) {
  state_->read_header();
}

CsvPopulations::~CsvPopulations() = default;

const std::vector<std::string>& CsvPopulations::identifier_names() const {
  return state_->identifier_names;
}

bool CsvPopulations::next(Population& population) {
  State& s = *state_;
  for (;;) {
    if (!s.open.empty() && (s.ended || (!s.clustered() && s.open.front()->groups == kAgeGroups))) {
      State::Open& front = *s.open.front();
      s.finish(front);
      population = std::move(front.population);
      population.notices = std::move(s.notices);
      s.notices.clear();
      s.by_key.erase(front.key);
      s.open.pop_front();
      ++s.populations;
      return true;
    }
    if (s.ended && s.populations == 0 && !s.places().rows) {
      // A file with a header and no population is no result: the run says so and fails. (A
      // caller's empty frame is an empty result.)
      ++s.populations;
      population = Population();
      population.where = s.places().source;
      population.problem = s.places().whole() + "no population";
      population.notices = std::move(s.notices);
      population.reading.outcome = DataSetReading::Outcome::unreadable;
      return true;
    }
    if (s.ended) return false;
    if (s.records->next(s.fields))
      s.take_row();
    else
      s.ended = true;
  }
}

}  // namespace zelk::analysis
