// Two computers on two threads, joined by an in-memory cable.

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <random>

#include "link/block_protocol_chunks.h"
#include "link_pair.h"
#include "loop_cable.h"

namespace crv::link {
namespace {

using testing::Computer;
using testing::listen_for_block;
using testing::LoopHub;
using testing::LoopParallelCable;
using testing::LoopSerialLine;
using testing::run_both;

std::vector<uint8_t> pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

struct CableKind {
  bool parallel;
  bool modem_lines;
  const char* name;
};

class PairTest : public ::testing::TestWithParam<CableKind> {
 protected:
  void open(bool turbo, uint8_t baud_index, LoopSerialLine::Options options = {}) {
    options.modem_lines = GetParam().modem_lines;
    line = std::make_unique<LoopSerialLine>(options);
    hub_a = std::make_unique<LoopHub>(line.get(), &cable, 0);
    hub_b = std::make_unique<LoopHub>(line.get(), &cable, 1);
    const uint8_t port = GetParam().parallel ? kPortLpt1 : kPortCom1;
    ASSERT_TRUE(a.open(*hub_a, port, GetParam().parallel, turbo, baud_index));
    ASSERT_TRUE(b.open(*hub_b, port, GetParam().parallel, turbo, baud_index));
  }

  // Sends `data` from a to b as one data block; returns both sides' results.
  std::pair<SendResult, bool> transfer(const std::vector<uint8_t>& data,
                                       std::vector<uint8_t>& received) {
    received.assign(data.size(), 0xEE);
    SendResult sent = SendResult::refused;
    bool got = false;
    run_both([&] { sent = a.protocol.send_data(data); },
             [&] { got = b.protocol.receive_data(received); });
    return {sent, got};
  }

  std::unique_ptr<LoopSerialLine> line;
  LoopParallelCable cable;
  std::unique_ptr<LoopHub> hub_a, hub_b;
  Computer a, b;
};

TEST_P(PairTest, CommandBlockCrossesWithItsContents) {
  open(true, 7);
  a.protocol.block.set_command(0x11);
  a.protocol.block.set_listing_length(0x1234);
  a.protocol.block.set_listing_chunk_size(512);
  for (size_t i = 0; i < kCommandArgumentsSize; ++i) {
    a.protocol.block.arguments()[i] = static_cast<uint8_t>(0xF0 - i);
  }
  bool sent = false, got = false;
  run_both([&] { sent = a.protocol.send_command(LinkGate{.remote_listing_valid = true}); },
           [&] { got = listen_for_block(b.protocol); });
  EXPECT_TRUE(sent);
  ASSERT_TRUE(got);
  EXPECT_EQ(b.protocol.block.bytes, a.protocol.block.bytes);
  EXPECT_EQ(b.protocol.block.command(), 0x11);
  EXPECT_EQ(b.protocol.block.listing_length(), 0x1234);
}

TEST_P(PairTest, DataBlocksOfEveryEdgeLengthAndChunkSize) {
  struct Setting {
    bool turbo;
    uint8_t baud_index;
  };
  std::vector<Setting> settings;
  if (GetParam().parallel) {
    settings = {{false, 7}, {true, 7}};
  } else {
    for (uint8_t i = 0; i < 8; ++i) settings.push_back({false, i});
    settings.push_back({true, 7});
  }
  for (const Setting s : settings) {
    open(s.turbo, s.baud_index);
    const size_t chunk = a.driver.chunk_size;
    for (size_t length : {size_t{0}, size_t{1}, chunk, 3 * chunk, size_t{65535}}) {
      const auto data = pattern(length, static_cast<uint32_t>(length + chunk));
      std::vector<uint8_t> received;
      a.protocol.transfer_total = 0;
      b.protocol.transfer_total = 0;
      const auto [sent, got] = transfer(data, received);
      EXPECT_EQ(sent, SendResult::ok) << "chunk " << chunk << " length " << length;
      EXPECT_TRUE(got) << "chunk " << chunk << " length " << length;
      EXPECT_EQ(received, data) << "chunk " << chunk << " length " << length;
      EXPECT_EQ(a.protocol.transfer_total, length);
      EXPECT_EQ(b.protocol.transfer_total, length);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cables, PairTest,
                         ::testing::Values(CableKind{false, true, "SevenWire"},
                                           CableKind{false, false, "ThreeWire"},
                                           CableKind{true, false, "Parallel"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::link
