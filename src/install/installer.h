#pragma once
// Remote install (F10): puts Corvane on a computer that does not have it,
// through its DOS console on a COM port. The user sets that port to 2400 baud
// and makes it the console (CTTY); the installer then types a COPY that takes
// the bootstrap receiver off the line, runs it, sends CRV.EXE to it with its
// settings adjusted to this link, and starts it with a batch file that gives
// the other computer its keyboard back.

#include "shell/computer.h"

namespace crv::install {

// Binds F10 of the main menu to the remote install.
void install_remote_installer(shell::Computer& c);

// The F10 handler. Does nothing while the right window holds a listing (the
// other computer is linked, or the window is Local); refuses a parallel
// cable. True when it drew its own screen and redrew the main screen after.
bool remote_install(shell::Computer& c);

}  // namespace crv::install
