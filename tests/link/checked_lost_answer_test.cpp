// An answer the line destroys at a turn of the checked exchange, where each
// side could wait for the other until the copy is given up:
// - the ACK of a command block, just before the side that took it starts a
//   data block: the other side sends the block again and takes no data
//   before it is acknowledged, so the data side acknowledges the duplicate;
// - the receiver's first reply to a data request: the sender asks again
//   and again, and the receiver, waiting for the chunk it asked for, must
//   not take those requests for the chunk for longer than a chunk takes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "cable_pair.h"

namespace crv::link {
namespace {

using testing::CablePair;
using testing::CableSetup;

std::vector<uint8_t> pattern(size_t length) {
  std::vector<uint8_t> v(length);
  for (size_t i = 0; i < length; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

void speak_checked(CablePair& pair) {
  for (BlockProtocol* p : {&pair.a.computer.protocol, &pair.b.computer.protocol}) {
    p->ext.peer_version = kExtensionVersion;
    p->ext.peer_features = kFeaturesSpoken;
  }
}

TEST(CheckedLostAnswer, TheDataSideAcknowledgesTheBlockSentAgainAndTheDataCross) {
  CablePair pair(CableSetup{.three_wire = true});
  // The data side's first ACK (of the block below) never arrives.
  std::atomic<bool> dropped = false;
  pair.a.fault = [&](uint8_t byte) -> std::optional<uint8_t> {
    if (byte == kAck && !dropped.exchange(true)) return std::nullopt;
    return byte;
  };
  ASSERT_TRUE(pair.open());
  BlockProtocol& a = pair.a.computer.protocol;  // takes the block, then sends data
  BlockProtocol& b = pair.b.computer.protocol;  // sends the block, then takes data
  speak_checked(pair);
  const std::vector<uint8_t> data = pattern(20000);
  std::vector<uint8_t> got(data.size());

  b.block.set_command(0x0B);
  bool taken = false;
  SendResult sent = SendResult::refused;
  bool block_through = false;
  bool received = false;
  std::thread other([&] {
    // As a step answer does: the block goes again until it is acknowledged,
    // then the data are taken.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!block_through && std::chrono::steady_clock::now() < until)
      block_through = b.send_command_block();
    if (block_through) received = b.receive_data(got);
  });
  taken = testing::listen_for_block(a, 50);
  if (taken) sent = a.send_data(data);
  other.join();

  EXPECT_TRUE(dropped);
  EXPECT_TRUE(taken);
  EXPECT_EQ(a.block.command(), 0x0B);
  EXPECT_TRUE(block_through);
  EXPECT_EQ(sent, SendResult::ok);
  EXPECT_TRUE(received);
  EXPECT_EQ(got, data);
}

TEST(CheckedLostAnswer, ARequestAskedAgainAfterADamagedReplyIsNoChunk) {
  CablePair pair(CableSetup{.three_wire = true});
  // The receiver's first reply loses its code.
  std::atomic<bool> damaged = false;
  pair.b.fault = [&](uint8_t byte) -> std::optional<uint8_t> {
    if (byte == kReplySend && !damaged.exchange(true)) return static_cast<uint8_t>(byte ^ 0x01);
    return byte;
  };
  ASSERT_TRUE(pair.open());
  speak_checked(pair);
  BlockProtocol& a = pair.a.computer.protocol;
  BlockProtocol& b = pair.b.computer.protocol;
  const std::vector<uint8_t> data = pattern(30000);
  std::vector<uint8_t> got(data.size());
  // Both sides repeat as a copy does, within the same bound.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const auto start = std::chrono::steady_clock::now();
  SendResult sent = SendResult::refused;
  bool received = false;
  std::thread receiver([&] {
    while (!received && std::chrono::steady_clock::now() < until) received = b.receive_data(got);
  });
  while (sent != SendResult::ok && std::chrono::steady_clock::now() < until) sent = a.send_data(data);
  receiver.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_TRUE(damaged);
  EXPECT_EQ(sent, SendResult::ok);
  EXPECT_TRUE(received);
  EXPECT_EQ(got, data);
  // A chunk of this line takes under a second; the copy goes on well before
  // the sender would have given up.
  EXPECT_LT(seconds, 20.0);
}

}  // namespace
}  // namespace crv::link
