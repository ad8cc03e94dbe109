#include "engine/records.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/number_text.h"

namespace zelk::records {

Layout operator+(Layout a, const Layout& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Layout repeat(int times, const Layout& group) {
  Layout all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), group.begin(), group.end());
  return all;
}

// ---- Input ----

namespace {

constexpr char kEndOfFileMark = 26;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_mark(char c) {
  return c == kEndOfFileMark || c == '\0';
}

// `kept` holds the first min(length, kKeptColumns + 1) characters of a record of `length`
// characters with its line feed gone: drop a final CR and cut to the kept columns.
std::string_view finish_record(std::string_view kept, std::size_t length) {
  if (length > 0 && length <= RecordReader::kKeptColumns + 1 && kept[length - 1] == '\r') --length;
  return kept.substr(0, std::min(length, RecordReader::kKeptColumns));
}

// The characters of a numeric field with its blanks and tabs left out.
class Unblanked {
 public:
  explicit Unblanked(std::string_view field) : field_(field) { skip_blanks(); }
  bool done() const { return at_ == field_.size(); }
  char peek() const { return field_[at_]; }
  void next() {
    ++at_;
    skip_blanks();
  }
  // Takes a leading + or -; true for a minus.
  bool take_sign() {
    if (done() || (peek() != '+' && peek() != '-')) return false;
    const bool minus = peek() == '-';
    next();
    return minus;
  }

 private:
  void skip_blanks() {
    while (at_ < field_.size() && (field_[at_] == ' ' || field_[at_] == '\t')) ++at_;
  }
  std::string_view field_;
  std::size_t at_ = 0;
};

// The number of a real field whose syntax has been checked, converted by strtod from the
// decimal text "[-]digits e scale": exact for any number of digits and any scale.
bool real_by_strtod(std::string_view field, bool negative, long scale, double& value) {
  std::string exact = negative ? "-" : "";
  for (char c : field) {
    if (is_digit(c)) {
      exact += c;
    } else if (c != ' ' && c != '\t' && c != '.' && c != '+' && c != '-') {
      break;  // the exponent
    }
  }
  exact += 'e';
  exact += std::to_string(scale);
  const double v = std::strtod(exact.c_str(), nullptr);
  if (std::isinf(v)) return false;  // too large for a double
  value = v;
  return true;
}

}  // namespace

ssize_t read_some(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool read_until(int fd, std::string& bytes, const std::function<bool(const std::string&)>& enough) {
  char chunk[4096];
  while (!enough(bytes)) {
    const ssize_t n = read_some(fd, chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

RecordReader::RecordReader(std::string_view bytes)
    : data_(bytes.data()), filled_(bytes.size()), at_end_(true) {}

RecordReader::RecordReader(int fd, std::string name, std::size_t chunk)
    : fd_(fd), name_(std::move(name)), chunk_(std::max<std::size_t>(chunk, 1)), at_end_(fd < 0) {}

bool RecordReader::refill() {
  if (at_end_) return false;
  if (!buffer_) buffer_.reset(new char[chunk_]);  // not zeroed: only read bytes are looked at
  const ssize_t n = read_some(fd_, buffer_.get(), chunk_);
  if (n < 0) {
    const int error = errno;
    file_fault_ = FileFault{name_ + " cannot be read: " + std::strerror(error)};
    at_end_ = true;
    return false;
  }
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  data_ = buffer_.get();
  position_ = 0;
  filled_ = static_cast<std::size_t>(n);
  return true;
}

bool RecordReader::next_record(std::string_view& record) {
  std::size_t length = 0;    // of the record so far, kept or not
  std::size_t data_end = 0;  // the length up to its last character that is not a mark or NUL
  carry_.clear();
  for (;;) {
    if (position_ == filled_ && !refill()) {
      if (file_fault_) return false;  // a record cut by the failure is no record
      // Marks and NULs that run up to the end of the file are not data.
      if (data_end == 0) return false;
      record = finish_record(carry_, data_end);
      return true;
    }
    const char* begin = data_ + position_;
    const std::size_t available = filled_ - position_;
    const char* line_feed = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t piece = line_feed ? static_cast<std::size_t>(line_feed - begin) : available;
    position_ += piece;
    if (line_feed && length == 0) {  // the whole record lies in this chunk: no copy
      ++position_;
      record = finish_record({begin, piece}, piece);
      return true;
    }
    if (carry_.size() <= kKeptColumns)
      carry_.append(begin, std::min(piece, kKeptColumns + 1 - carry_.size()));
    for (std::size_t j = piece; j > 0; --j) {
      if (!is_mark(begin[j - 1])) {
        data_end = length + j;
        break;
      }
    }
    length += piece;
    if (line_feed) {
      ++position_;
      record = finish_record(carry_, length);
      return true;
    }
  }
}

ReadOutcome RecordReader::read(const Layout& layout, std::vector<InputValue>& values) {
  values.clear();
  std::string_view record;
  const ReadOutcome end = ReadOutcome::end_of_file;
  if (!next_record(record)) return file_fault_ ? ReadOutcome::file_error : end;
  std::size_t column = 0;  // from 0; columns beyond the record read as blanks
  auto columns = [&](std::size_t width) {
    return column < record.size() ? record.substr(column, width) : std::string_view();
  };
  for (const Item& item : layout) {
    const auto width = static_cast<std::size_t>(item.width);
    switch (item.kind) {
      case Item::Kind::record_break:
        if (!next_record(record)) return file_fault_ ? ReadOutcome::file_error : end;
        column = 0;
        break;
      case Item::Kind::skip:
        column += width;
        break;
      case Item::Kind::literal:
        column += item.literal.size();
        break;
      case Item::Kind::text: {
        InputValue& v = values.emplace_back();
        v.kind = item.kind;
        v.text.assign(width, ' ');
        const std::string_view field = columns(width);
        v.text.replace(0, field.size(), field);
        column += width;
        break;
      }
      case Item::Kind::integer:
      case Item::Kind::real: {
        // A comma ends the field early and the next item starts right after it.
        const std::size_t start = column;
        std::string_view field = columns(width);
        std::size_t next = column + width;
        std::size_t field_width = width;
        if (const std::size_t comma = field.find(','); comma != std::string_view::npos) {
          field = field.substr(0, comma);
          field_width = comma;
          next = column + comma + 1;
        }
        column = next;
        InputValue& v = values.emplace_back();
        v.kind = item.kind;
        const bool ok = item.kind == Item::Kind::integer ? parse_integer(field, v.integer)
                                                         : parse_real(field, item.decimals, v.real);
        if (!ok) {
          fault_ = {static_cast<int>(start + 1), static_cast<int>(start + field_width),
                    std::string(field)};
          return ReadOutcome::read_error;
        }
        break;
      }
    }
  }
  return ReadOutcome::ok;
}

bool parse_integer(std::string_view field, std::int32_t& value) {
  value = 0;
  Unblanked s(field);
  if (s.done()) return true;
  const bool negative = s.take_sign();
  if (s.done()) return false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t v = 0;
  for (; !s.done(); s.next()) {
    if (!is_digit(s.peek())) return false;
    v = v * 10 + (s.peek() - '0');
    if (v > kLimit) return false;
  }
  if (negative) v = -v;
  if (v < -kLimit || v > kLimit - 1) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool parse_real(std::string_view field, int decimals, double& value) {
  value = 0;
  Unblanked s(field);
  if (s.done()) return true;
  const bool negative = s.take_sign();
  // The digits as one integer while it has at most 19 digits after its leading zeros.
  std::uint64_t mantissa = 0;
  int significant = 0;
  bool any_digit = false;
  bool point = false;
  long fraction_digits = 0;
  for (; !s.done(); s.next()) {
    const char c = s.peek();
    if (is_digit(c)) {
      any_digit = true;
      if (point) ++fraction_digits;
      if (significant > 0 || c != '0') {
        if (++significant <= 19) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return false;
  long exponent = 0;
  if (!s.done()) {
    const char letter = s.peek();
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
    s.next();
    const bool exponent_negative = s.take_sign();
    if (s.done()) return false;
    for (; !s.done(); s.next()) {
      if (!is_digit(s.peek())) return false;
      // Far beyond any double's range already; the clamp keeps the sum from overflowing.
      exponent = std::min(exponent * 10 + (s.peek() - '0'), 1000000L);
    }
    if (exponent_negative) exponent = -exponent;
  }
  const long scale = exponent - (point ? fraction_digits : decimals);
  // The value is mantissa x 10^scale, rounded once to the nearest double. When the mantissa
  // and 10^|scale| are both exact doubles (at most 2^53, and |scale| <= 22 as 5^22 < 2^53),
  // one IEEE multiplication or division rounds that exact product or quotient to nearest,
  // which is what strtod does with the decimal text: the same double, bit for bit.
  constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (significant <= 19 && mantissa <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    const auto m = static_cast<double>(mantissa);
    const double v = scale >= 0 ? m * kPowers[scale] : m / kPowers[-scale];
    value = negative ? -v : v;
    return true;
  }
  return real_by_strtod(field, negative, scale, value);
}

// ---- Output ----

std::string format_integer(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  const auto w = static_cast<std::size_t>(width);
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

namespace {

// The text of a rounded value right-justified in `width` columns, or asterisks when too wide.
std::string justify(const std::string& s, std::size_t width) {
  if (s.size() > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

constexpr int kMaxExactDecimals = 19;

// |value| x 10^decimals rounded to a whole number, halves up, when that number fits 64 bits.
//
// |value| is m x 2^e with m < 2^53, so m x 10^decimals < 2^53 x 2^64 fits 128 bits exactly:
// the scaled value is that integer times 2^e with nothing lost. For e < 0 the whole number is
// its top bits and the dropped part is one half or more exactly when bit -e - 1 is set; at
// -e >= 128 the whole scaled value is below 2^117, far below one half.
bool scaled_exactly(double magnitude, int decimals, std::uint64_t& rounded) {
  using Wide = unsigned __int128;
  const auto bits = bits_of(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;  // subnormal
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  std::uint64_t power = 1;
  for (int i = 0; i < decimals; ++i) power *= 10;
  const Wide scaled = Wide{m} * power;
  Wide whole;
  if (e >= 0) {
    if (e >= 64 || (scaled >> (64 - e)) != 0) return false;
    whole = scaled << e;
  } else if (-e >= 128) {
    whole = 0;
  } else {
    whole = (scaled >> -e) + ((scaled >> (-e - 1)) & 1);
  }
  if (whole > ~std::uint64_t{0}) return false;
  rounded = static_cast<std::uint64_t>(whole);
  return true;
}

}  // namespace

std::string format_real(double value, int width, int decimals) {
  const auto w = static_cast<std::size_t>(width);
  if (!std::isfinite(value)) return std::string(w, '*');
  std::uint64_t rounded = 0;
  if (decimals < 0 || decimals > kMaxExactDecimals ||
      !scaled_exactly(std::fabs(value), decimals, rounded))
    return format_real_by_printf(value, width, decimals);
  // The digits from the last one up, at least one before the point.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  } while (rounded != 0);
  while (n < decimals + 1) digits[n++] = '0';
  std::string s;
  if (value < 0) s += '-';
  const bool zero_whole = n == decimals + 1 && digits[n - 1] == '0';
  if (!zero_whole || decimals == 0)
    for (int i = n - 1; i >= decimals; --i) s += digits[i];
  s += '.';
  for (int i = decimals - 1; i >= 0; --i) s += digits[i];
  return justify(s, w);
}

std::string format_real_by_printf(double value, int width, int decimals) {
  const auto w = static_cast<std::size_t>(width);
  if (!std::isfinite(value)) return std::string(w, '*');
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // A double m * 2^(e-53) has at most 53 - e binary, hence decimal, fraction digits:
  // printing that many gives its exact expansion, which is then rounded by hand.
  int exponent = 0;
  std::frexp(magnitude, &exponent);
  const int precision = std::clamp(53 - exponent, decimals + 1, 1100);
  char buffer[1500];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision, magnitude);
  const std::string expansion(buffer);
  const std::size_t point = expansion.find('.');
  std::string digits = expansion.substr(0, point) + expansion.substr(point + 1, decimals);
  if (expansion[point + 1 + decimals] >= '5') {
    std::size_t p = digits.size();
    while (p > 0 && digits[p - 1] == '9') digits[--p] = '0';
    if (p == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[p - 1];
  }
  const auto d = static_cast<std::size_t>(decimals);
  std::string whole = digits.substr(0, digits.size() - d);
  if (whole == "0" && decimals > 0) whole.clear();
  std::string s = (negative ? "-" : "") + whole + "." + digits.substr(digits.size() - d);
  return justify(s, w);
}

void StringSink::write_line(std::string_view line) {
  text += line;
  text += "\r\n";
}

void write(LineSink& sink, const Layout& layout, const std::vector<Value>& values) {
  std::string line;
  std::size_t next = 0;
  for (const Item& item : layout) {
    switch (item.kind) {
      case Item::Kind::literal:
        line += item.literal;
        continue;
      case Item::Kind::skip:
        line.append(static_cast<std::size_t>(item.width), ' ');
        continue;
      case Item::Kind::record_break:
        sink.write_line(line);
        line.clear();
        continue;
      default:
        break;
    }
    if (next == values.size()) break;
    const Value& v = values[next++];
    const auto w = static_cast<std::size_t>(item.width);
    if (item.kind == Item::Kind::text && v.kind == Value::Kind::text) {
      std::string s(v.text.substr(0, w));
      s.resize(w, ' ');
      line += s;
    } else if (item.kind == Item::Kind::integer && v.kind == Value::Kind::integer) {
      line += format_integer(v.integer, item.width);
    } else if (item.kind == Item::Kind::real && v.kind == Value::Kind::real) {
      line += format_real(v.real, item.width, item.decimals);
    } else {
      throw std::logic_error("record layout and value list do not match");
    }
  }
  sink.write_line(line);
}

}  // namespace zelk::records
