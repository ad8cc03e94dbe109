#pragma once
// Running the built zelk as its own process in a scratch folder, and reading a CSV it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/csv.h"
#include "engine/folder_test_support.h"

namespace zelk::analysis::testing {

using zelk::testing::TempFolder;

struct Process {
  int status = -1;
  std::string out;
  std::string err;
};

// Next year, as the messages of dates beyond it name it; the test's own clock.
inline std::string next_year_text() {
  const auto today = std::chrono::year_month_day(
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return std::to_string(static_cast<int>(today.year()) + 1);
}

// zelk with `args`, in `folder`, with `in` as its standard input.
inline Process run_zelk(const std::vector<std::string>& args, const TempFolder& folder,
                        const std::string& in = "") {
  TempFolder streams;
  streams.write("stdin", in);
  const std::string out = (streams.path() / "stdout").string();
  const std::string err = (streams.path() / "stderr").string();
  const std::string input = (streams.path() / "stdin").string();
  std::vector<char*> argv = {const_cast<char*>("zelk")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    const int i = ::open(input.c_str(), O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0 || ::dup2(i, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
      ::_exit(127);
    ::execv(ZELK_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Process p;
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p.out = streams.read("stdout");
  p.err = streams.read("stderr");
  return p;
}

// The rows of a CSV text as maps from column name to field.
inline std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
  TempFolder scratch;
  scratch.write("rows.csv", text);
  const int fd = ::open((scratch.path() / "rows.csv").c_str(), O_RDONLY);
  CsvRecords records(fd, "rows.csv");
  std::vector<std::string> header, fields;
  std::vector<std::map<std::string, std::string>> rows;
  if (records.next(header)) {
    while (records.next(fields)) {
      auto& row = rows.emplace_back();
      for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
        row[header[i]] = fields[i];
    }
  }
  ::close(fd);
  return rows;
}

// A number of a CSV row, as zelk writes it: the whole field must read.
inline double field_number(const std::map<std::string, std::string>& row,
                           const std::string& column) {
  const std::string& text = row.at(column);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << column << " " << text;
  return value;
}

inline const std::filesystem::path& data_folder() {
  static const std::filesystem::path data = ZELK_DATA;
  return data;
}

}  // namespace zelk::analysis::testing
