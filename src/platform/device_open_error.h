#pragma once
// What a failed open(2) of a serial or parallel device means to the user,
// in words that say what to do: "Permission denied: add your user to the
// dialout group" (the group that owns the device), "in use by another
// program", "no such device /dev/ttyUSB0", else the system's reason.

#include <string>

namespace crv::platform {

std::string device_open_failure(const std::string& path, int err);

}  // namespace crv::platform
