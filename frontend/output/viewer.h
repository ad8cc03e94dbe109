#pragma once
// The viewer: up to 250 lines of one file, scrolled on the screen by the cursor keys with a
// step of 1 to 9 lines or columns, a page (23 lines) or the maximum.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/shell/run_state.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace shell {

inline constexpr int kViewerLimit = 250;
inline constexpr int kViewerRows = 23;
inline constexpr int kReportLastFirstColumn = 54;  // shows file columns 54 to 133

struct ViewerStore {
  std::vector<std::string> lines;  // at most kViewerLimit
  bool more = false;               // the file had more than kViewerLimit lines
  int held() const { return static_cast<int>(lines.size()); }
};

// Reads the source once; the file is closed before the store is returned.
ViewerStore load_viewer_store(platform::Drives& drives, const std::string& spec);

enum class Step { one = 1, two, three, four, five, six, seven, eight, nine, page, maximum };

struct ViewerPosition {
  int top = 1;    // first line shown, from 1
  int first = 1;  // first column shown, from 1
  Step step = Step::page;
};

inline int kind_first_column(DataKind kind) {
  return kind == DataKind::kReport ? 2 : 1;
}
inline ViewerPosition initial_position(DataKind kind) {
  return ViewerPosition{1, kind_first_column(kind), Step::page};
}

enum class ViewerEffect { none, moved, refused };

// What one key does to the position.
ViewerEffect viewer_key(ViewerPosition& pos, const ViewerStore& store, DataKind kind,
                        platform::Key key);

// The 15-character status text of a step.
std::string step_status(Step step);

extern const std::string kLimitBanner;
extern const std::string kEndBanner;

// Clears the screen and draws rows 1 to 23.
void draw_viewer_page(platform::Screen& screen, const ViewerStore& store,
                      const ViewerPosition& pos);
// Row 25: the key line and the status of the step.
void draw_viewer_prompt(platform::Screen& screen, Step step);

// Draws the store from the position and acts on keys until read_key throws (F2 and F3 leave
// the viewer that way). The position is kept up to date.
[[noreturn]] void run_viewer(platform::Console& console, const ViewerStore& store, DataKind kind,
                             ViewerPosition& pos, const std::function<platform::Key()>& read_key);

}  // namespace shell
