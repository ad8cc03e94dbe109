/*
 * Screens that lead from the choice of an operation, through a drive and a data set name, to the
 * screen that carries it out. Each handler returns the id of the next screen, and what the user
 * has settled so far travels in the shell state and in one shared UtilityChoice. The menu has to
 * come first, because the later screens read the operation and source drive set before them.
 * Deletion is finished here, while printing, viewing and copying are handed on by screen id.
 */
#include "frontend/output/utility.h"

#include <algorithm>

#include "frontend/output/output_routing.h"
#include "frontend/shell/choice.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"
#include "platform/text.h"

namespace shell {
namespace {

void footer_with_utility(Shell& sh) {
  print_at(sh, 25, 1, "F2 <ENT> - Main Menu    F3 <ENT> - Utility Menu    ");
}

}  // namespace

std::string verb(Operation op) {
  switch (op) {
    case Operation::kPrint:
      return "print";
    case Operation::kView:
      return "view on the screen";
    case Operation::kCopy:
      return "copy";
    case Operation::kDelete:
      return "delete";
  }
  return {};
}

// The start column moves left by half the length of the verb: "delete" gives 20 - 3 = 17, and
// "print" gives 17.5, which goes to the even 18.
int kind_question_column(Operation op) {
  return static_cast<int>(nearest_even(20 - static_cast<double>(verb(op).size()) / 2));
}

// The length becomes a double before the subtraction, because 35 minus a longer unsigned length
// would wrap to a huge number. Nine characters give (35 - 9) / 2 = 13.
int delete_question_column(std::size_t name_length) {
  // Names longer than 33 characters would start left of the screen: they start in column 1.
  const long col = nearest_even((35 - static_cast<double>(name_length)) / 2);
  return static_cast<int>(std::max(col, 1L));
}

ScreenId utility_menu(Shell& sh, UtilityChoice& choice) {
  for (;;) {
    sh.state.activity = Activity::kUtility;
    sh.state.report_source = ReportSource::kDataSet;
    sh.drives.close_all();
    sh.keys.off(3);
    sh.keys.off(4);
    sh.keys.bind(2, to(ScreenId::kMainMenu));
    sh.screen().clear();
    print_at(sh, 25, 1, "F2 <ENT> - Main Menu");
    title_header(sh);
    print_at(sh, 7, 29, std::string(22, '-'));
    print_at(sh, 8, 34, "UTILITY MENU");
    print_at(sh, 9, 29, std::string(22, '-'));
    print_rows(sh, 11, 29, {"(1) Print", "(2) View on the screen", "(3) Copy", "(4) Delete"});
    const int operation = ask_choice(sh, 17, 18, kOptionPrompt, 4);
    if (!operation) continue;
    // The enumerators count from 1 in the order of the menu rows, so option 3 casts straight to
    // kCopy. Rows and enumerators must be reordered together.
    choice.operation = static_cast<Operation>(operation);
    sh.keys.bind(3, to(ScreenId::kUtilityMenu));
    const bool names_only =
        choice.operation == Operation::kCopy || choice.operation == Operation::kDelete;
    // With one drive for both kinds, the answer would not change where copy or delete looks, so
    // the question is skipped. Print and view still ask, because the name screen reads data_kind
    // for them.
    if (sh.state.input_drive == sh.state.output_drive && names_only) {
      sh.state.source_drive = sh.state.input_drive;
      return ScreenId::kUtilityName;
    }
    return ScreenId::kKindQuestion;
  }
}

ScreenId kind_question(Shell& sh, UtilityChoice& choice) {
  for (;;) {
    sh.screen().clear();
    footer_with_utility(sh);
    title_header(sh);
    print_at(sh, 9, kind_question_column(choice.operation),
             "Will you " + verb(choice.operation) + " an input or output data file? ");
    print_at(sh, 11, 24, "(1) Input data   (from drive " + drive_text(sh.state.input_drive) + ")");
    print_at(sh, 12, 24, "(2) Output data  (from drive " + drive_text(sh.state.output_drive) + ")");
    const int kind = ask_choice(sh, 14, 18, kOptionPrompt, 2);
    if (!kind) continue;
    if (kind == 1) {
      sh.state.data_kind = DataKind::kInputData;
      sh.state.source_drive = sh.state.input_drive;
    } else {
      sh.state.data_kind = DataKind::kReport;
      sh.state.source_drive = sh.state.output_drive;
    }
    return ScreenId::kUtilityName;
  }
}

ScreenId utility_name(Shell& sh, UtilityChoice& choice) {
  const Operation op = choice.operation;
  const std::string v = verb(op);
  const char drive = sh.state.source_drive;
  begin_name_screen(sh, drive, return_to::kUtilityName);

  for (;;) {
    print_at(sh, 7, 10, "What is the name of the data set you wish to " + v + "?");
    // Copy gets the hint without a look at data_kind, which may not have been asked for on this
    // path.
    if (op != Operation::kDelete &&
        (op == Operation::kCopy || sh.state.data_kind == DataKind::kReport))
      print_at(sh, 8, 10, "To " + v + " your last output, type LAST.OUTPUT");
    blank_row(sh, 9);
    const std::string name = ask(sh, 9, 10, "For example: CHILD.DAT   ===> ");
    if (const int message = name_rule_message(name)) {
      report(sh, 12, 1, message);
      continue;
    }
    // Print and view accept the keyword for input data too, although the hint is not shown there.
    // For deletion it is probed like an ordinary name, so choice.name is set whenever the delete
    // dialogue follows.
    if (platform::upper(name) == "LAST.OUTPUT" && op != Operation::kDelete) {
      sh.state.report_source = ReportSource::kLastRun;
      sh.state.source_name = "output.res";
      sh.state.data_kind = DataKind::kReport;
      sh.state.source_drive = sh.state.output_drive;
    } else {
      const FailureKind kind = probe(sh, place::kProbeName, file_spec(drive, name));
      if (kind != kind::kNone) {
        report(sh, 12, 1, message_of(kind));
        continue;
      }
      sh.keys.off(4);
      sh.state.report_source = ReportSource::kDataSet;
      sh.state.source_name = name;
      choice.name = name;
    }
    switch (op) {
      case Operation::kPrint:
        return ScreenId::kPrint;
      case Operation::kView:
        return ScreenId::kView;
      case Operation::kCopy:
        return ScreenId::kCopy;
      case Operation::kDelete:
        return ScreenId::kDelete;
    }
  }
}

ScreenId delete_dialogue(Shell& sh, UtilityChoice& choice) {
  const std::string& name = choice.name;
  const char drive = sh.state.source_drive;
  for (;;) {
    sh.screen().clear();
    footer_with_utility(sh);
    title_header(sh);
    print_at(sh, 8, delete_question_column(name.size()),
             "Are you sure you want to delete " + name + " from drive " + drive_text(drive));
    const std::string answer = ask(sh, 11, 34, "Yes or No? ");
    // Just the first letter counts. An empty answer becomes '\0', which matches neither letter and
    // so ends in a beep and a fresh question.
    const char first = answer.empty() ? '\0' : answer[0];
    if (first == 'y' || first == 'Y') {
      unguarded(sh, place::kDeleteDataSet, [&] { sh.drives.remove(file_spec(drive, name)); });
      return ScreenId::kUtilityMenu;
    }
    if (first == 'n' || first == 'N') return ScreenId::kUtilityMenu;
    sh.console.beep();
  }
}

// Each lambda holds its own shared_ptr to the same choice, which keeps it alive as long as a
// screen is registered.
void register_utility_screens(Registry& r, std::shared_ptr<UtilityChoice> choice) {
  r.add(ScreenId::kUtilityMenu, [choice](Shell& s) { return utility_menu(s, *choice); });
  r.add(ScreenId::kKindQuestion, [choice](Shell& s) { return kind_question(s, *choice); });
  r.add(ScreenId::kUtilityName, [choice](Shell& s) { return utility_name(s, *choice); });
  r.add(ScreenId::kDelete, [choice](Shell& s) { return delete_dialogue(s, *choice); });
}

}  // namespace shell
