#include "engine/records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "engine/folder_test_support.h"

namespace zelk::records {
namespace {

std::vector<std::string> records_of(RecordReader& reader) {
  std::vector<std::string> records;
  std::string_view r;
  while (reader.next_record(r)) records.emplace_back(r);
  return records;
}

std::vector<std::string> all_records(const std::string& bytes) {
  RecordReader reader(bytes);
  return records_of(reader);
}

// The same bytes read from a file, `chunk` bytes at a time.
std::vector<std::string> all_records_from_file(const std::string& bytes, std::size_t chunk) {
  static const testing::TempFolder folder;
  folder.write("F", bytes);
  const int fd = ::open((folder.path() / "F").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  RecordReader reader(fd, "F", chunk);
  auto records = records_of(reader);
  ::close(fd);
  return records;
}

// Records as the rules give them, the plain way: the marks and NULs that end the file go,
// every line feed ends a record, a CR before it is dropped, and a record keeps its first
// kKeptColumns characters.
std::vector<std::string> reference_records(std::string bytes) {
  while (!bytes.empty() && (bytes.back() == 26 || bytes.back() == 0)) bytes.pop_back();
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string r = bytes.substr(start, end - start);
    if (!r.empty() && r.back() == '\r') r.pop_back();
    records.push_back(r.substr(0, RecordReader::kKeptColumns));
    start = end + 1;
  }
  return records;
}

TEST(RecordInput, LineEndsAndEndOfFileMarks) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V records;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},                  // last line without a line end
      {"a\r\nb\r", {"a", "b"}},              // a last line ended by a lone CR
      {"a\rb\n", {"a\rb"}},                  // a CR inside a line is data
      {"\n\n", {"", ""}},                    // empty records count
      {"\x1a", {}},                          // only an end-of-file mark: empty
      {std::string("\x1a\0\x1a", 3), {}},    // marks and NULs only: empty
      {"a\r\n\x1a", {"a"}},                  // trailing mark is not a record
      {std::string("a\r\n\0\0", 5), {"a"}},  // trailing NULs neither
      {"a\x1a", {"a"}},                      // nor on the last line
      {"a\x1a\r\nb\r\n", {"a\x1a", "b"}},    // a mark that is not at the end is data
      {std::string("a\r\n\0b", 5), {"a", std::string("\0b", 2)}},
      {"a\r\n\x1a\r\n", {"a", "\x1a"}},
      {"\r", {""}},        // a lone CR is an empty last record
      {"a\r\x1a", {"a"}},  // the CR before the final marks goes too
      {"\r\x1a", {""}},
      {"a\x1a\r", {"a\x1a"}},  // marks before the final CR are data
  };
  for (const Case& c : cases) {
    EXPECT_EQ(all_records(c.bytes), c.records) << c.bytes;
    for (std::size_t chunk : {1, 2, 3, 65536})
      EXPECT_EQ(all_records_from_file(c.bytes, chunk), c.records) << c.bytes << " chunk " << chunk;
  }
}

// Records that cross the chunks of a file, long lines and long runs of marks, from bytes and
// from files read in small chunks, against the plain reading of the rules.
TEST(RecordInput, RandomBytesAgreeWithTheRules) {
  std::mt19937 random(20261231);
  const char alphabet[] = {'a', 'b', '\r', '\n', 26, 0};
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int pieces = std::uniform_int_distribution(0, 12)(random);
    for (int p = 0; p < pieces; ++p) {
      // A run of one character, sometimes long enough to pass the kept columns.
      const char c = alphabet[std::uniform_int_distribution(0, 5)(random)];
      const int run = std::uniform_int_distribution(0, 3)(random) == 0
                          ? std::uniform_int_distribution(250, 600)(random)
                          : std::uniform_int_distribution(1, 3)(random);
      bytes.append(static_cast<std::size_t>(run), c);
    }
    const auto expected = reference_records(bytes);
    ASSERT_EQ(all_records(bytes), expected) << round;
    for (std::size_t chunk : {5, 256, 257, 1000})
      ASSERT_EQ(all_records_from_file(bytes, chunk), expected) << round << " chunk " << chunk;
  }
}

TEST(RecordInput, VeryLongLineKeepsItsStartOnly) {
  std::string line(5'000'000, 'x');
  line.replace(0, 3, "abc");
  const auto records = all_records(line + "\r\nnext\r\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "abc" + std::string(RecordReader::kKeptColumns - 3, 'x'));
  EXPECT_EQ(records[1], "next");
  // A CR right after the kept columns is not kept either.
  EXPECT_EQ(all_records(std::string(RecordReader::kKeptColumns, 'y') + "\r\n")[0],
            std::string(RecordReader::kKeptColumns, 'y'));
  EXPECT_EQ(all_records_from_file(line + "\r\nnext\r\n", 4096), records);
  // Marks and NULs that end the file after a long record go, however many there are.
  EXPECT_EQ(all_records_from_file("abc" + std::string(1'000'000, '\0'), 4096),
            std::vector<std::string>{"abc"});
  const std::string nuls(300, '\0');
  EXPECT_EQ(all_records_from_file("abc" + nuls + "x", 100)[0], "abc" + nuls.substr(0, 253));
}

// One field read through the reader, as the engine reads it.
struct FieldCase {
  std::string record;
  Item item;
  ReadOutcome outcome;
  double value;  // integer or real
};

TEST(RecordInput, NumericFields) {
  const FieldCase cases[] = {
      // integers
      {"12", integer(2), ReadOutcome::ok, 12},
      {"3 ", integer(2), ReadOutcome::ok, 3},  // blanks are ignored, not zeros
      {" 3", integer(2), ReadOutcome::ok, 3},
      {"  ", integer(2), ReadOutcome::ok, 0},
      {"", integer(2), ReadOutcome::ok, 0},  // beyond the record: blanks
      {"-7", integer(2), ReadOutcome::ok, -7},
      {"+7", integer(2), ReadOutcome::ok, 7},
      {" - 7", integer(4), ReadOutcome::ok, -7},
      {"\t7", integer(2), ReadOutcome::ok, 7},  // a tab is a blank
      {"1 2 3", integer(5), ReadOutcome::ok, 123},
      {"x", integer(1), ReadOutcome::read_error, 0},
      {"1x", integer(2), ReadOutcome::read_error, 0},
      {"7-", integer(2), ReadOutcome::read_error, 0},  // the sign must lead
      {"-", integer(1), ReadOutcome::read_error, 0},
      {"1.", integer(2), ReadOutcome::read_error, 0},
      {"2147483647", integer(10), ReadOutcome::ok, 2147483647},
      {"-2147483648", integer(11), ReadOutcome::ok, -2147483648.0},
      {"2147483648", integer(10), ReadOutcome::read_error, 0},  // too large for 32 bits
      {"-2147483649", integer(11), ReadOutcome::read_error, 0},
      {"99999999999999999999", integer(20), ReadOutcome::read_error, 0},
      // reals with 0 implied decimals
      {"1 2 3 4   ", real(10, 0), ReadOutcome::ok, 1234},
      {"     1234.", real(10, 0), ReadOutcome::ok, 1234},
      {"      1234", real(10, 0), ReadOutcome::ok, 1234},
      {"1234.5", real(10, 0), ReadOutcome::ok, 1234.5},
      {"  27.", real(5, 0), ReadOutcome::ok, 27},
      {"27   ", real(5, 0), ReadOutcome::ok, 27},
      {"  275", real(5, 0), ReadOutcome::ok, 275},
      {" .00 ", real(5, 0), ReadOutcome::ok, 0},
      {"     ", real(5, 0), ReadOutcome::ok, 0},
      {"-.5", real(5, 0), ReadOutcome::ok, -0.5},
      {"+2.5", real(5, 0), ReadOutcome::ok, 2.5},
      {"1.2.3", real(5, 0), ReadOutcome::read_error, 0},
      {"abc", real(5, 0), ReadOutcome::read_error, 0},
      {".", real(5, 0), ReadOutcome::read_error, 0},
      {"-", real(5, 0), ReadOutcome::read_error, 0},
      {"1/2", real(5, 0), ReadOutcome::read_error, 0},
      {std::string("1\0", 2), real(5, 0), ReadOutcome::read_error, 0},
      // exponents
      {"1.5E2", real(10, 0), ReadOutcome::ok, 150},
      {"1.5D2", real(10, 0), ReadOutcome::ok, 150},
      {"1.5e-2", real(10, 0), ReadOutcome::ok, 0.015},
      {"15d+1", real(10, 0), ReadOutcome::ok, 150},
      {"2 E 1", real(10, 0), ReadOutcome::ok, 20},
      {"1.5E", real(10, 0), ReadOutcome::read_error, 0},
      {"1.5E+", real(10, 0), ReadOutcome::read_error, 0},
      {"1.5+2", real(10, 0), ReadOutcome::read_error, 0},
      {"E2", real(10, 0), ReadOutcome::read_error, 0},
      {"1E2.5", real(10, 0), ReadOutcome::read_error, 0},
      {"1E400", real(10, 0), ReadOutcome::read_error, 0},  // too large for a double
      {"9E99999999", real(10, 0), ReadOutcome::read_error, 0},
      {"1E-400", real(10, 0), ReadOutcome::ok, 0},  // too small: zero
      // five implied decimals, as in the model life tables
      {"  12345", real(7, 5), ReadOutcome::ok, 0.12345},
      {" .12345", real(7, 5), ReadOutcome::ok, 0.12345},
      {"0.12345", real(7, 5), ReadOutcome::ok, 0.12345},
      {"     12", real(7, 5), ReadOutcome::ok, 0.00012},
      {"1234567", real(7, 5), ReadOutcome::ok, 12.34567},
      {"12345E1", real(7, 5), ReadOutcome::ok, 1.2345},
      {"\t12\t345", real(7, 5), ReadOutcome::ok, 0.12345},  // tabs are blanks
      {"- 1 2", real(5, 1), ReadOutcome::ok, -1.2},
      // beyond the exact doubles: 20 digits, 2^53 + 1, far exponents
      {"12345678901234567890", real(20, 0), ReadOutcome::ok, 12345678901234567890.0},
      {"9007199254740993", real(16, 0), ReadOutcome::ok, 9007199254740992.0},
      {"9007199254740995", real(16, 0), ReadOutcome::ok, 9007199254740996.0},
      {"1E23", real(10, 0), ReadOutcome::ok, 1e23},
      {"7E-23", real(10, 0), ReadOutcome::ok, 7e-23},
      {"1.7976931348623157E308", real(25, 0), ReadOutcome::ok, 1.7976931348623157e308},
      {"2E-320", real(10, 0), ReadOutcome::ok, 2e-320},
      {"00000000000000000000001", real(23, 0), ReadOutcome::ok, 1},
  };
  for (const FieldCase& c : cases) {
    const std::string bytes = c.record + "\r\n";
    RecordReader reader(bytes);
    std::vector<InputValue> values;
    const ReadOutcome outcome = reader.read({c.item}, values);
    EXPECT_EQ(outcome, c.outcome) << "[" << c.record << "]";
    if (outcome != ReadOutcome::ok || c.outcome != ReadOutcome::ok) continue;
    const double got = c.item.kind == Item::Kind::integer ? values[0].integer : values[0].real;
    EXPECT_EQ(got, c.value) << "[" << c.record << "]";
  }
}

// Real fields built from their parts, against strtod of the exact decimal text
// "[-]digits e scale": the same double, bit for bit, and a read error only for an infinity.
TEST(RecordInput, RealFieldsMatchTheirDecimalTextExactly) {
  std::mt19937 random(1980);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  auto digits = [&](int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + pick(0, 9));
    return d;
  };
  auto blanks = [&] { return std::string(static_cast<std::size_t>(pick(0, 1) * pick(0, 2)), ' '); };
  for (int round = 0; round < 200000; ++round) {
    const int decimals = pick(0, 6);
    const char sign = "  +-"[pick(0, 3)];
    const std::string whole = digits(pick(0, 3) == 0 ? pick(0, 25) : pick(0, 7));
    const bool point = pick(0, 1) == 1;
    const std::string fraction = point ? digits(pick(0, 8)) : "";
    if (whole.empty() && fraction.empty()) continue;
    const int exponent_kind = pick(0, 5);
    const long exponent = exponent_kind < 3 ? 0 : pick(-40, 40) * (exponent_kind == 5 ? 9 : 1);
    std::string field = blanks();
    if (sign != ' ') field += sign;
    field += blanks() + whole + (point ? "." : "") + fraction;
    if (exponent_kind >= 3) {
      field += "EeDd"[pick(0, 3)];
      if (exponent < 0)
        field += '-';
      else if (pick(0, 1))
        field += '+';
      field += std::to_string(std::labs(exponent));
    }
    field += blanks();
    if (pick(0, 9) == 0) field.insert(static_cast<std::size_t>(pick(0, int(field.size()))), "\t");

    const long scale = exponent - (point ? long(fraction.size()) : decimals);
    const std::string text =
        (sign == '-' ? "-" : "") + whole + fraction + "e" + std::to_string(scale);
    const double expected = std::strtod(text.c_str(), nullptr);
    double got = -99;
    const bool ok = parse_real(field, decimals, got);
    ASSERT_EQ(ok, !std::isinf(expected)) << "[" << field << "] " << text;
    if (ok) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
          << "[" << field << "] d=" << decimals << " " << text;
    }
  }
}

TEST(RecordInput, CommaEndsAFieldAndShiftsTheRest) {
  struct Case {
    std::string record;
    Layout layout;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"2.5,3.1", repeat(7, {real(6, 0)}), {2.5, 3.1, 0, 0, 0, 0, 0}},
      {"1,2,3,4,5,6,7", repeat(7, {real(6, 0)}), {1, 2, 3, 4, 5, 6, 7}},
      {",5", repeat(2, {real(6, 0)}), {0, 5}},  // a field of nothing before the comma is 0
      {"1,22,333", repeat(3, {integer(4)}), {1, 22, 333}},
      // a skip starts right after the comma as well
      {"1,x22", {integer(4), skip(1), integer(4)}, {1, 22}},
      {"12345,6", {real(10, 0), real(1, 0)}, {12345, 6}},
  };
  for (const Case& c : cases) {
    RecordReader reader(c.record);
    std::vector<InputValue> values;
    ASSERT_EQ(reader.read(c.layout, values), ReadOutcome::ok) << c.record;
    std::vector<double> got;
    for (const auto& v : values) got.push_back(v.kind == Item::Kind::integer ? v.integer : v.real);
    EXPECT_EQ(got, c.values) << c.record;
  }
}

TEST(RecordInput, TextFieldsAndLayouts) {
  const std::string bytes = "short\r\n" + std::string(80, 'T') + "\r\nA\r\n\r\n";
  RecordReader reader(bytes);
  std::vector<InputValue> values;
  ASSERT_EQ(reader.read({text(72)}, values), ReadOutcome::ok);
  EXPECT_EQ(values[0].text, "short" + std::string(67, ' '));
  ASSERT_EQ(reader.read({text(72)}, values), ReadOutcome::ok);
  EXPECT_EQ(values[0].text, std::string(72, 'T'));  // columns 73-80 are ignored
  // A layout across records: a record break moves on to the next record.
  ASSERT_EQ(reader.read({text(1), record_break(), text(1)}, values), ReadOutcome::ok);
  EXPECT_EQ(values[1].text, " ");
  EXPECT_EQ(reader.read({text(1)}, values), ReadOutcome::end_of_file);
}

TEST(RecordInput, EndOfFileInsideALayout) {
  RecordReader reader("a\r\nb\r\n");
  std::vector<InputValue> values;
  EXPECT_EQ(reader.read({text(1), record_break(), text(1), record_break(), text(1)}, values),
            ReadOutcome::end_of_file);
}

TEST(RecordOutput, RealFields) {
  struct Case {
    double value;
    int width, decimals;
    std::string text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.123, 10, 3, "      .123"},
      {0, 10, 3, "      .000"},
      {0.999, 4, 3, ".999"},
      {double(0.999f), 4, 3, ".999"},
      {1.0, 4, 3, "****"},
      {0.9996, 4, 3, "****"},  // rounds to 1.000
      {0.9995, 4, 3, "****"},  // the double is just above the half
      {0.99949, 4, 3, ".999"},
      {1234, 15, 0, "          1234."},
      {0, 15, 0, "             0."},
      {27, 5, 2, "27.00"},
      {26.5, 5, 2, "26.50"},
      // rounding of the exact decimal expansion, halves away from zero
      {0.0004, 10, 3, "      .000"},
      {0.0005, 10, 3, "      .001"},  // 0.000500000000000000010...
      {0.0045, 10, 3, "      .004"},  // 0.004499999999999999659...
      {0.125, 10, 2, "       .13"},   // an exact half: away from zero
      {0.375, 10, 2, "       .38"},
      {2.25, 4, 1, " 2.3"},
      {2.35, 4, 1, " 2.4"},  // 2.35000000000000008882
      {2.45, 4, 1, " 2.5"},  // 2.45000000000000017763
      {0.05, 4, 1, "  .1"},  // 0.05000000000000000277
      {0.15, 4, 1, "  .1"},  // 0.14999999999999999445
      {9.96, 4, 1, "10.0"},
      {99.96, 4, 1, "****"},
      {1.43211, 4, 1, " 1.4"},
      {12.3, 4, 1, "12.3"},
      {1978.609557, 6, 1, "1978.6"},
      {1978.281667, 6, 1, "1978.3"},
      {19999.96, 6, 1, "******"},
      {-1.25, 5, 1, " -1.3"},
      {-0.5, 4, 1, " -.5"},
      {-0.0004, 5, 3, "-.000"},  // a negative value keeps its sign
      {-0.0, 4, 1, "  .0"},      // a zero does not
      {-12.3, 4, 1, "****"},
      {0.0457, 20, 3, "                .046"},
      {1e300, 10, 3, "**********"},
      {5e-324, 10, 3, "      .000"},
      {inf, 4, 1, "****"},
      {-inf, 4, 1, "****"},
      {std::nan(""), 6, 1, "******"},
      {0.5, 3, 0, " 1."},
      {0.49999999999999994, 3, 0, " 0."},
      {-0.5, 3, 0, "-1."},
      {1e20, 25, 2, " 100000000000000000000.00"},  // beyond 64 bits once scaled
      {18446744073709551615.0, 22, 0, " 18446744073709551616."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_real(c.value, c.width, c.decimals), c.text)
        << c.value << " w=" << c.width << " d=" << c.decimals;
}

// The formatter against the exact decimal expansion printf gives, over values of every
// magnitude, values next to the halves of each rounding and whole numbers near 2^64.
TEST(RecordOutput, RealFieldsAgreeWithTheExactExpansion) {
  std::mt19937_64 random(42);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  auto check = [&](double value, int width, int decimals) {
    ASSERT_EQ(format_real(value, width, decimals), format_real_by_printf(value, width, decimals))
        << std::hexfloat << value << " w=" << width << " d=" << decimals;
  };
  for (int round = 0; round < 300000; ++round) {
    const int decimals = pick(0, 3) == 0 ? pick(0, 21) : pick(0, 4);
    const int width = pick(1, 30);
    double value;
    switch (round % 4) {
      case 0:  // any finite double
        do value = std::bit_cast<double>(random());
        while (!std::isfinite(value));
        break;
      case 1:  // the magnitudes of a report
        value = std::ldexp(std::uniform_real_distribution(0.5, 1.0)(random), pick(-30, 70));
        break;
      case 2: {  // at and next to a half of the last decimal
        const double half = (double(pick(0, 1'000'000)) + 0.5) / std::pow(10.0, decimals);
        value = std::nextafter(half, pick(0, 1) ? 0.0 : 1e300);
        if (pick(0, 2) == 0) value = half;
        break;
      }
      default:  // whole numbers around 2^64 once scaled
        value =
            std::ldexp(1.0, pick(55, 66)) / std::pow(10.0, decimals) * (1 + pick(-8, 8) * 1e-16);
        break;
    }
    if (pick(0, 1)) value = -value;
    check(value, width, decimals);
  }
  for (double v : {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 0.5, 1.5, 0.05, 0.95, 9.5})
    for (int d = 0; d <= 21; ++d) check(v, 25, d);
}

TEST(RecordOutput, IntegerFields) {
  EXPECT_EQ(format_integer(9, 4), "   9");
  EXPECT_EQ(format_integer(0, 4), "   0");
  EXPECT_EQ(format_integer(-5, 4), "  -5");
  EXPECT_EQ(format_integer(1980, 4), "1980");
  EXPECT_EQ(format_integer(12345, 4), "****");
  EXPECT_EQ(format_integer(-999, 4), "-999");
  EXPECT_EQ(format_integer(-1000, 4), "****");
  EXPECT_EQ(format_integer(-2147483648LL, 4), "****");
}

TEST(RecordOutput, LayoutsAndRecordBreaks) {
  StringSink out;
  write(out, {record_break(), record_break(), skip(4), literal("A"), record_break(), record_break(),
              skip(4), literal("B")});
  EXPECT_EQ(out.text, "\r\n\r\n    A\r\n\r\n    B\r\n");

  out.text.clear();
  write(out, {});  // an empty layout: one empty line
  write(out, {literal("1")});
  write(out, {skip(2), text(5), literal("|"), integer(3), real(6, 2), skip(3)},
        {"abcdefg", 42, 3.14159});
  EXPECT_EQ(out.text, "\r\n1\r\n  abcde| 42  3.14   \r\n");

  // A value list shorter than the layout ends it at the first field without a value.
  out.text.clear();
  write(out, {literal("A"), integer(3), literal("B"), integer(3), literal("C")}, {7});
  EXPECT_EQ(out.text, "A  7B\r\n");
}

}  // namespace
}  // namespace zelk::records
