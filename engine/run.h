#pragma once
// One whole engine run: reads INPUT.RES and the model life tables from a folder and writes
// OUTPUT.RES there. The program zelk calls it on its current directory.
#include <filesystem>
#include <ostream>

namespace zelk {

// Returns the exit status: 0 for every orderly end (the stop line has been written to the
// console), non-zero after a fatal file error (its message has been written to the console).
int run(const std::filesystem::path& folder, std::ostream& console);

}  // namespace zelk
