#pragma once
// What every data set prompt checks: the name rules, the file the name stands for, whether
// it is there, and F4 for the listing of its drive.
#include <string>
#include <string_view>

#include "frontend/shell/shell.h"

namespace shell {

// The name rules of every data set prompt: 10 for an empty name, 9 for a name ending in
// ".RES" in any case, else 0.
int name_rule_message(std::string_view name);

// "X:name"; an empty drive gives ":name".
std::string file_spec(char drive, std::string_view name);

// A guarded probe: opens for reading and closes; returns the failure kind, kNone when the
// file exists.
FailureKind probe(Shell& sh, Place place, const std::string& spec);

// Switches on F4 for a screen: the listing of the drive, then back to return_screen.
void bind_file_listing(Shell& sh, char drive, ReturnScreen return_screen);

}  // namespace shell
