// Two computers on two threads, joined by the emulated cable.

#include <gtest/gtest.h>

#include <random>

#include "cable_pair.h"

namespace crv::link {
namespace {

using testing::CablePair;
using testing::CableSetup;
using testing::Computer;
using testing::listen_for_block;
using testing::run_both;

// The same length and seed give the same bytes on every run, so a failed transfer can be repeated
// exactly.
std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

struct CableKind {
  bool parallel;
  bool three_wire;
  const char* name;
};

class LinkPair : public ::testing::TestWithParam<CableKind> {
 protected:
  // EXPECT rather than ASSERT, since ASSERT needs a function returning void; a failed open is
  // recorded and the test runs on.
  std::unique_ptr<CablePair> make(bool turbo, uint8_t baud_index) {
    CableSetup setup{.parallel = GetParam().parallel,
                     .three_wire = GetParam().three_wire,
                     .turbo = turbo,
                     .baud_index = baud_index};
    auto pair = std::make_unique<CablePair>(setup);
    EXPECT_TRUE(pair->open());
    return pair;
  }
};

TEST_P(LinkPair, CommandBlockCrossesWithItsContents) {
  auto pair = make(true, 7);
  BlockProtocol& a = pair->a.computer.protocol;
  BlockProtocol& b = pair->b.computer.protocol;
  a.block.set_command(0x11);
  a.block.set_listing_length(0x1234);
  a.block.set_listing_chunk_size(512);
  // Falling values 0xF0, 0xEF, 0xEE and so on make a shifted or swapped byte show up when the
  // blocks are compared.
  for (size_t i = 0; i < kCommandArgumentsSize; ++i) {
    a.block.arguments()[i] = static_cast<uint8_t>(0xF0 - i);
  }
  bool sent = false, got = false;
  run_both([&] { sent = a.send_command(LinkGate{.remote_listing_valid = true}); },
           [&] { got = listen_for_block(b); });
  EXPECT_TRUE(sent);
  // Stops here if nothing arrived, as the checks below read what b received.
  ASSERT_TRUE(got);
  EXPECT_EQ(b.block.bytes, a.block.bytes);
  EXPECT_EQ(b.block.command(), 0x11);
  EXPECT_EQ(b.block.listing_length(), 0x1234);
}

TEST_P(LinkPair, DataBlocksOfEveryEdgeLengthAndChunkSize) {
  struct Setting {
    bool turbo;
    uint8_t baud_index;
  };
  std::vector<Setting> settings;
  if (GetParam().parallel) {
    settings = {{false, 7}, {true, 7}};
  } else {
    // Every Turbo-off size; Turbo is 8192 at every speed (the slow speeds
    // only lengthen the waits).
    for (uint8_t i = 0; i < 8; ++i) settings.push_back({false, i});
    settings.push_back({true, 0});
    settings.push_back({true, 7});
  }
  for (const Setting s : settings) {
    // One pair serves all five lengths, so each transfer starts from the state the last one left.
    // The totals must therefore restart with each block, not add up.
    auto pair = make(s.turbo, s.baud_index);
    Computer& a = pair->a.computer;
    Computer& b = pair->b.computer;
    const size_t chunk = a.driver.chunk_size;
    // Covers no data, a lone byte, exact multiples of the chunk and a long block with a short
    // tail: at 8192, 65535 is seven full chunks and 8191 bytes; at 105, it is 624 chunks and 15
    // bytes.
    for (size_t length : {size_t{0}, size_t{1}, chunk, 3 * chunk, size_t{65535}}) {
      const auto data = pattern(length, static_cast<uint32_t>(length + chunk));
      std::vector<uint8_t> got;
      const std::string where = "chunk " + std::to_string(chunk) + " length " +
                                std::to_string(length) + " baud " + std::to_string(s.baud_index);
      EXPECT_GT(testing::transfer_block(a, b, data, got), 0) << where;
      EXPECT_TRUE(got == data) << where;
      EXPECT_EQ(a.protocol.transfer_total, length) << where;
      EXPECT_EQ(b.protocol.transfer_total, length) << where;
    }
  }
}

TEST_P(LinkPair, ListingBlocksUseTheirOwnChunkSize) {
  auto pair = make(true, 7);
  Computer& a = pair->a.computer;
  Computer& b = pair->b.computer;
  // Pins the driver's own size: at 8192 the 1200 bytes would fit in a single chunk, so the size
  // passed to both calls below is what differs from an ordinary data block.
  ASSERT_EQ(a.driver.chunk_size, 8192);
  const auto data = pattern(1200, 9);
  std::vector<uint8_t> got(data.size());
  SendResult sent = SendResult::refused;
  bool ok = false;
  // Tries up to three times until both ends succeed in the same attempt. Each attempt overwrites
  // sent and ok, so the checks after the loop judge the last one alone.
  for (int attempt = 0; attempt < 3 && !(sent == SendResult::ok && ok); ++attempt) {
    run_both([&] { sent = a.protocol.send_data(data, kListingChunkSize); },
             [&] { ok = b.protocol.receive_data(got, kListingChunkSize); });
  }
  EXPECT_EQ(sent, SendResult::ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, data);
}

// Each test above runs once per cable, with the flags in the order parallel, three_wire. The name
// becomes the end of the test's name, as in
// Cables/LinkPair.ListingBlocksUseTheirOwnChunkSize/ThreeWire, so it must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Cables, LinkPair,
                         ::testing::Values(CableKind{false, false, "SevenWire"},
                                           CableKind{false, true, "ThreeWire"},
                                           CableKind{true, false, "Parallel"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::link
