#pragma once
// Fixed-column records: the only place where columns are parsed or formatted. Every read and
// write of the engine is a layout, a list of items much like a FORMAT statement.
//
// Failures: a read gives a ReadOutcome; a file that cannot be read is the outcome file_error,
// with the reader's file_fault(). Nothing here throws but running out of memory and a write
// whose values do not match its layout (a fault of the program, std::logic_error).
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// A file that cannot be opened, read or written: it ends a run, whose console then shows the
// message and whose exit status is non-zero.
struct FileFault {
  std::string message;
};

}  // namespace zelk

namespace zelk::records {

struct Item {
  enum class Kind { text, integer, real, skip, literal, record_break };
  Kind kind;
  int width = 0;
  int decimals = 0;
  std::string_view literal = {};
};

inline Item text(int width) {
  return {Item::Kind::text, width};
}
inline Item integer(int width) {
  return {Item::Kind::integer, width};
}
inline Item real(int width, int decimals) {
  return {Item::Kind::real, width, decimals};
}
inline Item skip(int columns) {
  return {Item::Kind::skip, columns};
}
inline Item literal(std::string_view s) {
  return {Item::Kind::literal, 0, 0, s};
}
inline Item record_break() {
  return {Item::Kind::record_break};
}

using Layout = std::vector<Item>;

Layout operator+(Layout a, const Layout& b);
Layout repeat(int times, const Layout& group);

// ---- Input ----

// read(2) of at most `size` bytes, begun again when a signal interrupts it: the bytes read, 0
// at the end, or -1 with errno set.
ssize_t read_some(int fd, char* buffer, std::size_t size);
// Appends what `fd` gives, a chunk at a time, until `enough(bytes)` or the end of the file;
// false when a read fails (errno says why).
bool read_until(int fd, std::string& bytes, const std::function<bool(const std::string&)>& enough);

enum class ReadOutcome {
  ok,
  end_of_file,
  read_error,  // a field that is not a number that fits it: see RecordReader::fault()
  file_error,  // the file could not be read: see RecordReader::file_fault()
};

struct InputValue {
  Item::Kind kind = Item::Kind::text;
  std::string text;
  std::int32_t integer = 0;
  double real = 0;
};

// Reads records (lines) from bytes in memory or from an open file: LF or CR LF ends a record,
// a last record without a line end counts, and a run of end-of-file marks (26) and NULs at the
// very end is not data. Only the first kKeptColumns characters of a record are kept; no layout
// reaches that far, so a line of any length costs no memory.
class RecordReader {
 public:
  static constexpr std::size_t kKeptColumns = 256;
  static constexpr std::size_t kChunk = std::size_t{1} << 16;

  // The records of `bytes`, which must outlive the reader.
  explicit RecordReader(std::string_view bytes);
  // The records of the file open on `fd` (not closed by the reader), read `chunk` bytes at a
  // time, so a small file takes one read; fd -1 reads as an empty file. A read that fails
  // (a folder, a disk fault) is no end of file: from then on every read gives file_error, and
  // file_fault() names `name` and the system's cause.
  RecordReader(int fd, std::string name, std::size_t chunk = kChunk);

  // One layout; its end skips the rest of the record. `values` receives one entry per text,
  // integer or real item read.
  ReadOutcome read(const Layout& layout, std::vector<InputValue>& values);

  // The next record (at most kKeptColumns characters), valid until the next call; false at
  // end of file or when the file could not be read.
  bool next_record(std::string_view& record);

  // Where the last read that ended with a read error failed: the field's columns (from 1)
  // and its characters as they stood.
  struct Fault {
    int first_column = 0;
    int last_column = 0;
    std::string field;
  };
  const Fault& fault() const { return fault_; }
  // Why the file could not be read; nothing while every read has succeeded.
  const std::optional<FileFault>& file_fault() const { return file_fault_; }

 private:
  bool refill();

  int fd_ = -1;
  std::string name_;
  std::size_t chunk_ = 0;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
  // A record that crosses a chunk boundary: its first kKeptColumns + 1 characters.
  std::string carry_;
  Fault fault_;
  std::optional<FileFault> file_fault_;
};

// Field parsers, given the field's characters (commas already dealt with by the reader);
// blanks and tabs anywhere in the field are ignored. False means a read error.
bool parse_integer(std::string_view field, std::int32_t& value);
bool parse_real(std::string_view field, int decimals, double& value);

// ---- Output ----

struct Value {
  enum class Kind { text, integer, real };
  Value(std::string_view s) : kind(Kind::text), text(s) {}
  Value(const char* s) : kind(Kind::text), text(s) {}
  Value(const std::string& s) : kind(Kind::text), text(s) {}
  Value(int i) : kind(Kind::integer), integer(i) {}
  Value(double r) : kind(Kind::real), real(r) {}
  Kind kind;
  std::string_view text;
  std::int64_t integer = 0;
  double real = 0;
};

std::string format_integer(std::int64_t value, int width);
// The exact decimal expansion of `value` rounded to `decimals` places, halves away from zero;
// no zero before the point when decimals > 0; asterisks when too wide or not finite.
std::string format_real(double value, int width, int decimals);
// The same from the exact decimal expansion that printf gives: slow, and the way for values
// whose scaled digits do not fit 64 bits.
std::string format_real_by_printf(double value, int width, int decimals);

// Where written lines go. Lines are given without their line end.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void write_line(std::string_view line) = 0;
};

// Collects lines with CR LF ends, as they would stand in the file.
class StringSink : public LineSink {
 public:
  void write_line(std::string_view line) override;
  std::string text;
};

// Writes one layout. A value list shorter than the layout's fields ends the layout at the
// first field that has no value.
void write(LineSink& sink, const Layout& layout, const std::vector<Value>& values = {});

}  // namespace zelk::records
