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
#include <utility>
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

class Drives;

class TextFile {
 public:
  // One line without its line end (CR LF, or LF alone); false at end of file. An end-of-file
  // mark (character 26) ends the data. A last line without a line end is still a line.
  bool read_line(std::string& line);
  // True when no line is left to read.
  bool at_end();
  // Writes go straight to the file, so a full or write-protected disk fails the write itself.
  void write(std::string_view text);
  void write_line(std::string_view text);  // text, then CR LF
  // The file as named (for a replacement, the file it will replace).
  const std::filesystem::path& path() const { return path_; }
  bool for_writing() const { return writing_; }

  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

 private:
  friend class Drives;
  TextFile() = default;
  bool fill();
  void fail(int number);

  std::filesystem::path path_;
  std::filesystem::path target_;  // where a replacement goes (path_ or, through a link, its file)
  std::filesystem::path staged_;  // set for a staged replacement
  int fd_ = -1;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool writing_ = false;
  int failed_ = 0;  // the failure of a write; a staged replacement is then never moved in
  char drive_ = 0;
  std::uintmax_t written_ = 0;
  Drives* drives_ = nullptr;
};

// The failure number of a system error (errno): ENOENT 53, ENOTDIR 76, ENOSPC and EDQUOT 61,
// EACCES, EPERM and EROFS 70, ENXIO, ENODEV and ENOMEDIUM 71, EIO 57, EBADF 52, a name the
// file system refuses 64; any other error 57.
int failure_from_errno(int error);

// Names of the staged replacements; listings and name matching pass over them.
inline constexpr std::string_view kStagingPrefix = ".nuvir-staged-";
// Names of the work recovered from a session that ended before it was saved (the prefix, then
// the data set's name); listings pass over them.
inline constexpr std::string_view kRecoveryPrefix = ".nuvir-recovered-";

class Drives {
 public:
  explicit Drives(DriveMap map);
  ~Drives();
  Drives(const Drives&) = delete;
  Drives& operator=(const Drives&) = delete;

  char current() const { return current_; }
  // 68 for a letter that is not a drive, 71 when the drive's folder is missing.
  void set_current(char letter);
  std::filesystem::path folder(char letter) const;

  // A file spec is "X:name" or a bare "name" on the current drive. Resolves it to the file
  // in the drive's folder, matching an existing name without regard to case (a new file
  // keeps the name as given). 68 for a letter that is not a drive, 71 when the drive's
  // folder is missing, 64 for a name that is not a plain file name: empty, ".", "..", with
  // a path separator, a colon or a control character, or a link leading out of the folder.
  std::filesystem::path resolve(std::string_view spec) const;

  // Opens for reading: 53 when the file does not exist, 55 when it is already open.
  TextFile& open_input(std::string_view spec);
  // Creates or replaces the file (cut to length 0): 70 on a write-protected drive.
  TextFile& open_output(std::string_view spec);
  // Writes a new file beside the old one; close() moves it over the old one only when it is
  // complete, so a failure part way leaves the old file unchanged.
  TextFile& open_replacement(std::string_view spec);
  // Closes; a staged replacement is moved into place here. A replacement whose writing
  // failed is discarded and its failure thrown again; the file is closed either way.
  // 52 for a file that is not open.
  void close(TextFile& file);
  // Closes without failing; a staged replacement that is not complete is discarded.
  void abandon(TextFile& file);
  void close_all();
  // Deletes the file: 53 when it does not exist, 55 while it is open, 70 when protected.
  void remove(std::string_view spec);
  // The file names on a drive, sorted without regard to case; folders, staged replacements
  // and recovered work are left out.
  std::vector<std::string> list(char letter) const;

  // Conditions a diskette drive can be in; tests use them and so can the machine's owner.
  void set_write_protected(char letter, bool on);
  // A disk that holds at most this many bytes written by NUVIR; none for no limit.
  void set_capacity(char letter, std::optional<std::uintmax_t> bytes);

 private:
  friend class TextFile;
  int index(char letter) const;  // throws 68
  int ready(char letter) const;  // index, and 71 when the drive's folder is missing
  std::filesystem::path resolve_on(int drive, std::string_view name) const;
  std::pair<int, std::filesystem::path> locate(std::string_view spec) const;
  void refuse_if_open(const std::filesystem::path& path) const;  // 55
  void refuse_if_protected(int drive) const;                     // 70
  void check_room(int drive, std::uintmax_t bytes) const;        // 61
  TextFile& adopt(std::unique_ptr<TextFile> file);
  std::unique_ptr<TextFile> release(TextFile& file);

  std::array<std::filesystem::path, 4> folders_;
  std::array<bool, 4> write_protected_{};
  std::array<std::optional<std::uintmax_t>, 4> capacity_{};
  char current_ = 'C';
  std::vector<std::unique_ptr<TextFile>> open_;
  unsigned staged_count_ = 0;
};

}  // namespace platform
