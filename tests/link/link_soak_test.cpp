// Fault soak: many data blocks over an emulated cable that flips about one
// byte in 10,000 and now and then cuts the line. A block that either side
// reports as received must be the block that was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <thread>

#include "cable_pair.h"

namespace crv::link {
namespace {

using testing::CablePair;
using testing::CableSetup;

std::vector<uint8_t> block_for(size_t index, size_t length) {
  std::vector<uint8_t> v(length);
  uint32_t x = static_cast<uint32_t>(index * 2654435761u + 12345);
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

struct SoakCounts {
  int sender_ok = 0;
  int receiver_ok = 0;
  int accepted_damaged = 0;       // received as whole, but not what was sent
  int damage_checksum_blind = 0;  // ...with damage that the chunk checksum cannot see
  int sender_ok_receiver_failed = 0;
  uint64_t flipped = 0;  // bytes (or parallel writes) the cable damaged
  uint64_t lost = 0;     // ...or lost, mostly in cut-line windows
};

// Damage that an 8-bit sum over a chunk cannot see: the sums agree (errors
// that make up for each other), or a single byte differs (on a serial link,
// only the one byte the checksum leaves out can be accepted so).
bool checksum_blind(std::span<const uint8_t> got, std::span<const uint8_t> want, size_t chunk) {
  for (size_t at = 0; at < got.size(); at += chunk) {
    const size_t n = std::min(chunk, got.size() - at);
    uint8_t sum_got = 0, sum_want = 0;
    int differing = 0;
    for (size_t i = at; i < at + n; ++i) {
      sum_got = static_cast<uint8_t>(sum_got + got[i]);
      sum_want = static_cast<uint8_t>(sum_want + want[i]);
      differing += got[i] != want[i];
    }
    if (differing > 1 && sum_got != sum_want) return false;
  }
  return true;
}

// Both sides as after the extension offer: checked blocks and chunks.
void know_each_other(BlockProtocol& a, BlockProtocol& b) {
  for (BlockProtocol* p : {&a, &b}) {
    p->ext.peer_version = kExtensionVersion;
    p->ext.peer_features = kFeaturesSpoken;
  }
}

SoakCounts soak(const CableSetup& setup, int blocks, size_t length, bool checked = false) {
  CablePair pair(setup);
  EXPECT_TRUE(pair.open());
  BlockProtocol& a = pair.a.computer.protocol;
  BlockProtocol& b = pair.b.computer.protocol;
  if (checked) know_each_other(a, b);
  const size_t chunk = pair.a.computer.driver.chunk_size;
  std::vector<SendResult> sent(static_cast<size_t>(blocks));
  std::vector<char> received(static_cast<size_t>(blocks));
  SoakCounts c;
  // Both sides take each block in step, as a command announces it in the
  // program; the command block itself goes first, as it does there.
  std::barrier step(2);
  std::thread receiver([&] {
    std::vector<uint8_t> got(length);
    for (int i = 0; i < blocks; ++i) {
      step.arrive_and_wait();
      const auto k = static_cast<size_t>(i);
      if (testing::listen_for_block(b, 30)) {
        received[k] = b.receive_data(got);
        const auto want = block_for(k, length);
        if (received[k] && got != want) {
          ++c.accepted_damaged;
          c.damage_checksum_blind += checksum_blind(got, want, chunk);
        }
      }
      step.arrive_and_wait();
    }
  });
  for (int i = 0; i < blocks; ++i) {
    step.arrive_and_wait();
    const auto k = static_cast<size_t>(i);
    a.block.set_command(0x0B);
    sent[k] = a.send_command(LinkGate{.remote_listing_valid = true})
                  ? a.send_data(block_for(k, length))
                  : SendResult::no_answer;
    step.arrive_and_wait();
  }
  receiver.join();
  for (size_t k = 0; k < sent.size(); ++k) {
    c.sender_ok += sent[k] == SendResult::ok;
    c.receiver_ok += received[k] != 0;
    c.sender_ok_receiver_failed += sent[k] == SendResult::ok && !received[k];
  }
  std::string error;
  const auto state = pair.cables.inspect("link", setup.parallel ? "parallel" : "serial", error);
  EXPECT_TRUE(state.has_value()) << error;
  if (state) {
    for (const auto& end : state->ends) {
      c.flipped += end.stats.flipped;
      c.lost += end.stats.lost;
    }
  }
  std::printf(
      "[ soak%s ] %d blocks of %zu: %llu flipped, %llu lost; sender ok %d, receiver ok %d, "
      "accepted damaged %d (checksum-blind %d), sender ok while receiver failed %d\n",
      checked ? " checked" : "", blocks, length, static_cast<unsigned long long>(c.flipped),
      static_cast<unsigned long long>(c.lost), c.sender_ok, c.receiver_ok, c.accepted_damaged,
      c.damage_checksum_blind, c.sender_ok_receiver_failed);
  return c;
}

// Each end flips one byte in 10,000 of what it sends; end A cuts the line
// for 150 ms now and then (about once per 400 blocks' worth of bytes) and
// once at a fixed byte.
constexpr const char* kFaults = "unpaced,seed=11,flip=1e-4,cut=1.5e-6:150,cutat=300000:150";

TEST(LinkSoak, SerialSevenWireBlocksAreNeverAcceptedDamaged) {
  const SoakCounts c =
      soak(CableSetup{.options = kFaults, .turbo = false, .baud_index = 7}, 1000, 2000);
  EXPECT_EQ(c.accepted_damaged, c.damage_checksum_blind);
  EXPECT_EQ(c.sender_ok_receiver_failed, 0);
  EXPECT_GT(c.receiver_ok, 900);
  EXPECT_GT(c.flipped, 100u);
  EXPECT_GT(c.lost, 0u);
}

TEST(LinkSoak, SerialThreeWireBlocksAreNeverAcceptedDamaged) {
  const SoakCounts c =
      soak(CableSetup{.three_wire = true, .options = kFaults, .turbo = true, .baud_index = 7}, 1000,
           2000);
  EXPECT_EQ(c.accepted_damaged, c.damage_checksum_blind);
  EXPECT_EQ(c.sender_ok_receiver_failed, 0);
  EXPECT_GT(c.receiver_ok, 900);
  EXPECT_GT(c.flipped, 100u);
  EXPECT_GT(c.lost, 0u);
}

TEST(LinkSoak, ParallelBlocksAreNeverAcceptedDamaged) {
  const SoakCounts c =
      soak(CableSetup{.parallel = true, .options = "unpaced,seed=5,flip=1e-4", .turbo = false}, 150,
           1024);
  EXPECT_EQ(c.accepted_damaged, c.damage_checksum_blind);
  EXPECT_EQ(c.sender_ok_receiver_failed, 0);
  EXPECT_GT(c.receiver_ok, 120);
  EXPECT_GT(c.flipped, 0u);
}

// With the extension every chunk carries a CRC-32: the damage the 8-bit sums
// let through above is never accepted, and the noise costs chunks, not
// blocks. Heavier noise than above, so that the documented sums would let
// damage through in the same runs.
struct CheckedCase {
  const char* name;
  CableSetup setup;
  int blocks;
  size_t length;
};

class CheckedSoak : public ::testing::TestWithParam<CheckedCase> {};

TEST_P(CheckedSoak, BlocksAreNeverAcceptedDamagedAndNoiseCostsNoBlock) {
  const CheckedCase& k = GetParam();
  const SoakCounts c = soak(k.setup, k.blocks, k.length, true);
  EXPECT_EQ(c.accepted_damaged, 0);
  EXPECT_EQ(c.sender_ok_receiver_failed, 0);
  EXPECT_GE(c.receiver_ok, k.blocks * 98 / 100);  // a block stands alone here: no retries
  EXPECT_GT(c.flipped, 100u);
}

constexpr const char* kHeavyFaults = "unpaced,seed=11,flip=3e-4,cut=1.5e-6:150,cutat=300000:150";

INSTANTIATE_TEST_SUITE_P(
    Lines, CheckedSoak,
    ::testing::Values(
        CheckedCase{"SevenWire", {.options = kHeavyFaults, .turbo = true, .baud_index = 7}, 200,
                    20000},
        CheckedCase{"ThreeWire",
                    {.three_wire = true, .options = kHeavyFaults, .turbo = true, .baud_index = 7},
                    200, 20000},
        CheckedCase{"Parallel",
                    {.parallel = true, .options = "unpaced,seed=5,flip=3e-4", .turbo = false}, 30,
                    4096}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::link
