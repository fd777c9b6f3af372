#include "shell/program.h"

#include <cstdio>

namespace crv::shell {

int run_program(int, char**) {
  std::puts("Corvane (3.00a)");
  return 0;
}

}  // namespace crv::shell
