#include "frontend/output/output_screens.h"

#include "frontend/output/output_routing.h"
#include "frontend/output/run_engine.h"
#include "frontend/output/utility.h"

namespace shell {

void register_output_screens(Shell& sh) {
  add_run_screens(sh);
  add_output_screens(sh);
  add_utility_screens(sh);
}

}  // namespace shell
