// crv: the Corvane executable. All behaviour lives in the core library.
#include "shell/program.h"

int main(int argc, char** argv) { return crv::shell::run_program(argc, argv); }
