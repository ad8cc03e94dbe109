/*
 * Converts between doubles and text through one of two sets of definitions, picked when compiling:
 * the standard library's where __cpp_lib_to_chars is defined, else the fallback's. Callers see the
 * same three functions either way, so a change to one set must be matched in the other.
 */
#include "engine/number_text.h"

#include <charconv>

#if !defined(__cpp_lib_to_chars)
#include "engine/number_text_fallback.h"
#endif

namespace zelk {

#if defined(__cpp_lib_to_chars)

NumberRead read_double(const char* first, const char* last, double& value) {
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  return {result.ptr, result.ec};
}

char* write_double(char* first, char* last, double value) {
  // The error code is dropped: a buffer that is too small gives back last, so callers must leave
  // enough room.
  return std::to_chars(first, last, value).ptr;
}

char* write_double(char* first, char* last, double value, Figures form, int precision) {
  const auto format =
      form == Figures::general ? std::chars_format::general : std::chars_format::fixed;
  return std::to_chars(first, last, value, format, precision).ptr;
}

#else

NumberRead read_double(const char* first, const char* last, double& value) {
  return number_text_fallback::read_double(first, last, value);
}

char* write_double(char* first, char* last, double value) {
  return number_text_fallback::write_double(first, last, value);
}

char* write_double(char* first, char* last, double value, Figures form, int precision) {
  return number_text_fallback::write_double(first, last, value, form, precision);
}

#endif

}  // namespace zelk
