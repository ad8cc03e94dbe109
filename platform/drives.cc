/*
 * Turns a typed file spec into a path inside one of four folders and opens, replaces, deletes and
 * lists files there, throwing refusals as a numbered Failure. Opening and removal start in locate,
 * which picks the drive, checks the name and matches it against the folder. An opened TextFile
 * belongs to open_ until close or abandon takes it out; the caller holds only a reference, which
 * is dead after that. Each write asks the owning Drives again about protection and room. A
 * replacement is written to a staged file, which close renames over the old one.
 */
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kEndOfFile = 26;
constexpr std::size_t kReadChunk = 64 * 1024;

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

// Orders by upper-cased characters, then puts the shorter name first, so "AB" comes before "abc".
// Names equal but for case fall back to byte order, which keeps the sorted result the same
// whatever order the folder is read in.
bool before_ignoring_case(const std::string& a, const std::string& b) {
  const auto n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool is_staged(std::string_view name) {
  return name.substr(0, kStagingPrefix.size()) == kStagingPrefix;
}

// Wider than is_staged: listings use this one, while name matching passes over staged files only,
// so recovered work can still be reached by its name.
bool is_hidden(std::string_view name) {
  return is_staged(name) || name.substr(0, kRecoveryPrefix.size()) == kRecoveryPrefix;
}

[[noreturn]] void throw_failure(int number, const std::string& what) {
  throw Failure(number, what);
}

[[noreturn]] void throw_errno(int error, const fs::path& path) {
  throw Failure(failure_from_errno(error), path.string() + ": " + std::strerror(error));
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A typed name must name one entry of the drive's folder and nothing else.
void check_plain_name(std::string_view name) {
  const bool bad = name.empty() || name == "." || name == ".." ||
                   std::any_of(name.begin(), name.end(), [](char c) {
                     // Without the cast, a byte above 127 would be negative where char is signed
                     // and would be refused as a control character.
                     const auto u = static_cast<unsigned char>(c);
                     return c == '/' || c == '\\' || c == ':' || u < 32 || u == 127;
                   });
  if (bad) throw_failure(failure::kBadFileName, "bad file name: " + std::string(name));
}

// Purely a comparison of path text, so both paths must be canonical already. For folder /m/A, the
// path /m/B/x gives ../B/x and is outside; the folder itself gives "." and does not count as
// inside.
bool inside(const fs::path& folder, const fs::path& p) {
  const fs::path rel = p.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// The file a name in the folder stands for: itself, or for a link, the file it finally leads
// to (followed by hand, so that a dangling link is caught too), which must lie inside.
fs::path within(const fs::path& folder, const fs::path& p) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
  // The folder may itself be reached through a link, so it is made canonical before the link's
  // target is compared with it.
  const fs::path base = fs::canonical(folder, ec);
  if (ec) throw_errno(ec.value(), folder);
  auto refuse = [&] {
    throw_failure(failure::kBadFileName, p.string() + " leads out of its drive");
  };
  fs::path at = p;
  for (int hops = 0; fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
    fs::path next = fs::read_symlink(at, ec);
    // The hop limit ends a ring of links, which would otherwise keep this loop going.
    if (ec || hops > 40) refuse();
    // A relative link is read from the folder that holds the link, not from the working directory.
    if (next.is_relative()) next = at.parent_path() / next;
    at = fs::weakly_canonical(next, ec);
    if (ec) refuse();
  }
  if (!inside(base, at)) refuse();
  return at;
}

bool is_folder(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A single write may take only part of the bytes, so the loop goes on with the rest; a call
// interrupted by a signal is simply repeated.
void write_all(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// ENOENT is taken as a missing file. The callers that create a file turn it into kPathNotFound
// themselves before they come here.
int failure_from_errno(int error) {
  switch (error) {
    case ENOENT:
      return failure::kFileNotFound;
    case ENOTDIR:
      return failure::kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ELOOP:
    case EILSEQ:
      return failure::kBadFileName;
    case EBADF:
      return failure::kBadFileNameOrNumber;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return failure::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return failure::kPermissionDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return failure::kDiskNotReady;
    case EIO:
    default:
      return failure::kDeviceIo;
  }
}

// Starts from the default folders, so a missing drives.cfg or a line that is not understood
// changes nothing. The split is at the first "=", so a path may hold more of them, and a later
// line for the same letter wins. "b = disks/two" sets folders[1] to disks/two under the machine
// folder.
DriveMap read_drive_map(const fs::path& machine_folder) {
  DriveMap map;
  for (int i = 0; i < 4; ++i)
    map.folders[i] = machine_folder / std::string(1, static_cast<char>('A' + i));
  std::ifstream cfg(machine_folder / "drives.cfg");
  std::string raw;
  while (std::getline(cfg, raw)) {
    const std::string_view line = trim(raw);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;  // blank lines, comments, other text
    const std::string_view letter = trim(line.substr(0, eq));
    const std::string_view where = trim(line.substr(eq + 1));
    if (letter.size() != 1 || where.empty()) continue;
    const char c = upper(letter[0]);
    if (c < 'A' || c > 'D') continue;
    const fs::path folder(where);
    map.folders[c - 'A'] = folder.is_absolute() ? folder : machine_folder / folder;
  }
  return map;
}

// ---- TextFile ----

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TextFile::fail(int number) {
  failed_ = number;
  throw Failure(number, path_.string());
}

// Called only when the buffer is used up, since it overwrites what is there. Returns false at the
// end of the file, and ended_ then stops further reads.
bool TextFile::fill() {
  if (ended_) return false;
  buffer_.resize(kReadChunk);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      // Leaves the buffer empty and next_ at 0, so that no stale bytes can be taken as data after
      // the failure.
      buffer_.clear();
      next_ = 0;
      throw_errno(error, path_);
    }
    buffer_.resize(static_cast<std::size_t>(n));
    next_ = 0;
    if (n == 0) ended_ = true;
    return n > 0;
  }
}

// An empty line counts as a line because its line feed sets any: "a\r\n\r\n" gives "a", then "",
// then false. Text before an end-of-file mark is returned as a last line.
bool TextFile::read_line(std::string& line) {
  if (writing_) throw_failure(failure::kBadFileMode, path_.string() + " is open for writing");
  line.clear();
  bool any = false;
  for (;;) {
    if (next_ == buffer_.size() && !fill()) break;
    const char c = buffer_[next_];
    if (c == kEndOfFile) {  // the data ends here, whatever follows
      ended_ = true;
      // Dropping the buffer along with setting ended_ makes each later call return false instead
      // of reading past the mark.
      buffer_.clear();
      next_ = 0;
      break;
    }
    ++next_;
    any = true;
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// Looks at the next character without taking it, though it may have to read a new chunk to do so;
// a read failure can therefore be thrown from here too.
bool TextFile::at_end() {
  if (writing_) return true;
  if (next_ == buffer_.size() && !fill()) return true;
  return buffer_[next_] == kEndOfFile;
}

void TextFile::write(std::string_view text) {
  if (!writing_) throw_failure(failure::kBadFileMode, path_.string() + " is open for reading");
  // The first failure sticks: later writes throw the same number and add nothing after the gap.
  if (failed_) fail(failed_);
  const int drive = drive_ - 'A';
  // Asked at each write, not just on opening, because protection can be switched on while the file
  // is open.
  if (drives_->write_protected_[drive]) fail(failure::kPermissionDenied);
  try {
    drives_->check_room(drive, text.size());
    write_all(fd_, text, path_);
  } catch (const Failure& f) {
    failed_ = f.number();
    throw;
  }
  written_ += text.size();
}

void TextFile::write_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  // Text and line end go out in one write, so the room check covers both together.
  line.append(text).append("\r\n");
  write(line);
}

// ---- Drives ----

Drives::Drives(DriveMap map) : folders_(std::move(map.folders)) {
  // A current letter outside A to D is passed over and the drive stays C.
  const char c = upper(map.current);
  if (c >= 'A' && c <= 'D') current_ = c;
}

Drives::~Drives() {
  close_all();
}

int Drives::index(char letter) const {
  const char c = upper(letter);
  if (c < 'A' || c > 'D')
    throw_failure(failure::kDeviceUnavailable, std::string("no drive ") + letter + ":");
  return c - 'A';
}

int Drives::ready(char letter) const {
  const int i = index(letter);
  if (!is_folder(folders_[i]))
    throw_failure(failure::kDiskNotReady, std::string("drive ") + static_cast<char>('A' + i) +
                                              ": is not ready (" + folders_[i].string() + ")");
  return i;
}

void Drives::set_current(char letter) {
  current_ = static_cast<char>('A' + ready(letter));
}

fs::path Drives::folder(char letter) const {
  return folders_[index(letter)];
}

// The order of checks decides which failure is seen: the letter first, then the name, then the
// folder. "A:" leaves an empty name and is refused, and "AB:x" is taken as a bare name and refused
// for its colon.
std::pair<int, fs::path> Drives::locate(std::string_view spec) const {
  char letter = current_;
  if (spec.size() >= 2 && spec[1] == ':') {
    letter = spec[0];
    spec.remove_prefix(2);
  }
  const int i = index(letter);
  check_plain_name(spec);
  ready(letter);
  return {i, resolve_on(i, spec)};
}

// An entry spelled exactly as typed wins. Otherwise the smallest in byte order is taken, whatever
// order the folder is read in: with "Data.txt" and "DATA.TXT" present, "data.txt" gives
// "DATA.TXT".
fs::path Drives::resolve_on(int drive, std::string_view name) const {
  const fs::path& folder = folders_[drive];
  std::string chosen(name);
  std::error_code ec;
  bool exact = false;
  std::string best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (is_staged(entry) || !same_ignoring_case(entry, name)) continue;
    if (entry == name) exact = true;
    if (best.empty() || entry < best) best = entry;
  }
  if (!exact && !best.empty()) chosen = best;
  const fs::path p = folder / chosen;
  // Called for its refusal alone; the path returned is still the link's, not that of the file
  // behind it.
  within(folder, p);
  return p;
}

fs::path Drives::resolve(std::string_view spec) const {
  return locate(spec).second;
}

// Names are one file whatever their case, even before the file exists (a replacement of a
// new file is only staged).
void Drives::refuse_if_open(const fs::path& path) const {
  std::error_code ec;
  // Links are resolved first, so a file opened through a link and by its own name counts as the
  // same one.
  const fs::path wanted = fs::weakly_canonical(path, ec);
  for (const auto& f : open_) {
    const fs::path other = fs::weakly_canonical(f->path_, ec);
    if (other.parent_path() == wanted.parent_path() &&
        same_ignoring_case(other.filename().string(), wanted.filename().string()))
      throw_failure(failure::kFileAlreadyOpen, path.string() + " is already open");
  }
}

void Drives::refuse_if_protected(int drive) const {
  if (write_protected_[drive])
    throw_failure(failure::kPermissionDenied,
                  std::string("drive ") + static_cast<char>('A' + drive) + ": is write-protected");
}

// Adds up the folder's regular files afresh at each call. Links are not counted, and a staged file
// counts beside the one it will replace. With a capacity of 100 and 90 used, 10 more bytes fit and
// 11 are refused.
void Drives::check_room(int drive, std::uintmax_t bytes) const {
  if (!capacity_[drive]) return;
  std::uintmax_t used = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folders_[drive], ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code size_ec;
    if (it->is_regular_file(size_ec) && !it->is_symlink(size_ec)) {
      const auto size = it->file_size(size_ec);
      if (!size_ec) used += size;
    }
  }
  if (used + bytes > *capacity_[drive])
    throw_failure(failure::kDiskFull,
                  std::string("drive ") + static_cast<char>('A' + drive) + ": is full");
}

TextFile& Drives::adopt(std::unique_ptr<TextFile> file) {
  file->drives_ = this;
  // The list holds pointers, so references handed out earlier stay good when it grows.
  open_.push_back(std::move(file));
  return *open_.back();
}

std::unique_ptr<TextFile> Drives::release(TextFile& file) {
  auto it =
      std::find_if(open_.begin(), open_.end(), [&](const auto& f) { return f.get() == &file; });
  if (it == open_.end()) return nullptr;
  std::unique_ptr<TextFile> owned = std::move(*it);
  open_.erase(it);
  return owned;
}

TextFile& Drives::open_input(std::string_view spec) {
  const auto [drive, path] = locate(spec);
  refuse_if_open(path);
  // Linux lets a folder be opened for reading and fails only at the first read, so it is refused
  // here.
  if (is_folder(path)) throw_failure(failure::kFileNotFound, path.string() + " is a folder");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw_errno(errno, path);
  auto file = std::unique_ptr<TextFile>(new TextFile);
  file->path_ = path;
  file->fd_ = fd;
  file->drive_ = static_cast<char>('A' + drive);
  return adopt(std::move(file));
}

TextFile& Drives::open_output(std::string_view spec) {
  const auto [drive, path] = locate(spec);
  refuse_if_open(path);
  refuse_if_protected(drive);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Creating a file: a missing entry can only be the folder it goes in.
    if (errno == ENOENT) throw_failure(failure::kPathNotFound, path.string());
    throw_errno(errno, path);
  }
  auto file = std::unique_ptr<TextFile>(new TextFile);
  file->path_ = path;
  file->fd_ = fd;
  file->writing_ = true;
  file->drive_ = static_cast<char>('A' + drive);
  return adopt(std::move(file));
}

TextFile& Drives::open_replacement(std::string_view spec) {
  const auto [drive, path] = locate(spec);
  refuse_if_open(path);
  refuse_if_protected(drive);
  const fs::path target = within(folders_[drive], path);
  if (is_folder(target)) throw_failure(failure::kBadFileName, target.string() + " is a folder");
  struct stat old {};
  const bool had_old = ::stat(target.c_str(), &old) == 0;
  fs::path staged;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // The staged file goes beside the target, so that the rename in close stays within one folder
    // and need not copy.
    staged = target.parent_path() / (std::string(kStagingPrefix) + std::to_string(::getpid()) +
                                     "-" + std::to_string(++staged_count_));
    // O_EXCL refuses a name already there, such as a leftover from an earlier run, and the loop
    // then tries the next number.
    fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) {
      if (errno == ENOENT) throw_failure(failure::kPathNotFound, path.string());
      throw_errno(errno, path);
    }
  }
  // The new file takes over the old one's permission bits, which the rename would otherwise
  // replace with the defaults.
  if (had_old) ::fchmod(fd, old.st_mode & 07777);
  auto file = std::unique_ptr<TextFile>(new TextFile);
  file->path_ = path;
  file->target_ = target;
  file->staged_ = staged;
  file->fd_ = fd;
  file->writing_ = true;
  file->drive_ = static_cast<char>('A' + drive);
  return adopt(std::move(file));
}

void Drives::close(TextFile& file) {
  // Taken out of open_ before anything can fail, so the file is no longer open even when this
  // throws.
  std::unique_ptr<TextFile> f = release(file);
  if (!f) throw_failure(failure::kBadFileNameOrNumber, "file is not open");
  const int fd = f->fd_;
  // Keeps the destructor from closing the same descriptor a second time.
  f->fd_ = -1;
  if (!f->writing_) {
    ::close(fd);
    return;
  }
  int error = 0;
  // The data is forced to disk before the rename, so that the name does not come to stand for a
  // file whose contents are still unwritten. The first error is the one kept.
  if (!f->staged_.empty() && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (f->staged_.empty()) {
    if (error) throw_errno(error, f->path_);
    return;
  }
  // A replacement goes in only complete: on any failure the old file stays as it was.
  auto discard = [&] { ::unlink(f->staged_.c_str()); };
  if (f->failed_) {
    discard();
    throw_failure(f->failed_, f->path_.string() + ": replacement not completed");
  }
  if (error) {
    discard();
    throw_errno(error, f->path_);
  }
  // The drive may have been protected after the last write, and the rename would change it.
  if (write_protected_[f->drive_ - 'A']) {
    discard();
    refuse_if_protected(f->drive_ - 'A');
  }
  if (::rename(f->staged_.c_str(), f->target_.c_str()) != 0) {
    // Saved before discard, whose unlink may set errno anew.
    error = errno;
    discard();
    throw_errno(error, f->path_);
  }
}

void Drives::abandon(TextFile& file) {
  std::unique_ptr<TextFile> f = release(file);
  if (!f) return;
  if (f->fd_ >= 0) ::close(f->fd_);
  f->fd_ = -1;
  if (!f->staged_.empty()) ::unlink(f->staged_.c_str());
}

// Each abandon takes the last file out of open_, which is what ends the loop. Unfinished
// replacements are discarded, and the destructor relies on this.
void Drives::close_all() {
  while (!open_.empty()) abandon(*open_.back());
}

void Drives::remove(std::string_view spec) {
  const auto [drive, path] = locate(spec);
  refuse_if_open(path);
  std::error_code ec;
  // The link itself is tested, not what it leads to, so a dangling link can be deleted; unlink
  // likewise removes only the link.
  if (!fs::exists(fs::symlink_status(path, ec)) || is_folder(path))
    throw_failure(failure::kFileNotFound, path.string());
  refuse_if_protected(drive);
  if (::unlink(path.c_str()) != 0) throw_errno(errno, path);
}

std::vector<std::string> Drives::list(char letter) const {
  const int drive = ready(letter);
  const fs::path& folder = folders_[drive];
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) throw_errno(ec.value(), folder);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) throw_errno(ec.value(), folder);
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (is_hidden(name) || !it->is_regular_file(type_ec)) continue;
    try {
      within(folder, it->path());
    } catch (const Failure&) {
      continue;  // a link leading out of the drive is not one of its files
    }
    names.push_back(name);
  }
  // A failed increment turns the iterator into the end one and so stops the loop; without this
  // check a partly read folder would pass for a complete list.
  if (ec) throw_errno(ec.value(), folder);
  std::sort(names.begin(), names.end(), before_ignoring_case);
  return names;
}

void Drives::set_write_protected(char letter, bool on) {
  write_protected_[index(letter)] = on;
}

void Drives::set_capacity(char letter, std::optional<std::uintmax_t> bytes) {
  capacity_[index(letter)] = bytes;
}

}  // namespace platform
