#pragma once
// The screens and services that start-up installs once it knows where the
// program started: the report file and the Options screen.

#include <memory>

#include "shell/computer.h"

namespace crv::shell {

// Creates them, binds their main-menu entries and the shell hooks that lead
// to them.
void install_subsystems(Computer& c);

}  // namespace crv::shell
