// The women's columns as bytes: what the program that reads a survey's file format hands to
// zelk through a pipe. Both ends are the same build on the same machine, so numbers travel
// in the machine's own byte order; the lengths are checked all the same.
#include <cstdint>
#include <cstring>

#include "batch/survey.h"

namespace zelk::analysis {

namespace {

constexpr std::string_view kMagic = "NUVIR women 1\n";

void put_count(std::string& out, std::uint64_t n) {
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

void put_text(std::string& out, std::string_view text) {
  put_count(out, text.size());
  out += text;
}

void put_number(std::string& out, double value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : rest_(bytes) {}
  void take(void* into, std::size_t n) {
    if (rest_.size() < n) throw FileError("the survey reader's table is cut off");
    std::memcpy(into, rest_.data(), n);
    rest_.remove_prefix(n);
  }
  std::uint64_t count(std::uint64_t most) {
    std::uint64_t n = 0;
    take(&n, sizeof n);
    if (n > most) throw FileError("the survey reader's table is damaged");
    return n;
  }
  double number() {
    double value = 0;
    take(&value, sizeof value);
    return value;
  }
  std::string text() {
    std::string value(count(rest_.size()), '\0');
    take(value.data(), value.size());
    return value;
  }
  std::size_t left() const { return rest_.size(); }
  bool starts_with(std::string_view prefix) {
    if (!rest_.starts_with(prefix)) return false;
    rest_.remove_prefix(prefix.size());
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string women_table_bytes(const WomenTable& table) {
  std::string out(kMagic);
  put_count(out, table.rows);
  put_count(out, table.columns.size());
  for (const WomenColumn& c : table.columns) {
    put_text(out, c.name);
    out += c.text ? '\1' : '\0';
    put_count(out, c.labels.size());
    for (const auto& [code, label] : c.labels) {
      put_number(out, code);
      put_text(out, label);
    }
    for (std::size_t row = 0; row < table.rows; ++row) put_number(out, c.numbers[row]);
    if (c.text)
      for (std::size_t row = 0; row < table.rows; ++row) put_text(out, c.texts[row]);
  }
  return out;
}

WomenTable women_table_of_bytes(std::string_view bytes) {
  Bytes in(bytes);
  if (!in.starts_with(kMagic)) throw FileError("the survey reader gave no table");
  WomenTable table;
  // Every row and column takes at least 8 bytes, which bounds both counts.
  table.rows = in.count(in.left() / 8);
  table.columns.resize(in.count(in.left() / 8));
  for (WomenColumn& c : table.columns) {
    c.name = in.text();
    char text = 0;
    in.take(&text, 1);
    c.text = text != 0;
    for (std::uint64_t n = in.count(in.left() / 16); n > 0; --n) {
      const double code = in.number();
      c.labels[code] = in.text();
    }
    if (in.left() / 8 < table.rows) throw FileError("the survey reader's table is cut off");
    c.numbers.resize(table.rows);
    for (double& v : c.numbers) v = in.number();
    if (c.text) {
      c.texts.resize(table.rows);
      for (std::string& t : c.texts) t = in.text();
    }
  }
  if (in.left() != 0) throw FileError("the survey reader's table is damaged");
  return table;
}

}  // namespace zelk::analysis
