#pragma once
// Page templates: the screen image of a worksheet page, the marker lines that place the EOF
// marker, the page count and the field table, read from a plain text file.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace worksheet {

inline constexpr int kImageLines = 23;
inline constexpr int kMaxFields = 75;

struct Field {
  int number = 0;    // as written in the template; the editor does not use it
  int next = 0;      // descriptor reached by Tab, and by Right past the last position
  int previous = 0;  // descriptor reached by Left before the first position, and Shift+Tab
  int screen_row = 0;
  int screen_col = 0;
  int grid_line = 0;
  int grid_col = 0;
  int width = 0;
  std::string type;  // "N" numeric, anything else text
  bool numeric() const { return type == "N"; }
};

struct PageTemplate {
  std::vector<std::string> image;  // 23 lines for screen rows 1 to 23
  std::vector<int> marker_lines;   // grid lines that receive the EOF marker
  int page_count = 0;
  std::vector<Field> fields;  // descriptor n is fields[n - 1]
};

// A template whose values the editor could not use.
struct TemplateFault : std::runtime_error {
  TemplateFault(std::string_view name, const std::string& fault)
      : std::runtime_error("Page template " + std::string(name) + ": " + fault),
        name(name),
        fault(fault) {}
  std::string name;   // the template file
  std::string fault;  // what is wrong, and where
};
// A template with more field records than the field table holds.
struct TooManyFields : std::runtime_error {
  TooManyFields() : std::runtime_error(" Error in program. Increase dimensions past 75 values ") {}
};
// The template ended before its page-count line and the two lines after it.
struct TemplateTooShort : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives the next line without its line end; false at the end of the file.
using LineReader = std::function<bool(std::string&)>;

// Reads a whole template and checks every value the editor relies on. `name` is used in
// the messages.
PageTemplate read_template(std::string_view name, const LineReader& next_line);

}  // namespace worksheet
