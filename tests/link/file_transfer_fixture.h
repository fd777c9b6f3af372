#pragma once
// Two computers in Remote mode joined by the emulated serial cable, each on
// its own temporary drive C:. Computer a's left window is C:\SRC, b's is
// C:\DST; each right window holds the other's listing.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "cable_pair.h"
#include "commands/copy_fixture.h"
#include "link/block_protocol.h"
#include "link/file_transfer.h"
#include "link/file_transfer_link_ui.h"
#include "link/port_driver.h"
#include "link_test_support.h"

namespace crv::link::testing {

struct LinkedComputer : commands::testing::CopyRig {
  SteadyClock link_clock;
  PortDriver driver{link_clock};
  ConsoleLinkUi ui{console, keyboard, model, state};
  BlockProtocol protocol{driver, ui};

  LinkedComputer(std::string_view left, std::string_view right) {
    settings.right_window_local = records::kNo;
    settings.turbo_copy = records::kYes;
    c_tree.make_dir("dst");
    model.left_header.set_path(left);
    model.right_header.set_path(right);
    ctx.protocol = &protocol;
    ctx.limits = {8000, 8000};
  }
  bool open(platform::PortHub& hub) {
    if (!driver.select_port(hub, kPortCom1, "03F8")) return false;
    driver.program_uart(7);
    driver.set_chunk_size(false, settings.turbo_copy != 0, 7);
    return true;
  }
  void read_left() {
    model.right_current = false;
    windows::read_listing(win);
    model.load_window_state();
  }
};

struct LinkedPair {
  platform::CableHub cables;
  ByteFault fault_a;  // on the bytes a sends; set before the copy starts
  ByteFault fault_b;  // on the bytes b sends
  platform::HostPortHub host_a{one_port_config(false, "cable:copy:A,unpaced"), cables};
  platform::HostPortHub host_b{one_port_config(false, "cable:copy:B,unpaced"), cables};
  DecoratingHub hub_a{host_a, &fault_a, false};
  DecoratingHub hub_b{host_b, &fault_b, false};
  LinkedComputer a{"C:\\SRC", "C:\\DST"};
  LinkedComputer b{"C:\\DST", "C:\\SRC"};

  LinkedPair() {
    EXPECT_TRUE(a.open(hub_a));
    EXPECT_TRUE(b.open(hub_b));
  }
  // Both left listings from disk, each copied into the other's right half,
  // as the listing exchange leaves them.
  void exchange_listings() {
    a.read_left();
    b.read_left();
    auto la = a.model.listing.half(windows::Half::kLeft);
    auto lb = b.model.listing.half(windows::Half::kLeft);
    std::copy(la.begin(), la.end(), b.model.listing.half(windows::Half::kRight).begin());
    std::copy(lb.begin(), lb.end(), a.model.listing.half(windows::Half::kRight).begin());
  }
};

// The other computer's idle loop until one copy has been received: listens
// for command 0x0B and runs the target side. False when none came.
inline bool serve_one_copy(LinkedComputer& c, int max_ms = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (c.protocol.receive_command_block() && c.protocol.block.command() == CMD_FILES) {
      receive_copy(c.ctx, c.protocol.block);
      return true;
    }
  }
  return false;
}

}  // namespace crv::link::testing

namespace crv::link::testing {
// Listens for one command block for up to `ms` milliseconds.
inline bool listen_for_block_until(BlockProtocol& p, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline)
    if (p.receive_command_block()) return true;
  return false;
}
}  // namespace crv::link::testing
