#include "engine/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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

constexpr int kEndOfFileMark = 26;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A numeric field without its blanks, split into the sign that may lead it and the rest.
struct SignedField {
  bool blank = true;  // nothing but blanks: the value 0
  bool negative = false;
  std::string rest;
};

SignedField split_sign(std::string_view field) {
  SignedField f;
  for (char c : field)
    if (c != ' ') f.rest += c;
  f.blank = f.rest.empty();
  if (!f.blank && (f.rest[0] == '+' || f.rest[0] == '-')) {
    f.negative = f.rest[0] == '-';
    f.rest.erase(0, 1);
  }
  return f;
}

}  // namespace

int RecordReader::get_byte() {
  if (position_ == filled_) {
    if (at_end_) return -1;
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    filled_ = static_cast<std::size_t>(in_.gcount());
    position_ = 0;
    if (filled_ == 0) {
      at_end_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

bool RecordReader::next_record(std::string& record) {
  record.clear();
  // End-of-file marks and NULs are held back until something else follows them: only a run
  // that reaches the end of the file is dropped.
  std::string held;
  std::size_t length = 0;  // of the whole record, kept or not
  int last = -1;
  auto append = [&](char c) {
    if (record.size() < kKeptColumns) record += c;
    ++length;
    last = static_cast<unsigned char>(c);
  };
  auto drop_final_cr = [&] {
    if (last == '\r' && length <= kKeptColumns) record.pop_back();
  };
  for (;;) {
    const int c = get_byte();
    if (c < 0) {
      if (length == 0) return false;
      drop_final_cr();
      return true;
    }
    if (c == kEndOfFileMark || c == 0) {
      // Past the kept columns a mark is dropped like any other character.
      if (held.size() < kKeptColumns) held += static_cast<char>(c);
      continue;
    }
    for (char h : held) append(h);
    held.clear();
    if (c == '\n') {
      drop_final_cr();
      return true;
    }
    append(static_cast<char>(c));
  }
}

ReadOutcome RecordReader::read(const Layout& layout, std::vector<InputValue>& values) {
  values.clear();
  std::string record;
  if (!next_record(record)) return ReadOutcome::end_of_file;
  std::size_t column = 0;  // from 0
  auto at = [&](std::size_t p) { return p < record.size() ? record[p] : ' '; };
  for (const Item& item : layout) {
    const auto width = static_cast<std::size_t>(item.width);
    switch (item.kind) {
      case Item::Kind::record_break:
        if (!next_record(record)) return ReadOutcome::end_of_file;
        column = 0;
        break;
      case Item::Kind::skip:
        column += width;
        break;
      case Item::Kind::literal:
        column += item.literal.size();
        break;
      case Item::Kind::text: {
        InputValue v;
        v.kind = item.kind;
        for (std::size_t p = column; p < column + width; ++p) v.text += at(p);
        column += width;
        values.push_back(std::move(v));
        break;
      }
      case Item::Kind::integer:
      case Item::Kind::real: {
        // A comma ends the field early and the next item starts right after it.
        std::string field;
        std::size_t next = column + width;
        for (std::size_t p = column; p < column + width; ++p) {
          char c = at(p);
          if (c == ',') {
            next = p + 1;
            break;
          }
          field += c == '\t' ? ' ' : c;
        }
        column = next;
        InputValue v;
        v.kind = item.kind;
        bool ok = item.kind == Item::Kind::integer ? parse_integer(field, v.integer)
                                                   : parse_real(field, item.decimals, v.real);
        if (!ok) return ReadOutcome::read_error;
        values.push_back(std::move(v));
        break;
      }
    }
  }
  return ReadOutcome::ok;
}

bool parse_integer(std::string_view field, std::int32_t& value) {
  value = 0;
  const SignedField f = split_sign(field);
  if (f.blank) return true;
  if (f.rest.empty()) return false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t v = 0;
  for (char c : f.rest) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > kLimit) return false;
  }
  if (f.negative) v = -v;
  if (v < -kLimit || v > kLimit - 1) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool parse_real(std::string_view field, int decimals, double& value) {
  value = 0;
  const SignedField f = split_sign(field);
  if (f.blank) return true;
  const std::string& s = f.rest;
  std::size_t i = 0;
  std::string digits;
  bool point = false;
  std::size_t fraction_digits = 0;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      digits += s[i];
      if (point) ++fraction_digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return false;
  long exponent = 0;
  if (i < s.size()) {
    char letter = s[i++];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return false;
      // Far beyond any double's range already; the clamp keeps the sum from overflowing.
      exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000L);
    }
    if (exponent_negative) exponent = -exponent;
  }
  const long scale = exponent - static_cast<long>(point ? fraction_digits : decimals);
  const std::string exact = (f.negative ? "-" : "") + digits + "e" + std::to_string(scale);
  const double v = std::strtod(exact.c_str(), nullptr);
  if (std::isinf(v)) return false;  // too large for a double
  value = v;
  return true;
}

// ---- Output ----

std::string format_integer(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  const auto w = static_cast<std::size_t>(width);
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

std::string format_real(double value, int width, int decimals) {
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
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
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
