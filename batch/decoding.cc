#include "batch/decoding.h"

#ifdef NUVIR_GZIP
#include <zlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "batch/population.h"
#include "batch/text.h"
#include "engine/records.h"

namespace zelk::analysis {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

// Windows-1252's characters of 0x80..0x9F; 0 where it has none (read as Latin-1 there).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Where the last character of `bytes` begins when its bytes are not all there; else its size.
std::size_t complete_part(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace

bool encoding_named(std::string_view name, Encoding& encoding) {
  for (std::string_view n : {"utf-8", "utf8"})
    if (equal_ignoring_case(name, n)) return (encoding = Encoding::utf8), true;
  for (std::string_view n : {"windows-1252", "cp1252"})
    if (equal_ignoring_case(name, n)) return (encoding = Encoding::windows_1252), true;
  for (std::string_view n : {"latin1", "latin-1", "iso-8859-1"})
    if (equal_ignoring_case(name, n)) return (encoding = Encoding::latin1), true;
  return false;
}

DecodedText::DecodedText(int fd, std::string name, std::string prefix, Encoding encoding)
    : fd_(fd), name_(std::move(name)), prefix_(std::move(prefix)), encoding_(encoding) {}

#ifdef NUVIR_GZIP
struct DecodedText::Inflater {
  z_stream zip{};
  bool end = false;    // of a member: another may follow
  std::string zipped;  // read, not yet inflated
  Inflater(const std::string& name) {
    if (inflateInit2(&zip, 15 + 16) != Z_OK) throw FileError(name + ": cannot be inflated");
  }
  ~Inflater() { inflateEnd(&zip); }
};
#else
// Built without zlib (the page in the browser, which unpacks gzip before it hands a file on).
struct DecodedText::Inflater {
  explicit Inflater(const std::string& name) {
    throw FileError(name + ": a gzip file, which this build does not unpack; gunzip it first");
  }
};
#endif

DecodedText::~DecodedText() = default;

std::size_t DecodedText::raw(char* into, std::size_t size) {
  if (prefix_at_ < prefix_.size()) {
    const std::size_t n = std::min(size, prefix_.size() - prefix_at_);
    std::memcpy(into, prefix_.data() + prefix_at_, n);
    prefix_at_ += n;
    return n;
  }
  if (fd_ < 0) return 0;
  const ssize_t n = records::read_some(fd_, into, size);
  if (n < 0) throw FileError(name_ + ": cannot be read: " + std::strerror(errno));
  return static_cast<std::size_t>(n);
}

// The file's bytes, inflated when it is gzipped: members one after another, as gzip writes
// them when files are joined.
std::size_t DecodedText::inflated(char* into, std::size_t size) {
  if (!gzip_) return raw(into, size);
#ifdef NUVIR_GZIP
  z_stream& zip = gzip_->zip;
  zip.next_out = reinterpret_cast<Bytef*>(into);
  zip.avail_out = static_cast<uInt>(size);
  while (zip.avail_out == size) {
    if (zip.avail_in == 0) {
      gzip_->zipped.resize(kChunk);
      const std::size_t n = raw(gzip_->zipped.data(), kChunk);
      if (n == 0) {
        if (!gzip_->end && fd_ >= 0) throw FileError(name_ + ": the gzip data ends early");
        break;
      }
      zip.next_in = reinterpret_cast<Bytef*>(gzip_->zipped.data());
      zip.avail_in = static_cast<uInt>(n);
    }
    if (gzip_->end) {  // another member follows
      inflateReset(&zip);
      gzip_->end = false;
    }
    const int status = inflate(&zip, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      gzip_->end = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      throw FileError(name_ + ": the gzip data is damaged");
    }
  }
  return size - zip.avail_out;
#else
  return 0;
#endif
}

void DecodedText::start() {
  started_ = true;
  char head[2];
  std::size_t n = 0;
  while (n < 2) {
    const std::size_t got = raw(head + n, 2 - n);
    if (got == 0) break;
    n += got;
  }
  prefix_ = std::string(head, n) + prefix_.substr(prefix_at_);
  prefix_at_ = 0;
  if (n == 2 && static_cast<unsigned char>(head[0]) == 0x1F &&
      static_cast<unsigned char>(head[1]) == 0x8B) {
    gzip_ = std::make_unique<Inflater>(name_);
  }
  // The first bytes of the text tell UTF-16 by its byte order mark.
  char first[2];
  n = 0;
  while (n < 2) {
    const std::size_t got = inflated(first + n, 2 - n);
    if (got == 0) break;
    n += got;
  }
  const std::string_view bom(first, n);
  if (bom == "\xFF\xFE") {
    utf16_ = 1;
  } else if (bom == "\xFE\xFF") {
    utf16_ = 2;
  } else {
    decode(bom);
  }
}

void DecodedText::utf16(std::string_view bytes) {
  carry_ += bytes;
  std::size_t i = 0;
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(carry_[at]);
    const auto b = static_cast<unsigned char>(carry_[at + 1]);
    return static_cast<char32_t>(utf16_ == 1 ? a | (b << 8) : (a << 8) | b);
  };
  while (i + 2 <= carry_.size()) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 4 > carry_.size()) break;  // its pair comes with the next read
      const char32_t low = unit(i + 2);
      c = low >= 0xDC00 && low <= 0xDFFF ? 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
      i += low >= 0xDC00 && low <= 0xDFFF ? 4 : 2;
    } else {
      i += 2;
    }
    append_utf8(out_, c >= 0xDC00 && c <= 0xDFFF ? 0xFFFD : c);
  }
  carry_.erase(0, i);
}

void DecodedText::single_byte(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    const char16_t mapped = c >= 0x80 && c < 0xA0 && encoding_ == Encoding::windows_1252
                                ? kWindows1252[c - 0x80]
                                : char16_t{0};
    append_utf8(out_, mapped ? mapped : c);
  }
}

// Text that is not UTF-8 is taken as Windows-1252 while no character beyond ASCII has been
// read as UTF-8; after one has, the reader's check of its fields names where it fails.
void DecodedText::decode(std::string_view bytes) {
  if (utf16_) return utf16(bytes);
  if (encoding_ == Encoding::windows_1252 || encoding_ == Encoding::latin1)
    return single_byte(bytes);
  if (encoding_ == Encoding::utf8) return static_cast<void>(out_ += bytes);
  carry_ += bytes;
  const std::size_t whole = bytes.empty() ? carry_.size() : complete_part(carry_);
  const std::string_view text(carry_.data(), whole);
  if (valid_utf8(text)) {
    for (const char c : text) non_ascii_ |= static_cast<unsigned char>(c) >= 0x80;
    out_ += text;
    carry_.erase(0, whole);
    return;
  }
  // The characters before the first that is not UTF-8: any of them beyond ASCII says that
  // the file is UTF-8 with a fault.
  for (std::size_t i = 0; i < whole && !non_ascii_;) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (c < 0x80) {
      ++i;
    } else if (valid_utf8(text.substr(i, length))) {
      non_ascii_ = true;
    } else {
      break;
    }
  }
  if (non_ascii_) {
    out_ += carry_;
  } else {
    encoding_ = Encoding::windows_1252;
    notice_ = name_ + ": not UTF-8 text; read as Windows-1252 (--encoding tells otherwise)";
    single_byte(carry_);
  }
  carry_.clear();
}

// As much as is asked while the file lasts: the reader looks for the delimiter in its first read.
std::size_t DecodedText::read(char* into, std::size_t size) {
  if (!started_) start();
  out_.erase(0, out_at_);
  out_at_ = 0;
  // From a pipe, what has come: a whole first line at least, so the delimiter can be told.
  while (!ended_ && out_.size() < size &&
         (out_.empty() || (!first_line_ && out_.find('\n') == std::string::npos))) {
    char chunk[kChunk];
    const std::size_t n = inflated(chunk, sizeof chunk);
    if (n == 0) {  // a character the end cut goes as it is
      ended_ = true;
      if (utf16_) carry_.clear();
      if (!carry_.empty()) decode({});
      carry_.clear();
    } else {
      decode(std::string_view(chunk, n));
    }
    if (out_.find('\0') != std::string::npos)
      throw FileError(name_ + ": a binary file, not text (a CSV or a data set file)");
  }
  first_line_ = true;
  const std::size_t n = std::min(size, out_.size());
  std::memcpy(into, out_.data(), n);
  out_at_ = n;
  return n;
}

std::string DecodedText::take_notice() {
  return std::exchange(notice_, std::string());
}

}  // namespace zelk::analysis
