#pragma once
// The disk-error box: a disk error that DOS raises as a critical error is
// answered inside the program's screen with Retry or Fail, and the command
// that made the call sees an ordinary failure (or the call repeated).

#include "platform/dos_fs.h"
#include "shell/computer.h"

namespace crv::shell {

inline constexpr ui::Rect kErrorBox{9, 25, 16, 55};
inline constexpr int kErrorTextRow = 11;
inline constexpr int kErrorTextCol = 26;

platform::CriticalAnswer critical_error_handler(Computer& c, const platform::CriticalError& e);

// Installs the handler for the computer's drives.
void install_critical_error_handler(Computer& c);

}  // namespace crv::shell
