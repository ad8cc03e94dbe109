#pragma once
// One whole engine run: reads INPUT.RES and the model life tables from a folder and writes
// OUTPUT.RES there. The program zelk calls it on its current directory.
#include <filesystem>
#include <ostream>

namespace zelk {

// Returns the exit status: 0 for every orderly end (the stop line has been written to the
// console), 1 after a file that cannot be opened, read or written (its FileFault's message
// has been written to the console, and no stop line).
int run(const std::filesystem::path& folder, std::ostream& console);

}  // namespace zelk
