/*
 * Gathers the run, routing and utility screens into one registry by calling each group's own
 * registration function.
 */
#include "frontend/output/output_screens.h"

#include "frontend/output/output_routing.h"
#include "frontend/output/run_engine.h"
#include "frontend/output/utility.h"

namespace shell {

void register_output_screens(Registry& r) {
  register_run_screens(r);
  register_routing_screens(r);
  register_utility_screens(r);
}

}  // namespace shell
