// mktab: writes the 27 model life table files TAB11..TAB39 from qx.csv.
#include <fstream>
#include <iostream>

#include "tools/mktab/life_tables.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mktab <qx.csv> <output folder>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "mktab: cannot open " << argv[1] << "\n";
    return 1;
  }
  mktab::ModelLifeTables tables;
  try {
    tables = mktab::read_qx_csv(in);
  } catch (const mktab::InputError& e) {
    std::cerr << "mktab: " << argv[1] << ": " << e.what() << "; nothing written\n";
    return 1;
  }
  try {
    mktab::write_table_files(tables, argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "mktab: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
