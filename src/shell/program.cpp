#include "shell/program.h"

#include <cstdio>

#include "platform/program_file_host.h"
#include "shell/host_setup.h"

namespace crv::shell {

int run_program(int argc, char** argv) {
  platform::PosixHostFiles files;
  HostSetup setup = setup_host(argc, argv, files);
  std::fputs(setup.out_text.c_str(), stdout);
  std::fputs(setup.err_text.c_str(), stderr);
  if (setup.exit_code) return *setup.exit_code;
  std::puts("Corvane (3.00a)");
  return 0;
}

}  // namespace crv::shell
