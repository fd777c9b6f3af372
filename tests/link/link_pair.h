#pragma once
// Two computers joined by a cable in one process: each with its own clock,
// port driver, recording UI and block protocol. The test drives one side on
// its own thread and the other on a helper thread.

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "link/block_protocol.h"
#include "link_test_support.h"
#include "recording_link_ui.h"

namespace crv::link::testing {

struct Computer {
  SteadyClock clock;
  PortDriver driver{clock};
  RecordingLinkUi ui;
  BlockProtocol protocol{driver, ui};

  // Opens `port` on `hub`, with `baud_index` and chunk size as start-up does.
  bool open(platform::PortHub& hub, uint8_t port, bool parallel, bool turbo, uint8_t baud_index) {
    driver.timing_unit = kNominalTimingUnit;
    if (!driver.select_port(hub, port, "03F8")) return false;
    if (!parallel) driver.program_uart(baud_index);
    driver.set_chunk_size(parallel, turbo, baud_index);
    return true;
  }
};

// Runs `other` on a second thread while `self` runs here; returns once both
// are done. Every link routine is bounded, so both always finish.
template <class Self, class Other>
void run_both(Self&& self, Other&& other) {
  std::thread t(std::forward<Other>(other));
  self();
  t.join();
}

// Receives command blocks as an idle loop does, until one arrives or
// `attempts` listening passes have gone by.
inline bool listen_for_block(BlockProtocol& p, int attempts = 200) {
  for (int i = 0; i < attempts; ++i) {
    if (p.receive_command_block()) return true;
  }
  return false;
}

}  // namespace crv::link::testing
