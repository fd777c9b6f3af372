// The checked data blocks' chunk size follows the line: on a clean line a
// Turbo block's chunks grow past Turbo's size, and a block with small chunks
// (a listing's) neither learns from nor resets what the Turbo blocks learnt.

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

#include "cable_pair.h"

namespace crv::link {
namespace {

using testing::CablePair;
using testing::CableSetup;

std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> v(length);
  for (size_t i = 0; i < length; ++i) v[i] = static_cast<uint8_t>(i * 131 + seed + i / 977);
  return v;
}

TEST(CheckedChunkPair, CleanLineGrowsTurboChunksAndListingsLeaveThemAlone) {
  CablePair pair(CableSetup{.three_wire = true});
  ASSERT_TRUE(pair.open());
  BlockProtocol& a = pair.a.computer.protocol;
  BlockProtocol& b = pair.b.computer.protocol;
  for (BlockProtocol* p : {&a, &b}) {
    p->ext.peer_version = kExtensionVersion;
    p->ext.peer_features = kFeaturesSpoken;
  }
  ASSERT_EQ(pair.b.computer.driver.chunk_size, kChunkGrowFrom);

  struct Block {
    size_t length;
    uint16_t chunk;             // 0: the driver's (Turbo's)
    uint16_t target_after;      // what the receiver has learnt after it
  };
  // 65535 bytes from 8192-byte chunks: four of 8192, then 16384 twice;
  // the next block goes on from there to 32768, the most it may reach.
  const Block blocks[] = {{65535, 0, 16384},
                          {65535, 0, 32768},
                          {4000, kListingChunkSize, 32768},
                          {65535, 0, 32768}};
  std::barrier step(2);
  std::vector<std::vector<uint8_t>> got(std::size(blocks));
  std::vector<uint16_t> learnt(std::size(blocks));
  std::thread receiver([&] {
    for (size_t i = 0; i < std::size(blocks); ++i) {
      step.arrive_and_wait();
      got[i].resize(blocks[i].length);
      const bool ok = testing::listen_for_block(b, 30) &&
                      (blocks[i].chunk ? b.receive_data(got[i], blocks[i].chunk)
                                       : b.receive_data(got[i]));
      if (!ok) got[i].clear();
      learnt[i] = b.ext.chunk_target;
      step.arrive_and_wait();
    }
  });
  for (size_t i = 0; i < std::size(blocks); ++i) {
    step.arrive_and_wait();
    const auto data = pattern(blocks[i].length, static_cast<uint8_t>(i));
    a.block.set_command(0x0B);
    ASSERT_TRUE(a.send_command(LinkGate{.remote_listing_valid = true}));
    const SendResult r =
        blocks[i].chunk ? a.send_data(data, blocks[i].chunk) : a.send_data(data);
    EXPECT_EQ(r, SendResult::ok) << "block " << i;
    step.arrive_and_wait();
  }
  receiver.join();
  for (size_t i = 0; i < std::size(blocks); ++i) {
    EXPECT_EQ(got[i], pattern(blocks[i].length, static_cast<uint8_t>(i))) << "block " << i;
    EXPECT_EQ(learnt[i], blocks[i].target_after) << "block " << i;
  }
}

}  // namespace
}  // namespace crv::link
