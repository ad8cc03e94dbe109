/*
 * Loads the start of a file into memory and lets the user scroll through it. Keys go to
 * viewer_key, which changes nothing but the position and reports the effect; run_viewer turns that
 * effect into a beep or a new page. The position is counted from 1 and kept in range by
 * viewer_key, and the drawing code relies on that.
 */
#include "frontend/output/viewer.h"

#include <algorithm>

namespace shell {

// 26 + 27 + 27 characters fill a row of 80. The 250 is plain text and must be changed together
// with kViewerLimit.
const std::string kLimitBanner =
    std::string(26, '*') + " VIEW LIMITED TO 250 LINES " + std::string(27, '*');
const std::string kEndBanner = std::string(32, '*') + " BOTTOM OF DATA " + std::string(32, '*');

ViewerStore load_viewer_store(platform::Drives& drives, const std::string& spec) {
  ViewerStore store;
  platform::TextFile& file = drives.open_input(spec);
  std::string line;
  while (file.read_line(line)) {
    if (store.held() == kViewerLimit) {
      store.more = true;
      break;
    }
    store.lines.push_back(line);
  }
  drives.close(file);
  return store;
}

namespace {

// Valid for one to nine, whose values are their counts. Page and maximum have the values 10 and
// 11, so callers must handle them first.
int lines_per_step(Step step) {
  return static_cast<int>(step);
}

}  // namespace

ViewerEffect viewer_key(ViewerPosition& pos, const ViewerStore& store, DataKind kind,
                        platform::Key key) {
  using namespace platform::key;
  if (!key.extended()) {
    const char c = static_cast<char>(key.code);
    if (c == 'P' || c == 'p')
      pos.step = Step::page;
    else if (c == 'M' || c == 'm')
      pos.step = Step::maximum;
    else if (c >= '1' && c <= '9')
      pos.step = static_cast<Step>(c - '0');
    // No redraw is needed for a new step, since run_viewer writes the prompt again before each
    // key.
    return ViewerEffect::none;
  }
  const int held = store.held();
  const int kind_first = kind_first_column(kind);
  switch (key.scan) {
    case kUp:
      if (pos.top == 1) return ViewerEffect::refused;
      if (pos.step == Step::maximum)
        pos.top = 1;
      else
        pos.top -= pos.step == Step::page ? kViewerRows : lines_per_step(pos.step);
      pos.top = std::max(pos.top, 1);
      return ViewerEffect::moved;
    case kDown:
      if (pos.top >= held) return ViewerEffect::refused;
      if (pos.step == Step::maximum)
        pos.top = held - (kViewerRows - 1);
      else
        pos.top += pos.step == Step::page ? kViewerRows : lines_per_step(pos.step);
      pos.top = std::max(std::min(pos.top, held), 1);
      return ViewerEffect::moved;
    case kLeft:
      if (pos.first == kind_first) return ViewerEffect::refused;
      if (pos.step == Step::page || pos.step == Step::maximum)
        pos.first = kind_first;
      else
        pos.first -= lines_per_step(pos.step);
      pos.first = std::max(pos.first, kind_first);
      return ViewerEffect::moved;
    case kRight:
      if (kind == DataKind::kInputData || pos.first >= kReportLastFirstColumn)
        return ViewerEffect::refused;
      if (pos.step == Step::page || pos.step == Step::maximum)
        pos.first = kReportLastFirstColumn;
      else
        pos.first += lines_per_step(pos.step);
      pos.first = std::min(pos.first, kReportLastFirstColumn);
      return ViewerEffect::moved;
    default:
      return ViewerEffect::none;
  }
}

// Equal lengths let a new status overwrite the old one completely, as the prompt row is not
// cleared between steps.
std::string step_status(Step step) {
  switch (step) {
    case Step::page:
      return "PAGE           ";
    case Step::maximum:
      return "MAXIMUM        ";
    case Step::one:
      return "1 line/column  ";
    default:
      return std::string(1, static_cast<char>('0' + static_cast<int>(step))) + " lines/columns";
  }
}

void draw_viewer_page(platform::Screen& screen, const ViewerStore& store,
                      const ViewerPosition& pos) {
  screen.clear();
  for (int r = 1; r <= kViewerRows; ++r) {
    screen.locate(r, 1);
    const int i = pos.top + r - 1;
    if (i <= store.held()) {
      const std::string& line = store.lines[static_cast<std::size_t>(i - 1)];
      const std::size_t from = static_cast<std::size_t>(pos.first - 1);
      // A line that ends left of the first column leaves its row blank; substr would throw for a
      // start beyond the end.
      if (from < line.size()) screen.print(std::string_view(line).substr(from, 80));
    } else if (i == store.held() + 1) {
      screen.print(store.more ? kLimitBanner : kEndBanner);
    }
  }
}

void draw_viewer_prompt(platform::Screen& screen, Step step) {
  screen.locate(25, 1);
  screen.print("F2 - Main Menu   F3 - Utility Menu   Use cursors to scroll");
  screen.locate(25, 60);
  screen.print("===> " + step_status(step));
}

void run_viewer(platform::Console& console, const ViewerStore& store, DataKind kind,
                ViewerPosition& pos, const std::function<platform::Key()>& read_key) {
  draw_viewer_page(console.screen(), store, pos);
  for (;;) {
    draw_viewer_prompt(console.screen(), pos.step);
    const ViewerEffect effect = viewer_key(pos, store, kind, read_key());
    if (effect == ViewerEffect::refused) console.beep();
    // Drawing the page also clears row 25, which the next pass restores.
    if (effect == ViewerEffect::moved) draw_viewer_page(console.screen(), store, pos);
  }
}

}  // namespace shell
