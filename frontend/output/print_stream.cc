/*
 * Turns a data set into the bytes a line printer receives. print_copies brackets the copies with
 * set-up and reset; each print_copy opens the source anew, so every copy starts at the first line,
 * and passes its lines through printed_text.
 */
#include "frontend/output/print_stream.h"

namespace shell {
namespace {

void send_control(platform::Printer& printer, char byte) {
  // There is no terminating zero, so the length 3 must be given.
  const char bytes[] = {byte, '\r', '\n'};
  printer.send(std::string_view(bytes, 3));
}

}  // namespace

void printer_setup(platform::Printer& printer, DataKind kind) {
  printer.set_width(0);
  if (kind == DataKind::kReport) send_control(printer, kCondensed);
}

void printer_reset(platform::Printer& printer) {
  printer.set_width(80);
  send_control(printer, kEndCondensed);
}

std::string printed_text(std::string_view line, DataKind kind) {
  std::string text;
  // A report line "1TITLE" prints as "TITLE"; as input data it keeps the 1.
  if (kind == DataKind::kInputData)
    text = line.substr(0, 80);
  else if (line.size() > 1)
    text = line.substr(1, 132);
  if (text.empty()) text = " ";
  return text;
}

void print_copy(platform::Drives& drives, const std::string& spec, DataKind kind,
                platform::Printer& printer, const std::function<void()>& between_lines) {
  platform::TextFile& file = drives.open_input(spec);
  std::string line;
  bool first = true;
  try {
    while (file.read_line(line)) {
      if (between_lines) between_lines();
      // A '1' on the first line sends no form feed, since no page of this copy precedes it.
      if (kind == DataKind::kReport && !first && !line.empty() && line[0] == '1')
        send_control(printer, kFormFeed);
      first = false;
      std::string text = printed_text(line, kind);
      text += "\r\n";
      printer.send(text);
    }
  } catch (...) {
    drives.abandon(file);  // a key that ends the printing must not leave the source open
    throw;
  }
  drives.close(file);
  send_control(printer, kFormFeed);
}

void print_copies(platform::Drives& drives, const std::string& spec, DataKind kind, double copies,
                  platform::Printer& printer, const std::function<void()>& between_lines) {
  printer_setup(printer, kind);
  // A count below 1 sends only set-up and reset.
  for (int copy = 1; copy <= copies; ++copy) print_copy(drives, spec, kind, printer, between_lines);
  printer_reset(printer);
}

}  // namespace shell
