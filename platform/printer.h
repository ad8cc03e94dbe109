#pragma once
// The line printer: a byte sink with a line width. With width 80 the printer folds a line
// after 80 characters (a CR LF goes out before the 81st); with width 0 lines go out
// unbroken. CR and LF start a new line; other control bytes (below 32) take no column.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class Printer {
 public:
  virtual ~Printer() = default;
  void send(std::string_view bytes);
  void set_width(int columns) { width_ = columns; }
  int width() const { return width_; }

 protected:
  virtual void write_raw(std::string_view bytes) = 0;

 private:
  int width_ = 80;
  int column_ = 0;
};

// Appends every byte to a file (by default PRN in the machine folder). Pointing that path at a
// printer device, or at a pipe read by lpr, sends the bytes to a real printer.
// The file is opened on the first byte and kept open; a failure to open or write it is
// thrown as a Failure numbered like a file's (a missing folder 76, a full disk 61 ...).
class FilePrinter final : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;
  const std::filesystem::path& path() const { return path_; }

 protected:
  void write_raw(std::string_view bytes) override;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Keeps the bytes in memory, for tests.
class MemoryPrinter final : public Printer {
 public:
  const std::string& bytes() const { return bytes_; }

 protected:
  void write_raw(std::string_view bytes) override { bytes_.append(bytes); }

 private:
  std::string bytes_;
};

}  // namespace platform
