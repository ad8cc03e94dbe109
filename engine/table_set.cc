/*
 * Looks up table sets by name and works out which set a folder holds from its TABLES.SET.
 * read_description reads the whole file, splits each line into words and checks what they say; a
 * failed check throws a Refusal, which describe_table_folder turns into the description's fault. A
 * folder without the file counts as the 1983 set, without a fault.
 */
#include "engine/table_set.h"

#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string>

#include "engine/files.h"
#include "engine/number_text.h"

namespace zelk {

std::string_view table_set_name(TableSet set) {
  return table_set_names(set).name;
}

std::optional<TableSet> table_set_named(std::string_view name) {
  for (const TableSetNames& t : kTableSets)
    if (name == t.name) return t.set;
  return std::nullopt;
}

namespace {

// A description refused while it is read; it ends as the description's fault.
struct Refusal {
  std::string message;
};

std::string read_all(int fd) {
  std::string text;
  if (!records::read_until(fd, text, [](const std::string&) { return false; }))
    throw Refusal{std::string(kTableSetFileName) + ": " + std::strerror(errno)};
  return text;
}

// The views point into the text behind `line`, which must outlive them. A carriage return counts
// as a blank, so a line ending in one still gives a clean last word.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

[[noreturn]] void refuse(const std::filesystem::path& folder, const std::string& why) {
  throw Refusal{(folder / kTableSetFileName).string() + ": " + why};
}

// Lines may come in any order, as the checks across lines wait for the end of the file. A second
// set or rows line replaces the first, while further e0 lines extend one list.
TableSetDescription read_description(const std::filesystem::path& folder) {
  TableSetDescription d;
  InputFile file;
  if (!file.open(folder, kTableSetFileName)) return d;
  if (!file.is_open())
    refuse(folder, std::string("cannot be opened: ") + std::strerror(file.error()));
  const std::string text = read_all(file.fd());
  std::optional<TableSet> set;
  int rows = -1;
  // Kept apart from d.e0, so that an e0 line without numbers is still refused for the 1983 set.
  bool e0_given = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::vector<std::string_view> w =
        words(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (w.empty() || w[0].starts_with('#')) continue;
    if (w[0] == "set" && w.size() == 2) {
      set = table_set_named(w[1]);
      if (!set) refuse(folder, "names the unknown set '" + std::string(w[1]) + "'");
    } else if (w[0] == "rows" && w.size() == 2) {
      // from_chars stops at the first character that is no digit, so the end pointer is checked
      // too; otherwise "33x" would pass as 33.
      const auto r = std::from_chars(w[1].data(), w[1].data() + w[1].size(), rows);
      if (r.ec != std::errc() || r.ptr != w[1].data() + w[1].size() || rows < 2)
        refuse(folder, "the number of rows '" + std::string(w[1]) + "' is not a number from 2");
    } else if (w[0] == "e0") {
      e0_given = true;
      for (std::size_t i = 1; i < w.size(); ++i) {
        double e0 = 0;
        const auto r = read_double(w[i].data(), w[i].data() + w[i].size(), e0);
        if (r.error != std::errc() || r.end != w[i].data() + w[i].size())
          refuse(folder, "the e0 '" + std::string(w[i]) + "' is not a number");
        // Negated so that a NaN or an equal value is refused as well: after 22.5, another 22.5
        // fails.
        if (!d.e0.empty() && !(e0 > d.e0.back()))
          refuse(folder, "the e0 of the rows do not rise from row 1 down");
        d.e0.push_back(e0);
      }
    } else {
      refuse(folder, "the line '" + std::string(w[0]) + " ...' is not set, rows or e0");
    }
  }
  if (!set) refuse(folder, "names no set");
  d.set = *set;
  if (d.set == TableSet::y1983) {
    // The 1983 set's rows are its families' own: a description may only say so.
    if (rows != -1 || e0_given) refuse(folder, "the 1983 set takes no rows or e0");
    return d;
  }
  if (rows == -1 || !e0_given) refuse(folder, "gives no rows or no e0 of the extended set");
  if (static_cast<int>(d.e0.size()) != rows)
    refuse(folder,
           "gives " + std::to_string(d.e0.size()) + " e0 for " + std::to_string(rows) + " rows");
  return d;
}

}  // namespace

TableSetDescription describe_table_folder(const std::filesystem::path& folder) {
  try {
    return read_description(folder);
  } catch (const Refusal& refused) {
    // Starts afresh, so no half-read e0 reaches the caller. The set keeps its 1983 default, so
    // callers must look at the fault first.
    TableSetDescription d;
    d.fault = FileFault{refused.message};
    return d;
  }
}

}  // namespace zelk
