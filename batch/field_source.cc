/*
 * Words positions in an input for messages: a row is named by number alone, a line with its source
 * in front.
 */
#include "batch/field_source.h"

namespace zelk::analysis {

std::string Places::at(long n) const {
  return rows ? bare(n) : source + " " + bare(n);
}

std::string Places::span(long first, long last) const {
  // A span of one takes the singular: "row 5", not "rows 5-5".
  if (first == last) return at(first);
  const std::string numbers = std::to_string(first) + "-" + std::to_string(last);
  return rows ? "rows " + numbers : source + " lines " + numbers;
}

std::string Places::bare(long n) const {
  return (rows ? "row " : "line ") + std::to_string(n);
}

std::string Places::header() const {
  return rows ? "the header" : at(1);
}

std::string Places::whole() const {
  return source.empty() ? "" : source + ": ";
}

}  // namespace zelk::analysis
