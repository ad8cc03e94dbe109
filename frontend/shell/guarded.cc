/*
 * Reads a line that must exist and turns the file's end into failure 62.
 */
#include "frontend/shell/guarded.h"

#include "platform/drives.h"

namespace shell {

std::string read_required_line(platform::TextFile& file, const char* what) {
  std::string line;
  if (!file.read_line(line)) throw platform::Failure(kInputPastEnd, what);
  return line;
}

}  // namespace shell
