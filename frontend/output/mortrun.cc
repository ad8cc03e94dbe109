/*
 * Reads the whole batch file into memory and closes it before the first line runs, so the programs
 * started by those lines find mortrun.bat no longer open.
 */
#include "frontend/output/mortrun.h"

#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/failure.h"

namespace shell {

void teach_mortrun(platform::CommandInterpreter& interpreter) {
  interpreter.teach("mortrun", [&interpreter](std::string_view) {
    platform::Drives& drives = interpreter.drives();
    std::vector<std::string> lines;
    try {
      platform::TextFile& batch = drives.open_input("mortrun.bat");
      std::string text;
      while (batch.read_line(text)) lines.push_back(text);
      drives.close(batch);
    } catch (const platform::Failure& f) {
      // A missing file alone reads as an unknown command; other failures travel on to the caller.
      if (f.number() != platform::failure::kFileNotFound) throw;
      interpreter.console().screen().print_line(platform::kBadCommand);
      interpreter.console().present();
      return;
    }
    for (const std::string& l : lines) interpreter.run_batch_line(l);
  });
}

}  // namespace shell
