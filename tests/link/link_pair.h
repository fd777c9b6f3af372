#pragma once
// Two computers joined by a cable in one process: each with its own clock,
// port driver, recording UI and block protocol. The test drives one side on
// its own thread and the other on a helper thread.

#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <thread>
#include <vector>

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

// Moves one data block from `a` to `b` as the file transfer does: when
// either side reports a failure, both repeat the block from its first byte,
// up to `attempts` times (a host under heavy load can lose a block to a
// late thread). Returns the attempt that both sides reported whole, 0 when
// none did. Whether the data are right is for the caller to check.
inline int transfer_block(Computer& a, Computer& b, std::span<const uint8_t> data,
                          std::vector<uint8_t>& got, int attempts = 3) {
  got.assign(data.size(), 0xEE);
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    SendResult sent = SendResult::refused;
    bool received = false;
    a.protocol.transfer_total = 0;
    b.protocol.transfer_total = 0;
    run_both([&] { sent = a.protocol.send_data(data); },
             [&] { received = b.protocol.receive_data(got); });
    if (sent == SendResult::ok && received) {
      if (attempt > 1)
        std::printf("[ link ] block of %zu took %d attempts\n", data.size(), attempt);
      return attempt;
    }
  }
  return 0;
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
