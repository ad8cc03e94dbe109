#pragma once
// Running a disk operation at a program place, guarded or not.
#include <string>

#include "frontend/shell/shell.h"
#include "platform/failure.h"

namespace shell {

// Arms the guarded state and runs the operation. A disk failure of the seven kinds is
// absorbed (the rest of the operation is skipped) and its kind returned; kNone means success.
// Every other failure goes on to the failure handler. On every way out the guarded state is
// as it was before, so nothing is left armed.
template <class Operation>
FailureKind guarded(Shell& sh, Place place, Operation&& operation) {
  struct Restore {
    Guard& guard;
    Guard before;
    ~Restore() { guard = before; }
  } restore{sh.guard, sh.guard};
  sh.place = place;
  sh.guard.arm();
  try {
    operation();
  } catch (const platform::Failure& f) {
    if (!sh.guard.absorb(f.number())) throw;
  }
  return sh.guard.kind();
}

// An operation whose failures go to the failure handler, marked with its place.
template <class Operation>
decltype(auto) unguarded(Shell& sh, Place place, Operation&& operation) {
  sh.place = place;
  return operation();
}

// The next line of a file that must hold one; past its end, failure kInputPastEnd.
std::string read_required_line(platform::TextFile& file, const char* what);

}  // namespace shell
