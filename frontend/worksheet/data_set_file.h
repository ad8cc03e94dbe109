#pragma once
// Reading a data set into the worksheet grid and writing the grid back as a data set.
#include <string_view>

#include "frontend/worksheet/grid.h"
#include "frontend/worksheet/page_template.h"
#include "platform/drives.h"

namespace worksheet {

// The most lines a data set may have to be loaded, and the longest line.
inline constexpr int kLineLimit = kGridLines;
inline constexpr int kLongestRecord = 80;
inline constexpr std::string_view kTooManyLinesMessage = "Cannot edit more than 20 lines";
inline constexpr std::string_view kRecordTooLongMessage =
    "Input data has a record length of greater than 80. Cannot edit.";

enum class LoadResult { kLoaded, kTooManyLines, kRecordTooLong };

// Reads lines into grid lines 1, 2, ... (cells 1 to 72 of each) and blanks the lines after
// the last one read. A refusal stops the reading where it is found, the grid partly filled.
LoadResult load_lines(const LineReader& next_line, Grid& grid);

// Writes grid lines 1 to marker_line - 1, 72 cells each and a line end, as the file `spec`.
// The file is staged beside the old one and moved over it only when it is complete, so a
// failure part way (thrown as platform::Failure) leaves the old data set as it was.
void write_data_set(platform::Drives& drives, std::string_view spec, const Grid& grid,
                    int marker_line);

}  // namespace worksheet
