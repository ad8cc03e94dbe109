#pragma once
// The worksheet screens of NUVIR: the data set prompt, loading and clearing, the pages with
// their edit loop, the exit question, saving (F10, and F9 which then runs the engine) and the
// copy from another data set (F5).
#include <memory>
#include <optional>

#include "frontend/shell/shell.h"
#include "frontend/worksheet/field_editor.h"
#include "frontend/worksheet/grid.h"
#include "frontend/worksheet/page_template.h"

namespace worksheet {

// Lives for the whole run: the grid keeps the data set across pages, help, copy and saves.
struct Worksheet {
  Grid grid;
  int page = 1;
  int page_count = 1;
  bool modified = false;
  // The grid holds work recovered from a session that ended unsaved; its recovery file goes
  // once the user has saved or cancelled.
  bool recovered = false;
  char drive = 0;       // the data set drive: the input drive, set on entry
  PageTemplate layout;  // the page on show
  std::optional<FieldEditor> editor;
};

// Registers the prompt, the page and the copy screen over one worksheet.
void register_worksheet_screens(shell::Registry& registry,
                                std::shared_ptr<Worksheet> ws = std::make_shared<Worksheet>());

// The screens one by one, for tests.
shell::ScreenId choose_data_set(shell::Shell& sh, Worksheet& ws);
shell::ScreenId load_into_worksheet(shell::Shell& sh, Worksheet& ws, const std::string& name);
shell::ScreenId clear_worksheet(shell::Shell& sh, Worksheet& ws);
shell::ScreenId page_screen(shell::Shell& sh, Worksheet& ws);
shell::ScreenId copy_screen(shell::Shell& sh, Worksheet& ws);
shell::ScreenId exit_question(shell::Shell& sh, Worksheet& ws);
shell::ScreenId save(shell::Shell& sh, Worksheet& ws);
shell::ScreenId save_and_run(shell::Shell& sh, Worksheet& ws);

// Where unsaved work on a data set is written when the program ends before it is saved: the
// data set's drive, a hidden name.
std::string recovery_spec(char drive, std::string_view data_set);

}  // namespace worksheet
