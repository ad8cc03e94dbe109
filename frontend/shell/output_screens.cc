#include "frontend/shell/output_screens.h"

#include "frontend/shell/output_routing.h"
#include "frontend/shell/run_engine.h"
#include "frontend/shell/utility.h"

namespace shell {

void register_output_screens(Shell& sh) {
  add_run_screens(sh);
  add_output_screens(sh);
  add_utility_screens(sh);
}

}  // namespace shell
