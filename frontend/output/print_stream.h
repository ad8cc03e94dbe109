#pragma once
// The bytes a printing sends to the line printer: set-up, each copy of the source, reset.
// Reports go out condensed (15 ... 18) without their carriage-control column, with a form
// feed (12) before every new page and after every copy.
#include <functional>
#include <string>
#include <string_view>

#include "frontend/shell/run_state.h"
#include "platform/drives.h"
#include "platform/printer.h"

namespace shell {

inline constexpr char kCondensed = 15;
inline constexpr char kFormFeed = 12;
inline constexpr char kEndCondensed = 18;

// No folding; for a report, condensed print.
void printer_setup(platform::Printer& printer, DataKind kind);
// Back to 80 columns and out of condensed print (sent for both kinds).
void printer_reset(platform::Printer& printer);

// The text one source line becomes on paper (without its line end).
std::string printed_text(std::string_view line, DataKind kind);

// One copy: opens the source, sends every line, closes it and ends the copy with a form feed.
// between_lines runs before each line is sent, so a function key can stop the printing.
void print_copy(platform::Drives& drives, const std::string& spec, DataKind kind,
                platform::Printer& printer, const std::function<void()>& between_lines = {});

// The set-up, as many copies as the count holds whole numbers (2.5 gives two), and the reset.
void print_copies(platform::Drives& drives, const std::string& spec, DataKind kind, double copies,
                  platform::Printer& printer, const std::function<void()>& between_lines = {});

}  // namespace shell
