#include "platform/machine_folder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/drives.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDriveFolders[] = {"A", "B", "C", "D"};

bool same_ignoring_case(const std::string& a, const std::string& b) {
  return upper(a) == upper(b);
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The model life tables TAB11 to TAB39: sex code 1 to 3, family 1 to 9.
bool is_table_name(const std::string& s) {
  return s.size() == 5 && s.compare(0, 3, "TAB") == 0 && s[3] >= '1' && s[3] <= '3' &&
         s[4] >= '1' && s[4] <= '9';
}

// The names in drive C that match a name without regard to letter case, as NUVIR sees them.
std::vector<std::string> same_names(const fs::path& drive_c, const std::string& name) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(drive_c)) {
    const std::string other = entry.path().filename().string();
    if (other.compare(0, kStagingPrefix.size(), kStagingPrefix) == 0) continue;
    if (same_ignoring_case(other, name)) found.push_back(other);
  }
  return found;
}

// Copies with the source's permissions and time, written beside the target and moved over
// it, so an interrupted copy never leaves part of a file under the real name.
void put_in_place(const fs::path& source, const fs::path& drive_c, const std::string& name) {
  const fs::path staged = drive_c / (std::string(kStagingPrefix) + "install-" + name);
  fs::copy_file(source, staged, fs::copy_options::overwrite_existing);
  fs::permissions(staged, fs::status(source).permissions());
  fs::last_write_time(staged, fs::last_write_time(source));
  fs::rename(staged, drive_c / name);
}

// A program file: always the installed copy; a copy spelt in another letter case is dropped.
void refresh(const fs::path& source, const fs::path& drive_c, const std::string& name) {
  put_in_place(source, drive_c, name);
  for (const std::string& other : same_names(drive_c, name))
    if (other != name) fs::remove(drive_c / other);
}

// The user's file wins: written only when drive C has none of that name in any case.
void add_if_absent(const fs::path& source, const fs::path& drive_c, const std::string& name) {
  if (same_names(drive_c, name).empty()) put_in_place(source, drive_c, name);
}

// The regular files of the data folder whose names pass the test, in name order.
std::vector<fs::path> data_files(const fs::path& data, bool (*wanted)(const std::string&)) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !entry.is_regular_file() || !wanted(name)) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool is_program_file_name(const std::string& name) {
  return ends_with(name, ".res");
}
bool is_sample_name(const std::string& name) {
  return ends_with(name, ".DAT");
}

bool is_executable(const fs::path& file) {
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  return !ec && fs::is_regular_file(st) &&
         (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

}  // namespace

std::optional<InstalledFiles> installation_of(const fs::path& program) {
  if (!program.is_absolute()) return std::nullopt;  // a program not found can have none
  const fs::path bin = program.parent_path();
  const fs::path data = (bin / ".." / "share" / "nuvir").lexically_normal();
  std::error_code ec;
  if (!fs::is_directory(data, ec)) return std::nullopt;
  const fs::path tables = fs::is_directory(data / "tables", ec) ? data / "tables" : data;
  return InstalledFiles{data, tables, bin / "zelk", program};
}

bool is_machine_folder(const fs::path& folder) {
  std::error_code ec;
  for (const char* drive : kDriveFolders) {
    const fs::path d = folder / drive;
    if (fs::is_directory(d, ec) || fs::is_symlink(d, ec)) return true;
  }
  return fs::exists(folder / "drives.cfg", ec);
}

fs::path user_machine_folder(const char* xdg_data_home, const char* home) {
  if (xdg_data_home && *xdg_data_home == '/') return fs::path(xdg_data_home) / "nuvir";
  if (home && *home) return fs::path(home) / ".local" / "share" / "nuvir";
  return {};
}

SetUpOutcome set_up_machine_folder(const fs::path& machine, const InstalledFiles& from) {
  SetUpOutcome result;
  std::error_code ec;
  result.made =
      !fs::exists(machine, ec) || (fs::is_directory(machine, ec) && fs::is_empty(machine, ec));
  if (!result.made && !is_machine_folder(machine))
    throw std::runtime_error(machine.string() +
                             " is not a machine folder (it holds no drive folder A to D and no "
                             "drives.cfg) and is not empty");
  for (const char* drive : kDriveFolders) fs::create_directories(machine / drive);
  const fs::path drive_c = machine / "C";

  for (const fs::path& file : data_files(from.data, is_program_file_name))
    refresh(file, drive_c, file.filename().string());
  for (const fs::path& file : data_files(from.tables, is_table_name))
    refresh(file, drive_c, file.filename().string());
  if (is_executable(from.engine))
    refresh(from.engine, drive_c, "zelk");
  else
    result.warnings.push_back("zelk is not in " + from.engine.parent_path().string() +
                              "; runs will report the failure notice");
  if (is_executable(from.program))
    refresh(from.program, drive_c, "NUVIR.exe");
  else
    result.warnings.push_back(from.program.string() +
                              " is missing; NUVIR.exe is missing on drive C");
  if (!fs::exists(from.data / "e1-zelk.res", ec))
    result.warnings.push_back((from.data / "e1-zelk.res").string() +
                              " is missing: NUVIR will not find its program files");

  if (same_names(drive_c, "parm.res").empty()) {
    std::ofstream parm(drive_c / "parm.res", std::ios::binary);
    parm << "CCC\r\n";
    if (!parm.flush())
      throw fs::filesystem_error("cannot write", drive_c / "parm.res",
                                 std::make_error_code(std::errc::io_error));
  }
  for (const fs::path& file : data_files(from.data, is_sample_name))
    add_if_absent(file, drive_c, file.filename().string());
  return result;
}

}  // namespace platform
