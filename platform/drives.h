#pragma once
// Lettered drives A to D, each a folder of the machine folder. A name typed by the user is a
// name, never a path. Names are compared without regard to letter case. Text files are read
// and written line by line with CR LF. Every failure is thrown as a numbered Failure.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace platform {

// Where each drive letter lives. By default drive X is the folder X of the machine folder;
// the machine folder's file drives.cfg may point a letter elsewhere (lines such as
// "A=/home/me/census"). The current drive at start is C.
struct DriveMap {
  std::array<std::filesystem::path, 4> folders;  // A, B, C, D
  char current = 'C';
};
DriveMap read_drive_map(const std::filesystem::path& machine_folder);

class TextFile {
 public:
  // One line without its line end (CR LF, or LF alone); false at end of file. An end-of-file
  // mark (character 26) ends the data.
  bool read_line(std::string& line);
  // True when no line is left to read.
  bool at_end();
  void write(std::string_view text);
  void write_line(std::string_view text);  // text, then CR LF
  const std::filesystem::path& path() const { return path_; }
  bool for_writing() const { return writing_; }

 private:
  friend class Drives;
  TextFile() = default;
  std::filesystem::path path_;
  std::filesystem::path final_path_;  // set for a staged replacement
  std::fstream stream_;
  bool writing_ = false;
  char drive_ = 0;
  std::uintmax_t written_ = 0;
};

class Drives {
 public:
  explicit Drives(DriveMap map);
  ~Drives();

  char current() const { return current_; }
  // 68 for a letter that is not a drive, 71 when the drive's folder is missing.
  void set_current(char letter);
  std::filesystem::path folder(char letter) const;

  // A file spec is "X:name" or a bare "name" on the current drive. Resolves it to the file
  // in the drive's folder, matching an existing name without regard to case.
  std::filesystem::path resolve(std::string_view spec) const;

  // Opens for reading: 53 when the file does not exist, 55 when it is already open.
  TextFile& open_input(std::string_view spec);
  // Creates or replaces the file (cut to length 0).
  TextFile& open_output(std::string_view spec);
  // Writes a new file beside the old one; close() moves it over the old one only when it is
  // complete, so a failure part way leaves the old file unchanged.
  TextFile& open_replacement(std::string_view spec);
  // Flushes and closes; a staged replacement is moved into place here.
  void close(TextFile& file);
  // Closes without failing; a staged replacement that is not complete is discarded.
  void abandon(TextFile& file);
  void close_all();
  void remove(std::string_view spec);
  // The file names on a drive, sorted without regard to case.
  std::vector<std::string> list(char letter) const;

  // Conditions a diskette drive can be in; tests use them and so can the machine's owner.
  void set_write_protected(char letter, bool on);
  // A disk that holds at most this many bytes written by NUVIR; none for no limit.
  void set_capacity(char letter, std::optional<std::uintmax_t> bytes);

 private:
  friend class TextFile;
  int index(char letter) const;  // throws 68
  std::array<std::filesystem::path, 4> folders_;
  std::array<bool, 4> write_protected_{};
  std::array<std::optional<std::uintmax_t>, 4> capacity_{};
  char current_ = 'C';
  std::vector<std::unique_ptr<TextFile>> open_;
};

}  // namespace platform
