// mktab: writes the 27 model life table files TAB11..TAB39 from qx.csv (the 1983 set) or
// from qx-extended.csv (the extended set, with the folder's description), or the engine's
// table of the Coale-Demeny rows' e0 of the 1983 set.
#include <fstream>
#include <iostream>
#include <string_view>

#include "tools/mktab/life_tables.h"

int main(int argc, char** argv) {
  std::string_view mode = argc == 4 ? std::string_view(argv[1]) : std::string_view();
  if (!(argc == 3 || (argc == 4 && (mode == "--extended" || mode == "--e0-source")))) {
    std::cerr << "usage: mktab <qx.csv> <output folder>\n"
                 "       mktab --extended <qx-extended.csv> <output folder>\n"
                 "       mktab --e0-source <qx.csv> <output file>\n";
    return 2;
  }
  const char* csv = argv[argc - 2];
  const char* target = argv[argc - 1];
  std::ifstream in(csv, std::ios::binary);
  if (!in) {
    std::cerr << "mktab: cannot open " << csv << "\n";
    return 1;
  }
  mktab::ModelLifeTables tables;
  try {
    tables =
        mktab::read_qx_csv(in, mode == "--extended" ? mktab::Set::extended : mktab::Set::y1983);
  } catch (const mktab::InputError& e) {
    std::cerr << "mktab: " << csv << ": " << e.what() << "; nothing written\n";
    return 1;
  }
  try {
    if (mode == "--e0-source") {
      const std::string text = mktab::e0_source_text(tables);
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out << text;
      out.close();
      if (!out) throw std::runtime_error(std::string("cannot write ") + target);
    } else {
      mktab::write_table_files(tables, target);
    }
  } catch (const std::exception& e) {
    std::cerr << "mktab: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
