#pragma once
// The utility menu: print, view, copy or delete a data set on the input or output drive, or
// print, view or copy the report of the last run (LAST.OUTPUT).
#include <memory>
#include <string>

#include "frontend/shell/shell.h"

namespace shell {

enum class Operation { kPrint = 1, kView, kCopy, kDelete };

// The verb of an operation as the prompts use it.
std::string verb(Operation op);

// What the utility keeps from its menu to the routine it starts.
struct UtilityChoice {
  Operation operation = Operation::kPrint;
  std::string name;  // the data set to delete
};

ScreenId utility_menu(Shell& sh, UtilityChoice& choice);
ScreenId kind_question(Shell& sh, UtilityChoice& choice);
// The data set name prompt (F4 return screen 1).
ScreenId utility_name(Shell& sh, UtilityChoice& choice);
ScreenId delete_dialogue(Shell& sh, UtilityChoice& choice);

// Column of a line centred by the given rule, never left of column 1.
int delete_question_column(std::size_t name_length);
int kind_question_column(Operation op);

void register_utility_screens(
    Registry& registry, std::shared_ptr<UtilityChoice> choice = std::make_shared<UtilityChoice>());

}  // namespace shell
