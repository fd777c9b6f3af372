#pragma once
// Process entry: host options, the host services, one computer, its run.

namespace crv::shell {

int run_program(int argc, char** argv);

}  // namespace crv::shell
