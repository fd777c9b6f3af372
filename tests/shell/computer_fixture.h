#pragma once
// One computer on test doubles: memory screen, scripted keys, a manual clock,
// in-memory files and no ports.

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/text_screen.h"
#include "records/settings_fakes.h"
#include "shell/computer.h"

namespace crv::shell::testing {

class NoPorts final : public platform::PortHub {
 public:
  uint16_t bios_com_address(int) override { return 0; }
  uint16_t bios_lpt_address(int) override { return 0; }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t) override { return nullptr; }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t) override { return nullptr; }
};

struct ComputerFixture {
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock;
  test::MemoryDosFs fs;
  test::EnvProcess process;
  NoPorts ports;
  Computer computer{platform::Host{screen, display, keyboard, clock, fs, process, ports}};

  // The text of a row, columns [from, to).
  std::string row_text(int row, int from = 0, int to = platform::kScreenCols) const {
    std::string s;
    for (int col = from; col < to; ++col) s.push_back(static_cast<char>(screen.cell(row, col).ch));
    return s;
  }
};

}  // namespace crv::shell::testing
