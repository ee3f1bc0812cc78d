// Writes the reference's counts of every scene by the product rule to the
// file named on the command line, for the tests to read instead of each
// working them out again (reference.h). Exit code 0 once the file is whole.
#include <cstdio>

#include "tests/support/reference.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  if (!orv::reference::WriteSceneCounts(argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
