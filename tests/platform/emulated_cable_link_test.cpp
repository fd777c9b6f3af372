// The link's own block protocol over the emulated cable: data blocks in both
// directions, the handshake-line channel on the serial cable, the nibble
// handshake on the parallel one, and recovery from line faults.
#include <gtest/gtest.h>

#include <random>

#include "link/link_pair.h"
#include "platform/host_port_hub.h"

namespace crv::platform {
namespace {

using link::kPortCom1;
using link::kPortLpt1;
using link::SendResult;
using link::testing::Computer;
using link::testing::run_both;

std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(7);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

PortConfig ports(const std::string& com1, const std::string& lpt1) {
  PortConfig config;
  config.com.fill(std::string(kNoDevice));
  config.lpt.fill(std::string(kNoDevice));
  config.com[0] = com1;
  config.lpt[0] = lpt1;
  return config;
}

struct LinkCase {
  const char* name;
  bool parallel;
  bool turbo;
  uint8_t baud_index;
  const char* a_options;
  const char* b_options;
  // Faults on A hit the data it sends; replies from A would be hit as well,
  // which the file transfer answers by repeating the block, so only A to B
  // is checked then.
  bool both_directions;
  // On a paced line the handshake lines carry part of the data; beside an
  // unpaced UART they may or may not finish a byte (-1: either).
  int seven_wire_used;
};

constexpr int kBlockAttempts = 3;

class EmulatedCableLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(EmulatedCableLink, DataBlocksCrossIntactBothWays) {
  const LinkCase& c = GetParam();
  CableHub cables;
  const std::string end_a = std::string("cable:l:A") + c.a_options;
  const std::string end_b = std::string("cable:l:B") + c.b_options;
  HostPortHub hub_a(ports(end_a, end_a), cables);
  HostPortHub hub_b(ports(end_b, end_b), cables);
  Computer a, b;
  const uint8_t port = c.parallel ? kPortLpt1 : kPortCom1;
  ASSERT_TRUE(a.open(hub_a, port, c.parallel, c.turbo, c.baud_index));
  ASSERT_TRUE(b.open(hub_b, port, c.parallel, c.turbo, c.baud_index));

  const std::vector<uint8_t> data = pattern(3000);
  for (int direction = 0; direction < (c.both_directions ? 2 : 1); ++direction) {
    Computer& from = direction == 0 ? a : b;
    Computer& to = direction == 0 ? b : a;
    // A failed block is sent again from its first byte, as the file transfer
    // does: the link's short real-time budgets can run out when the host is
    // busy, and on a faulty line that is the point.
    std::vector<uint8_t> got;
    SendResult sent = SendResult::refused;
    bool received = false;
    for (int attempt = 0; attempt < kBlockAttempts && !(sent == SendResult::ok && received);
         ++attempt) {
      got.assign(data.size(), 0xEE);
      run_both([&] { sent = from.protocol.send_data(data); },
               [&] { received = to.protocol.receive_data(got); });
    }
    EXPECT_EQ(sent, SendResult::ok) << direction;
    EXPECT_TRUE(received) << direction;
    EXPECT_EQ(got, data) << direction;
  }
  if (!c.parallel && c.seven_wire_used >= 0) {
    EXPECT_EQ(a.driver.seven_wire_used, c.seven_wire_used != 0);
    EXPECT_EQ(b.driver.seven_wire_used, c.seven_wire_used != 0);
  }
  if (!c.both_directions) {
    // The faults did happen and were recovered from.
    CableStats stats = c.parallel ? dynamic_cast<EmulatedParallel&>(*a.driver.parallel()).stats()
                                  : dynamic_cast<EmulatedSerial&>(*a.driver.serial()).stats();
    EXPECT_GT(stats.cuts, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cables, EmulatedCableLink,
    ::testing::Values(LinkCase{"SerialUnpaced", false, true, 7, ",unpaced", ",unpaced", true, -1},
                      LinkCase{"SerialPaced115200", false, false, 7, "", "", true, 1},
                      LinkCase{"SerialPaced38400Turbo", false, true, 5, "", "", true, 1},
                      LinkCase{"SerialFaulty", false, false, 7,
                               ",unpaced,seed=3,flip=2e-4,cutat=300:5", ",unpaced", false, -1},
                      LinkCase{"ParallelPlain", true, false, 7, "", "", true, 0},
                      LinkCase{"ParallelFaulty", true, false, 7, ",seed=9,flip=2e-4,cutat=1000:5",
                               "", false, -1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace crv::platform
