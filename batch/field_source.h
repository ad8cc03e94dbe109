#pragma once
// Rows of named fields: the seam under the populations of a tidy table. A delimited file
// feeds it, and so can a caller's own columns (an R data frame). Each source names its own
// places in messages: "regions.csv line 7" for a file, "row 6" for a data frame.
#include <string>
#include <vector>

namespace zelk::analysis {

// How a source's places read in messages.
struct Places {
  // The file as shown; empty for a caller's columns.
  std::string source;
  // Numbered as the rows of a data frame (from 1, its names apart), not as lines of a file
  // (the header is line 1).
  bool rows = false;

  // "regions.csv line 7", "row 6"
  std::string at(long n) const;
  // "regions.csv lines 2-8", "rows 1-7"; one place when first == last
  std::string span(long first, long last) const;
  // "line 7", "row 6": within a message that names the source already
  std::string bare(long n) const;
  // Where the names stand: "regions.csv line 1", "the header"
  std::string header() const;
  // Before a message about the whole source: "regions.csv: ", or nothing
  std::string whole() const;
};

class FieldSource {
 public:
  virtual ~FieldSource() = default;
  // The fields of the next record: the names first, then one row at a time; false after the
  // last. Throws FileError when the source cannot be read.
  virtual bool next(std::vector<std::string>& fields) = 0;
  // The place of the record last given, as places() numbers it.
  virtual long place() const = 0;
  virtual const Places& places() const = 0;
  // The delimiter a file's fields are apart by (a decimal may be written with a comma when it
  // is a semicolon); 0 for fields that have none.
  virtual char delimiter() const = 0;
  // A line for standard error about how the source was read (a file's encoding), once.
  virtual std::string take_notice() { return {}; }
};

}  // namespace zelk::analysis
