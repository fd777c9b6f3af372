#pragma once
// The host services one computer runs on. Everything above the platform layer
// reaches the system only through these interfaces.

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace crv::platform {

struct Host {
  TextScreen& screen;
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  DosFs& fs;
  Process& process;
  PortHub& ports;
};

}  // namespace crv::platform
