#include "frontend/shell/name_rules.h"

#include "frontend/shell/guarded.h"
#include "platform/text.h"

namespace shell {

int name_rule_message(std::string_view name) {
  if (name.empty()) return 10;
  if (name.size() >= 4 && platform::upper(name.substr(name.size() - 4)) == ".RES") return 9;
  return 0;
}

std::string file_spec(char drive, std::string_view name) {
  return drive_text(drive) + ":" + std::string(name);
}

FailureKind probe(Shell& sh, Place place, const std::string& spec) {
  return guarded(sh, place, [&] {
    platform::TextFile& f = sh.drives.open_input(spec);
    sh.drives.close(f);
  });
}

void bind_file_listing(Shell& sh, char drive, ReturnScreen return_screen) {
  sh.state.listing_drive = drive;
  sh.state.return_screen = return_screen;
  sh.keys.bind(4, to(ScreenId::kFileListing));
}

}  // namespace shell
