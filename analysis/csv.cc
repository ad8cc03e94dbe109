/*
 * Turns the bytes of an open CSV file into records, and gathers the records into populations that
 * may have their rows in any order, even mixed with each other's. The header gives each field a
 * role; each row is then filed under the text of its identifier fields. A fault in the header or
 * in the CSV syntax throws FileError and ends the reading, while a bad value in a row is kept as
 * the problem of its population, and the others go on. Populations are handed out in the order
 * first seen.
 */
#include "analysis/csv.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "analysis/columns.h"
#include "analysis/text.h"
#include "engine/records.h"

namespace zelk::analysis {

namespace {

// The bytes asked for in one read: 65536.
constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

// ---- Records ----

CsvRecords::CsvRecords(int fd, std::string name, std::string prefix)
    : fd_(fd), name_(std::move(name)), prefix_(std::move(prefix)) {
  // The prefix serves as the first buffer, so fill() is first called when its bytes are used up.
  // data_ points into prefix_ itself, which must therefore stay unchanged.
  if (!prefix_.empty()) {
    data_ = prefix_.data();
    filled_ = prefix_.size();
  }
}

// Names the line reached so far, which inside a quoted field can be later than the line the record
// began on.
void CsvRecords::fail(const std::string& what) const {
  throw FileError(name_ + " line " + std::to_string(line_) + ": " + what);
}

// Replaces the buffer, so it may be called just when position_ has reached filled_; unread bytes
// would be lost. Once the end is seen, at_end_ stops further reads of the descriptor.
bool CsvRecords::fill() {
  if (at_end_) return false;
  if (!buffer_) buffer_.reset(new char[kChunk]);
  const ssize_t n = records::read_some(fd_, buffer_.get(), kChunk);
  if (n < 0) throw FileError(name_ + ": cannot be read: " + std::strerror(errno));
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  data_ = buffer_.get();
  position_ = 0;
  filled_ = static_cast<std::size_t>(n);
  return true;
}

// Reads a byte at a time inside quotes and in runs outside them, across buffer ends in both cases.
// The vector and its strings are reused from call to call, so a caller must take what it wants to
// keep before the next call.
bool CsvRecords::next(std::vector<std::string>& fields) {
  // The next byte, or -1 at the end.
  auto peek = [&]() -> int {
    if (position_ == filled_ && !fill()) return -1;
    // Without the cast a byte such as 0xFF could come out as -1 where char is signed, and be taken
    // for the end.
    return static_cast<unsigned char>(data_[position_]);
  };
  if (!started_) {
    // A byte order mark is no part of the first field. (The first read of a file holds its
    // first three bytes.)
    started_ = true;
    // peek() must come first: it fills the buffer whose size the next test looks at.
    if (peek() >= 0 && filled_ - position_ >= 3 &&
        std::string_view(data_ + position_, 3) == "\xEF\xBB\xBF")
      position_ += 3;
  }
  for (;;) {
    std::size_t count = 0;  // the fields' strings are used again, with their room
    // Tested before a field is begun, so a line end at the very end of the file does not yield one
    // more record.
    if (peek() < 0) return false;
    record_line_ = line_;
    // Stays true just for a line with nothing on it. A line holding "" is a record of one empty
    // field, and a lone comma is a record of two.
    bool blank = true;
    for (;;) {  // one field
      std::string& field = count < fields.size() ? fields[count] : fields.emplace_back();
      field.clear();
      ++count;
      int c = peek();
      if (c == '"') {
        blank = false;
        ++position_;
        for (;;) {
          c = peek();
          if (c < 0) {
            // Set back so the message names the line where the record began, not the last line of
            // the file.
            line_ = record_line_;
            fail("a quoted field is not closed");
          }
          ++position_;
          if (c == '"') {
            // The second quote may be in the next buffer; peek() can refill here because the first
            // is already consumed. The text "a""b" becomes a"b.
            if (peek() == '"') {
              ++position_;
              field += '"';
              continue;
            }
            break;
          }
          // Line ends inside quotes are counted as well, or the line numbers of later messages
          // would be too low.
          if (c == '\n') ++line_;
          field += static_cast<char>(c);
        }
        c = peek();
        if (c == '\r') {
          ++position_;
          c = peek();
          if (c != '\n') fail("text after the closing quote of a field");
        }
        if (c >= 0 && c != ',' && c != '\n') fail("text after the closing quote of a field");
      } else {
        // Unquoted: up to the comma or line end, taken a run at a time.
        for (;;) {
          if (position_ == filled_ && !fill()) break;
          const char* begin = data_ + position_;
          const std::size_t available = filled_ - position_;
          std::size_t n = 0;
          while (n < available && begin[n] != ',' && begin[n] != '\n') ++n;
          field.append(begin, n);
          position_ += n;
          // Stopping short of the buffer's end means a comma or line end was found; otherwise the
          // field may go on in the next buffer.
          if (n < available) break;
        }
        c = peek();
        // Looks at the gathered field, so a CR LF split between two buffers is handled too. A CR
        // before a comma stays part of the text.
        if (!field.empty() && field.back() == '\r' && (c == '\n' || c < 0)) field.pop_back();
        if (!field.empty()) blank = false;
      }
      // Checked once the field is whole, as a character of several bytes may be split between two
      // buffers.
      if (!valid_utf8(field)) fail("field " + std::to_string(count) + " is not UTF-8 text");
      // A comma promises another field, so "a," followed by a line end gives two fields, the
      // second empty.
      if (c == ',') {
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
    // Drops fields left over from a longer record before this one.
    fields.resize(count);
    if (!blank) return true;
  }
}

// ---- Populations ----

namespace {

// The order matters. The values after identifier match the rows of kKnownColumns, the data columns
// stand together at the end, from women on, and the numeric value indexes column_of, whose 14
// places are one for each role.
enum class Role {
  identifier,
  age_group,
  month,
  year,
  sex,
  mean_age,
  title,
  women,
  ceb,
  surviving,
  dead,
  parity,
  proportion_dead,
  average_surviving,
};

struct KnownColumn {
  std::string_view name;
  Role role;
};
// Kept in the order of Role from age_group on: read_header finds a required column's name at the
// role's value less one.
constexpr KnownColumn kKnownColumns[] = {
    {"age_group", Role::age_group},
    {"month", Role::month},
    {"year", Role::year},
    {"sex", Role::sex},
    {"mean_age", Role::mean_age},
    {"title", Role::title},
    {"women", Role::women},
    {"ceb", Role::ceb},
    {"surviving", Role::surviving},
    {"dead", Role::dead},
    {"parity", Role::parity},
    {"proportion_dead", Role::proportion_dead},
    {"average_surviving", Role::average_surviving},
};

// The data columns, as bits of a mask.
constexpr int kDataColumns = 7;
// Place i here, place i in kDataNames and bit i of a mask all mean the same column.
constexpr Role kDataRoles[kDataColumns] = {Role::women,
                                           Role::ceb,
                                           Role::surviving,
                                           Role::dead,
                                           Role::parity,
                                           Role::proportion_dead,
                                           Role::average_surviving};
constexpr std::string_view kDataNames[kDataColumns] = {
    "women", "ceb", "surviving", "dead", "parity", "proportion_dead", "average_surviving"};
// Valid for data roles alone: Role::dead gives 3, an earlier role a negative number.
int data_index(Role role) {
  return static_cast<int>(role) - static_cast<int>(Role::women);
}
// For example, women is 1, ceb 2, surviving 4 and dead 8.
constexpr int bit(Role role) {
  return 1 << (static_cast<int>(role) - static_cast<int>(Role::women));
}

// Per data type 1..5: its columns, and which of them fill the first row, the second row and
// the women row of the data set (-1: none).
struct DataType {
  int mask;
  Role first, second;
  bool women;
};
// The masks are 7, 11, 13, 48 and 80. They all differ, so the columns a row fills can equal one
// type at most.
constexpr DataType kDataTypes[5] = {
    {bit(Role::women) | bit(Role::ceb) | bit(Role::surviving), Role::ceb, Role::surviving, true},
    {bit(Role::women) | bit(Role::ceb) | bit(Role::dead), Role::ceb, Role::dead, true},
    {bit(Role::women) | bit(Role::surviving) | bit(Role::dead), Role::surviving, Role::dead, true},
    {bit(Role::parity) | bit(Role::proportion_dead), Role::parity, Role::proportion_dead, false},
    {bit(Role::parity) | bit(Role::average_surviving), Role::parity, Role::average_surviving,
     false},
};

// Mask 11 gives "women, ceb, dead".
std::string mask_names(int mask) {
  std::string names;
  for (int i = 0; i < kDataColumns; ++i) {
    if (!(mask & (1 << i))) continue;
    if (!names.empty()) names += ", ";
    names += kDataNames[i];
  }
  return names;
}

// Each type's columns followed by its number, as in "women, ceb, surviving (1)", with "or" before
// the last.
std::string data_type_list() {
  std::string list;
  for (int t = 1; t <= 5; ++t) {
    list += t == 5 ? " or " : t > 1 ? ", " : "";
    list += mask_names(kDataTypes[t - 1].mask) + " (" + std::to_string(t) + ")";
  }
  return list;
}

// from_chars takes neither blanks nor a leading plus, so both are removed first. The second sign
// test refuses "+-5", which would otherwise be read as -5. The whole text must be used up, so
// "12a" and "1.5" fail, as does a number too large for 32 bits.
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

// Names give 1, 2 and 3 in the order listed. Other text is read as a whole number, with no check
// of its range here.
bool parse_sex(std::string_view text, std::int32_t& value) {
  text = trim_blanks(text);
  static constexpr std::string_view kNames[] = {"male", "female", "both"};
  for (int i = 0; i < 3; ++i) {
    if (equal_ignoring_case(text, kNames[i])) {
      value = i + 1;
      return true;
    }
  }
  return parse_integer_text(text, value);
}

}  // namespace

bool parse_number_text(std::string_view text, double& value) {
  text = trim_blanks(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // isfinite is needed because from_chars also reads "inf" and "nan".
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The header's layout, the populations still being gathered, and the buffers reused from row to
// row.
struct CsvPopulations::State {
  CsvRecords records;
  // Its size is also the number of fields every row must have.
  std::vector<Role> roles;  // by field
  std::vector<int> identifier_fields;
  std::vector<std::string> identifier_names;
  int column_of[14];  // by role: the field, -1 when absent
  int header_mask = 0;

  // A population whose rows are still coming in. A line number of 0 means not given yet, which
  // works because lines count from 1.
  struct Open {
    std::string key;
    Population population;
    std::array<long, kAgeGroups> group_line{};
    // Counts distinct age groups; next() takes the population as complete when this reaches
    // kAgeGroups.
    int groups = 0;
    long first_line = 0;
    long last_line = 0;
    long month_line = 0, year_line = 0, sex_line = 0, mean_age_line = 0, title_line = 0;
    // The text each was first given as: the same text again needs no reading.
    std::string month_text, year_text, sex_text, mean_age_text;
    int data_type = 0;
    long data_type_line = 0;
  };
  // Owns the populations. Each is allocated on its own, so the plain pointers in by_key hold while
  // the queue grows and shrinks.
  std::deque<std::unique_ptr<Open>> open;  // in the order first seen
  std::unordered_map<std::string, Open*> by_key;
  std::vector<std::string> fields;
  std::string key;
  bool ended = false;

  State(int fd, std::string name, std::string prefix)
      : records(fd, std::move(name), std::move(prefix)) {}

  const std::string& name() const { return records.name(); }

  void read_header();
  void take_row();
  void finish(Open& p);
};

// Settles what each field means and refuses a header that no row could satisfy. A name that is not
// a known column becomes an identifier, so a misspelt "sexx" is reported as a missing sex column.
void CsvPopulations::State::read_header() {
  if (!records.next(fields)) throw FileError(name() + ": no header line");
  std::fill(std::begin(column_of), std::end(column_of), -1);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view header = trim_blanks(fields[i]);
    const std::string column = "column " + std::to_string(i + 1);
    if (header.empty()) throw FileError(name() + " line 1: " + column + " has no name");
    Role role = Role::identifier;
    for (const KnownColumn& known : kKnownColumns)
      if (equal_ignoring_case(header, known.name)) role = known.role;
    roles.push_back(role);
    if (role == Role::identifier) {
      if (is_reserved_name(header))
        throw FileError(name() + " line 1: the identifier column \"" + std::string(header) +
                        "\" has the name of an output column; rename it");
      for (const std::string& other : identifier_names)
        if (equal_ignoring_case(other, header))
          throw FileError(name() + " line 1: the column \"" + std::string(header) +
                          "\" is named twice");
      identifier_fields.push_back(static_cast<int>(i));
      identifier_names.emplace_back(header);
      continue;
    }
    int& at = column_of[static_cast<int>(role)];
    if (at >= 0)
      throw FileError(name() + " line 1: the column \"" + std::string(header) +
                      "\" is named twice");
    at = static_cast<int>(i);
    // Relies on the data roles being the last ones of Role.
    if (role >= Role::women) header_mask |= bit(role);
  }
  for (Role required : {Role::age_group, Role::month, Role::year, Role::sex}) {
    if (column_of[static_cast<int>(required)] < 0)
      throw FileError(name() + ": the header has no column " +
                      std::string(kKnownColumns[static_cast<int>(required) - 1].name));
  }
  bool any_type = false;
  // The header may hold the columns of several types; which type applies is settled row by row in
  // take_row.
  for (const DataType& type : kDataTypes) any_type |= (header_mask & type.mask) == type.mask;
  if (!any_type)
    throw FileError(name() + ": the data columns fit no data type; a CSV needs the columns " +
                    data_type_list());
}

// Files one record under its population. A wrong number of fields throws, as the fields can then
// not be matched to columns; later faults are noted with problem() and reading goes on.
void CsvPopulations::State::take_row() {
  const long line = records.line();
  if (fields.size() != roles.size())
    throw FileError(name() + " line " + std::to_string(line) + ": " +
                    std::to_string(fields.size()) + " fields where the header has " +
                    std::to_string(roles.size()));
  key.clear();
  for (int f : identifier_fields) {
    const std::string& value = fields[static_cast<std::size_t>(f)];
    const auto size = static_cast<std::uint32_t>(value.size());
    // The length before each value keeps different rows apart: without it "ab", "c" and "a", "bc"
    // would both give "abc". With no identifier columns the key is empty and all rows share it.
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key += value;
  }
  Open* p;
  if (const auto found = by_key.find(key); found != by_key.end()) {
    p = found->second;
  } else {
    auto fresh = std::make_unique<Open>();
    p = fresh.get();
    p->key = key;
    p->first_line = line;
    // The values can be moved out because the key is already built and the rest of this row's
    // handling reads other fields.
    for (int f : identifier_fields)
      p->population.identifiers.push_back(std::move(fields[static_cast<std::size_t>(f)]));
    p->population.data.title.clear();
    by_key.emplace(key, p);
    open.push_back(std::move(fresh));
  }
  p->last_line = line;
  Population& pop = p->population;
  RunRecord& data = pop.data;
  // Made only for a message: most rows have none.
  auto at_line = [&] { return name() + " line " + std::to_string(line); };
  auto problem = [&](std::string what) {
    // The first problem is kept; later ones, often its consequences, are dropped.
    if (pop.problem.empty()) pop.problem = std::move(what);
  };
  auto field = [&](Role role) -> const std::string* {
    const int at = column_of[static_cast<int>(role)];
    return at < 0 ? nullptr : &fields[static_cast<std::size_t>(at)];
  };
  auto field_problem = [&](std::string_view column, const std::string& value,
                           std::string_view what) {
    problem(at_line() + ", field " + std::string(column) + ": \"" + value + "\" " +
            std::string(what));
  };

  const std::string& label = *field(Role::age_group);
  const int group = age_group_of(label);
  if (group == 0) {
    field_problem("age_group", label, "is not an age group of 15-19, 20-24, ..., 45-49");
    return;
  }
  long& seen = p->group_line[static_cast<std::size_t>(group - 1)];
  // Tested before the count goes up, so a repeated group cannot make a population look complete.
  if (seen != 0) {
    problem(at_line() + ": age group " + std::string(age_group_label(group)) +
            " is given again (first on line " + std::to_string(seen) + ")");
    return;
  }
  seen = line;
  ++p->groups;
  // Comes after the group is counted: a population with a problem must still reach its full count,
  // or it would hold up those behind it until the end of the file.
  if (!pop.problem.empty()) return;

  // A value of the population may stand on any of its rows; where it stands on several
  // they must agree.
  auto agree = [&](std::string_view column, long& given_line, auto value, auto& into,
                   const std::string& text) {
    if (given_line == 0) {
      given_line = line;
      into = value;
    } else if (value != into) {
      field_problem(column, text,
                    "differs from the value on line " + std::to_string(given_line) +
                        " of the same population");
    }
  };
  struct IntegerField {
    Role role;
    std::string_view column;
    long Open::*line;
    std::string Open::*text;
    std::int32_t RunRecord::*value;
  };
  const IntegerField integers[] = {
      {Role::month, "month", &Open::month_line, &Open::month_text, &RunRecord::month},
      {Role::year, "year", &Open::year_line, &Open::year_text, &RunRecord::year},
      {Role::sex, "sex", &Open::sex_line, &Open::sex_text, &RunRecord::sex}};
  for (const IntegerField& i : integers) {
    const std::string& text = *field(i.role);
    // Blank text gives no value and is no disagreement. A value missing from all rows is found in
    // finish().
    if ((p->*i.line != 0 && text == p->*i.text) || trim_blanks(text).empty()) continue;
    // Stored before it is parsed, which does no harm: if parsing fails, the problem set keeps
    // later rows of this population from getting here.
    if (p->*i.line == 0) p->*i.text = text;
    std::int32_t value = 0;
    const bool ok = i.role == Role::sex ? parse_sex(text, value) : parse_integer_text(text, value);
    if (!ok) {
      field_problem(i.column, text,
                    i.role == Role::sex ? "is not a sex: 1, 2, 3, male, female or both"
                                        : "is not a whole number");
      return;
    }
    agree(i.column, p->*i.line, value, data.*i.value, text);
  }
  if (const std::string* text = field(Role::mean_age);
      text && !(p->mean_age_line != 0 && *text == p->mean_age_text) &&
      !trim_blanks(*text).empty()) {
    if (p->mean_age_line == 0) p->mean_age_text = *text;
    double value = 0;
    if (!parse_number_text(*text, value)) {
      field_problem("mean_age", *text, "is not a number");
      return;
    }
    agree("mean_age", p->mean_age_line, value, data.mean_age, *text);
  }
  if (const std::string* text = field(Role::title); text && !text->empty())
    agree("title", p->title_line, *text, data.title, *text);

  // A column present in the header but blank in this row does not count, so different populations
  // in one file can use different data types.
  int filled = 0;
  for (Role role : kDataRoles)
    if (const std::string* text = field(role); text && !trim_blanks(*text).empty())
      filled |= bit(role);
  int type = 0;
  int within = 0;  // data types all of whose columns are filled
  for (int t = 1; t <= 5; ++t) {
    if (kDataTypes[t - 1].mask == filled) type = t;
    // Tells the two messages apart. With women, ceb, surviving and dead all filled, three types
    // fit within and none matches exactly; with just women and ceb, none fits.
    if ((kDataTypes[t - 1].mask & filled) == kDataTypes[t - 1].mask) ++within;
  }
  if (type == 0) {
    if (filled == 0)
      problem(at_line() + ": no data column is filled; a row needs " + data_type_list());
    else if (within > 0)
      problem(at_line() + ": the data columns filled (" + mask_names(filled) +
              ") are those of more than one data type; fill the columns of one");
    else
      problem(at_line() + ": the data columns filled (" + mask_names(filled) +
              ") are not those of a data type; a row needs " + data_type_list());
    return;
  }
  // The first row with a valid set of columns fixes the type for the whole population.
  if (p->data_type == 0) {
    p->data_type = type;
    p->data_type_line = line;
  } else if (p->data_type != type) {
    problem(at_line() + ": data columns of data type " + std::to_string(type) + " (" +
            mask_names(kDataTypes[type - 1].mask) + "), where line " +
            std::to_string(p->data_type_line) + " of the same population has data type " +
            std::to_string(p->data_type) + " (" + mask_names(kDataTypes[p->data_type - 1].mask) +
            ")");
    return;
  }
  const DataType& t = kDataTypes[type - 1];
  // The pointer from field() is not null here: the type was matched on filled columns, so these
  // exist.
  auto value_of = [&](Role role, double& into) {
    const std::string& text = *field(role);
    if (parse_number_text(text, into)) return true;
    field_problem(kDataNames[data_index(role)], text, "is not a number");
    return false;
  };
  const auto g = static_cast<std::size_t>(group - 1);
  if (!value_of(t.first, data.first_row[g]) || !value_of(t.second, data.second_row[g])) return;
  if (t.women) value_of(Role::women, data.women[g]);
}

// Called once, as the population leaves the queue. The checks run in order and each is skipped
// when a problem is already known, so the earliest cause is the one reported.
void CsvPopulations::State::finish(Open& p) {
  Population& pop = p.population;
  pop.where = name() + (p.first_line == p.last_line ? " line " : " lines ") +
              std::to_string(p.first_line) +
              (p.first_line == p.last_line ? "" : "-" + std::to_string(p.last_line));
  // Just the end of the file can bring a population here with groups missing.
  if (pop.problem.empty() && p.groups < kAgeGroups) {
    std::string missing;
    for (int g = 1; g <= kAgeGroups; ++g) {
      if (p.group_line[static_cast<std::size_t>(g - 1)] != 0) continue;
      if (!missing.empty()) missing += ", ";
      missing += age_group_label(g);
    }
    pop.problem = pop.where + ": the age group" + (kAgeGroups - p.groups > 1 ? "s " : " ") +
                  missing + (kAgeGroups - p.groups > 1 ? " are" : " is") + " missing";
  }
  if (pop.problem.empty()) {
    for (const auto& [line, column] :
         {std::pair{p.month_line, "month"}, {p.year_line, "year"}, {p.sex_line, "sex"}}) {
      if (line == 0) {
        pop.problem = pop.where + ": no row gives the " + column;
        break;
      }
    }
  }
  pop.data.data_type = p.data_type;
  pop.reading.outcome =
      pop.problem.empty() ? DataSetReading::Outcome::whole : DataSetReading::Outcome::unreadable;
}

// The header is read at once, so identifier_names() can be used before the first next().
CsvPopulations::CsvPopulations(int fd, std::string name, std::string prefix)
    : state_(std::make_unique<State>(fd, std::move(name), std::move(prefix))) {
  state_->read_header();
}

// Defined here, where State is complete, as unique_ptr needs that to delete it.
CsvPopulations::~CsvPopulations() = default;

const std::vector<std::string>& CsvPopulations::identifier_names() const {
  return state_->identifier_names;
}

// Reads rows until the front population is complete or the file ends. One that is complete but not
// at the front waits, so a missing row early in the file keeps all later populations in memory
// until the end, when the loop hands out what is left one per call.
bool CsvPopulations::next(Population& population) {
  State& s = *state_;
  for (;;) {
    if (!s.open.empty() && (s.ended || s.open.front()->groups == kAgeGroups)) {
      State::Open& front = *s.open.front();
      s.finish(front);
      population = std::move(front.population);
      // Must come before pop_front(), which frees the key that front refers to. A later row with
      // the same identifiers would start a new population.
      s.by_key.erase(front.key);
      s.open.pop_front();
      return true;
    }
    if (s.ended) return false;
    if (s.records.next(s.fields))
      s.take_row();
    else
      s.ended = true;
  }
}

}  // namespace zelk::analysis
