// Data blocks over real pseudo-terminals through the termios serial path: two
// pty pairs joined master to master by a bridge thread, so that each computer
// opens a pty slave as its COM1. A pty has no modem lines: a three-wire cable.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

#include "link_pair.h"
#include "platform/emulated_cable.h"
#include "platform/host_port_hub.h"

namespace crv::link {
namespace {

using testing::Computer;
using testing::run_both;

// Bytes written to one slave come out of the other. The object must outlive whatever has the
// slaves open, since its destructor ends the bridge and closes both masters.
class PtyNullModem {
 public:
  PtyNullModem() {
    for (int i = 0; i < 2; ++i) {
      master_[i] = posix_openpt(O_RDWR | O_NOCTTY);
      if (master_[i] < 0 || grantpt(master_[i]) != 0 || unlockpt(master_[i]) != 0) {
        throw std::runtime_error("no pseudo-terminal");
      }
      // ptsname may reuse a static buffer on the next call, so the path is copied into a string at
      // once.
      slave_[i] = ptsname(master_[i]);
      // Non-blocking masters keep the bridge from sleeping inside write when the receiving pty is
      // full; there it would not see stop_, and the destructor's join would hang.
      fcntl(master_[i], F_SETFL, fcntl(master_[i], F_GETFL) | O_NONBLOCK);
    }
    bridge_ = std::thread([this] { run(); });
  }
  ~PtyNullModem() {
    stop_ = true;
    // Joined before the closes, so that run() never polls or writes a closed descriptor.
    bridge_.join();
    close(master_[0]);
    close(master_[1]);
  }
  const std::string& slave(int i) const { return slave_[i]; }

 private:
  void run() {
    uint8_t buf[4096];
    while (!stop_) {
      pollfd p[2] = {{master_[0], POLLIN, 0}, {master_[1], POLLIN, 0}};
      // The 10 ms timeout bounds how long an idle bridge takes to notice stop_.
      if (poll(p, 2, 10) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & POLLIN)) continue;
        const ssize_t n = read(master_[i], buf, sizeof(buf));
        // A write may take only part: with n = 100 and 60 accepted, the next pass offers the 40
        // bytes from buf + 60. A failed write leaves done unchanged and is tried again.
        for (ssize_t done = 0; n > 0 && done < n && !stop_;) {
          const ssize_t w = write(master_[1 - i], buf + done, static_cast<size_t>(n - done));
          if (w > 0) done += w;
        }
      }
    }
  }
  int master_[2] = {-1, -1};
  std::string slave_[2];
  std::thread bridge_;
  std::atomic<bool> stop_{false};
};

platform::PortConfig com1_is(const std::string& device) {
  platform::PortConfig config;
  for (auto& d : config.com) d = "none";
  for (auto& d : config.lpt) d = "none";
  config.com[0] = device;
  return config;
}

TEST(PtyLink, DataBlocksOverTheTermiosPath) {
  // Declared first and so destroyed last, after the hubs and computers that use its slaves.
  PtyNullModem modem;
  platform::CableHub cables;
  platform::HostPortHub hub_a(com1_is(modem.slave(0)), cables);
  platform::HostPortHub hub_b(com1_is(modem.slave(1)), cables);
  struct Setting {
    bool turbo;
    uint8_t baud_index;
  };
  for (const Setting s : {Setting{true, 7}, Setting{false, 7}, Setting{false, 4}}) {
    Computer a, b;
    ASSERT_TRUE(a.open(hub_a, kPortCom1, false, s.turbo, s.baud_index));
    ASSERT_TRUE(b.open(hub_b, kPortCom1, false, s.turbo, s.baud_index));
    const size_t chunk = a.driver.chunk_size;
    for (size_t length : {size_t{0}, size_t{1}, chunk, 3 * chunk, size_t{65535}}) {
      std::vector<uint8_t> data(length);
      // Seeding with the length gives the same bytes on each run, so a failure can be repeated.
      std::mt19937 rng(static_cast<uint32_t>(length));
      for (auto& x : data) x = static_cast<uint8_t>(rng());
      std::vector<uint8_t> got;
      const std::string where =
          "chunk " + std::to_string(chunk) + " length " + std::to_string(length);
      // The result must be above 0 even for the empty block, so a plain count of data bytes would
      // not pass.
      EXPECT_GT(testing::transfer_block(a, b, data, got), 0) << where;
      EXPECT_TRUE(got == data) << where;
    }
    // No modem lines: nothing crossed on the handshake lines.
    EXPECT_FALSE(a.driver.seven_wire_used);
    EXPECT_FALSE(b.driver.seven_wire_used);
  }
}

TEST(PtyLink, CommandBlockOverTheTermiosPath) {
  PtyNullModem modem;
  platform::CableHub cables;
  platform::HostPortHub hub_a(com1_is(modem.slave(0)), cables);
  platform::HostPortHub hub_b(com1_is(modem.slave(1)), cables);
  Computer a, b;
  ASSERT_TRUE(a.open(hub_a, kPortCom1, false, true, 7));
  ASSERT_TRUE(b.open(hub_b, kPortCom1, false, true, 7));
  a.protocol.block.set_command(0x12);
  a.protocol.block.arguments()[0] = 'V';
  bool sent = false, got = false;
  run_both([&] { sent = a.protocol.send_command(LinkGate{.remote_listing_valid = true}); },
           [&] { got = testing::listen_for_block(b.protocol); });
  EXPECT_TRUE(sent);
  EXPECT_TRUE(got);
  // Compares the whole block, including bytes this test never set.
  EXPECT_EQ(b.protocol.block.bytes, a.protocol.block.bytes);
}

}  // namespace
}  // namespace crv::link
