#pragma once
// The bytes of a text file as UTF-8, whatever wrapped or encoded them: gzip (known by its
// magic bytes), UTF-16 with a byte order mark, Windows-1252 or Latin-1. Under the delimited
// reader, so that the fields and populations above it know none of this.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zelk::analysis {

enum class Encoding {
  detect,        // UTF-8; text that is not, Windows-1252 (with a notice)
  utf8,          // as given; bytes that are not UTF-8 are the reader's error
  windows_1252,  // Excel's "CSV" in Western Europe and the Americas
  latin1,        // ISO 8859-1
};

// "utf-8", "windows-1252", "latin1" (any case, also "cp1252", "iso-8859-1"); false otherwise.
bool encoding_named(std::string_view name, Encoding& encoding);

class DecodedText {
 public:
  // `prefix` holds the file's first bytes, already taken from `fd`; a negative `fd` has
  // none after them (a gzip stream may then end early: the start of a file, to look at).
  DecodedText(int fd, std::string name, std::string prefix, Encoding encoding);
  ~DecodedText();
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;

  // Up to `size` bytes of UTF-8 text into `into`; 0 at the end. Throws FileError when the
  // file cannot be read, its gzip data is damaged, or it holds NUL bytes (a binary file).
  std::size_t read(char* into, std::size_t size);
  // A line for standard error about how the file was read (once), else empty.
  std::string take_notice();

 private:
  std::size_t raw(char* into, std::size_t size);  // the file's bytes, through gzip
  std::size_t inflated(char* into, std::size_t size);
  void start();
  void decode(std::string_view bytes);
  void utf16(std::string_view bytes);
  void single_byte(std::string_view bytes);

  int fd_;
  std::string name_;
  std::string prefix_;
  std::size_t prefix_at_ = 0;
  Encoding encoding_;
  bool started_ = false;
  bool ended_ = false;
  bool first_line_ = false;  // given: later reads need no whole line
  struct Inflater;           // zlib's, where the build has it
  std::unique_ptr<Inflater> gzip_;
  int utf16_ = 0;           // 1: little-endian, 2: big-endian
  bool non_ascii_ = false;  // valid UTF-8 beyond ASCII seen: Windows-1252 no longer fits
  std::string carry_;       // bytes of a character the last read cut
  std::string out_;         // decoded, not yet given
  std::size_t out_at_ = 0;
  std::string notice_;
};

}  // namespace zelk::analysis
