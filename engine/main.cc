/*
 * Passes "." and standard output to run and returns its result as the exit status.
 */
#include <iostream>

#include "engine/run.h"

int main() {
  return zelk::run(".", std::cout);
}
