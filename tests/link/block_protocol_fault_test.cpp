// Faults on the line between two computers on two threads: damaged chunks and
// command blocks, collisions, and what the handshake lines carry.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "cable_pair.h"
#include "link/block_protocol_chunks.h"

namespace crv::link {
namespace {

using testing::ByteFault;
using testing::CablePair;
using testing::CableSetup;
using testing::Computer;
using testing::listen_for_block;
using testing::run_both;

// Counts the control bytes one side sends (a receiver of a data block sends
// nothing else, so the counts are exact there).
struct ByteCounter {
  std::atomic<int> counts[256] = {};
  ByteFault observer() {
    return [this](uint8_t b) -> std::optional<uint8_t> {
      ++counts[b];
      return b;
    };
  }
  int operator[](uint8_t b) const { return counts[b].load(); }
};

// Serial options of a test: the cable's handshake lines, its pacing.
struct Line {
  bool modem_lines = true;
  bool paced = false;
};

class SerialPair : public ::testing::Test {
 protected:
  void open(Line line, bool turbo, uint8_t baud_index) {
    pair = std::make_unique<CablePair>(CableSetup{.three_wire = !line.modem_lines,
                                                  .options = line.paced ? "paced" : "unpaced",
                                                  .turbo = turbo,
                                                  .baud_index = baud_index});
    ASSERT_TRUE(pair->open());
  }
  // Faults on the bytes that a (side 0) or b (side 1) sends.
  void set_fault(int side, ByteFault fault) {
    (side == 0 ? pair->a : pair->b).fault = std::move(fault);
  }
  std::pair<SendResult, bool> transfer(std::span<const uint8_t> data, std::vector<uint8_t>& got) {
    got.assign(data.size(), 0xEE);
    SendResult sent = SendResult::refused;
    bool ok = false;
    run_both([&] { sent = a().protocol.send_data(data); },
             [&] { ok = b().protocol.receive_data(got); });
    return {sent, ok};
  }
  Computer& a() { return pair->a.computer; }
  Computer& b() { return pair->b.computer; }

  std::unique_ptr<CablePair> pair;
};

// 500 bytes in chunks of 105: a marker at the start of the second chunk, so
// that it always goes through the UART.
std::vector<uint8_t> marked_block() {
  std::vector<uint8_t> data(500, 0x00);
  data[105] = 0xA5;
  data[106] = 0x01;  // chunk 2 checksum 0xA6: a flipped marker cannot hide
  return data;
}

TEST_F(SerialPair, DamagedChunkIsResentOnceAndCountedOnce) {
  open(Line{.modem_lines = false}, false, 4);
  ASSERT_EQ(a().driver.chunk_size, 105);
  std::atomic<bool> flipped{false};
  set_fault(0, [&](uint8_t byte) -> std::optional<uint8_t> {
    if (byte == 0xA5 && !flipped.exchange(true)) return 0xA4;
    return byte;
  });
  ByteCounter replies;
  set_fault(1, replies.observer());
  const auto data = marked_block();
  std::vector<uint8_t> got;
  const auto [sent, ok] = transfer(data, got);
  EXPECT_EQ(sent, SendResult::ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, data);
  EXPECT_EQ(replies[kResend], 1);
  EXPECT_EQ(replies[kGiveUp], 0);
  EXPECT_EQ(a().protocol.transfer_total, 500u);
  EXPECT_EQ(b().protocol.transfer_total, 500u);
}

TEST_F(SerialPair, FourBadAttemptsEndBothSides) {
  open(Line{.modem_lines = false}, false, 4);
  set_fault(0, [](uint8_t byte) -> std::optional<uint8_t> { return byte == 0xA5 ? 0xA4 : byte; });
  ByteCounter replies;
  set_fault(1, replies.observer());
  const auto data = marked_block();
  std::vector<uint8_t> got;
  const auto [sent, ok] = transfer(data, got);
  EXPECT_EQ(sent, SendResult::refused);
  EXPECT_FALSE(ok);
  EXPECT_EQ(replies[kResend], 3);
  EXPECT_EQ(replies[kGiveUp], 1);
  EXPECT_EQ(b().protocol.transfer_total, 210u);  // two chunks started, the second once
}

TEST_F(SerialPair, ReceiverThatNeverAnswersGivesNoAnswer) {
  open(Line{.modem_lines = false}, false, 7);
  const std::vector<uint8_t> data(10, 1);
  EXPECT_EQ(a().protocol.send_data(data), SendResult::no_answer);
}

TEST_F(SerialPair, LostAckSeenAfterTheLastChunkStillSucceeds) {
  open(Line{.modem_lines = false}, true, 7);
  set_fault(0, [](uint8_t byte) -> std::optional<uint8_t> {
    if (byte == kAckSeen) return std::nullopt;
    return byte;
  });
  const std::vector<uint8_t> data(300, 0x11);
  std::vector<uint8_t> got;
  const auto start = std::chrono::steady_clock::now();
  const auto [sent, ok] = transfer(data, got);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(sent, SendResult::ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, data);
  // The wait for it is bounded (ten receive time-outs, about half a second).
  EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(SerialPair, EscEndsTheWaitForAckSeenAndIsLeftForTheCaller) {
  open(Line{.modem_lines = false}, true, 7);
  set_fault(0, [](uint8_t byte) -> std::optional<uint8_t> {
    if (byte == kAckSeen) return std::nullopt;
    return byte;
  });
  b().ui.push_key(kEscChar, 0x01);
  const std::vector<uint8_t> data(300, 0x11);
  std::vector<uint8_t> got;
  const auto [sent, ok] = transfer(data, got);
  EXPECT_TRUE(ok);  // the last chunk had been taken whole
  EXPECT_EQ(b().ui.keys_left(), 1u);
}

TEST_F(SerialPair, DamagedCommandBlockGetsNakAndIsSentAgain) {
  open(Line{.modem_lines = true}, true, 7);
  a().protocol.block.set_command(0x05);
  a().protocol.block.arguments()[3] = 0xA5;
  std::atomic<bool> flipped{false};
  set_fault(0, [&](uint8_t byte) -> std::optional<uint8_t> {
    if (byte == 0xA5 && !flipped.exchange(true)) return 0xA4;
    return byte;
  });
  ByteCounter replies;
  set_fault(1, replies.observer());
  bool sent = false;
  bool first = true, second = false;
  run_both([&] { sent = a().protocol.send_command(LinkGate{.remote_listing_valid = true}); },
           [&] {
             first = listen_for_block(b().protocol, 50);
             second = listen_for_block(b().protocol, 2);
           });
  EXPECT_TRUE(sent);
  EXPECT_EQ(replies[kNak], 1);
  EXPECT_EQ(replies[kAck], 1);
  // The damaged one was refused (NAK) and the next one taken.
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(b().protocol.block.bytes, a().protocol.block.bytes);
}

TEST_F(SerialPair, FirstByteOtherThanStartGetsNoAnswer) {
  open(Line{.modem_lines = false}, true, 7);
  a().protocol.block.bytes[0] = 0x02;
  ByteCounter replies;
  set_fault(1, replies.observer());
  bool sent = true, got = true;
  run_both([&] { sent = a().protocol.send_command_block(); },
           [&] { got = listen_for_block(b().protocol, 3); });
  EXPECT_FALSE(sent);
  EXPECT_FALSE(got);
  EXPECT_EQ(replies[kBlockReady], 1);
  EXPECT_EQ(replies[kAck] + replies[kNak], 0);
}

TEST_F(SerialPair, SimultaneousRequestsResolveThroughTheIdleLoop) {
  open(Line{.modem_lines = true}, true, 7);
  a().protocol.block.set_command(0x02);
  b().protocol.block.set_command(0x0E);
  // Both ask at the same moment: each reads the other's request, not a
  // ready, and that attempt fails.
  bool a_first = true, b_first = true;
  run_both([&] { a_first = a().protocol.send_command_block(); },
           [&] { b_first = b().protocol.send_command_block(); });
  EXPECT_FALSE(a_first);
  EXPECT_FALSE(b_first);
  // a keeps trying within its budget; b's idle loop offers its own block once
  // a pass and listens in between, as the idle loop does.
  bool a_sent = false, a_got = false, b_sent = false, b_got = false;
  run_both(
      [&] {
        a_sent = a().protocol.send_command(LinkGate{.remote_listing_valid = true});
        a_got = listen_for_block(a().protocol, 100);
      },
      [&] {
        for (int pass = 0; pass < 200 && !(b_sent && b_got); ++pass) {
          if (!b_sent) {
            b().protocol.block.set_command(0x0E);
            b_sent = b().protocol.send_command_block();
          }
          if (!b_got && b().protocol.receive_command_block())
            b_got = b().protocol.block.command() == 0x02;
        }
      });
  EXPECT_TRUE(a_sent);
  EXPECT_TRUE(b_got);
  EXPECT_TRUE(b_sent);
  EXPECT_TRUE(a_got);
  EXPECT_EQ(a().protocol.block.command(), 0x0E);
}

// Counts the data bytes that crossed through the UART from the sender's byte
// stream: every byte sent, less the requests, checksums and ACK_SEENs.
struct SevenWireRun {
  size_t line_bytes = 0;
  int resends = 0;
};

class SevenWirePair : public SerialPair {
 protected:
  SevenWireRun run(bool modem_lines, uint8_t baud_index, size_t length) {
    open(Line{.modem_lines = modem_lines, .paced = true}, false, baud_index);
    std::atomic<int> requests{0};
    std::atomic<bool> started{false};
    std::atomic<size_t> sent_bytes{0};
    set_fault(0, [&](uint8_t byte) -> std::optional<uint8_t> {
      ++sent_bytes;
      if (!started && byte == kDataRequest) {
        ++requests;
      } else {
        started = true;
      }
      return byte;
    });
    ByteCounter replies;
    set_fault(1, replies.observer());
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    data[0] = 0x00;  // not a request
    std::vector<uint8_t> got;
    const auto [sent, ok] = transfer(data, got);
    EXPECT_EQ(sent, SendResult::ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, data);
    const size_t chunks = (length + a().driver.chunk_size - 1) / a().driver.chunk_size;
    const size_t uart = sent_bytes.load() - static_cast<size_t>(requests) - 2 * chunks;
    std::printf("[ seven-wire ] %zu of %zu bytes over the handshake lines\n", length - uart,
                length);
    return {length - uart, replies[kResend]};
  }
};

TEST_F(SevenWirePair, HandshakeLinesCarryPartOfEachChunk) {
  const SevenWireRun r = run(true, 4, 420);  // four chunks of 105 at 19200 baud
  EXPECT_EQ(r.resends, 0);
  EXPECT_GT(r.line_bytes, 0u);
  EXPECT_LT(r.line_bytes, 420u);
  EXPECT_TRUE(a().driver.seven_wire_used);
  EXPECT_TRUE(b().driver.seven_wire_used);
}

TEST_F(SevenWirePair, ThreeWireCableCarriesEverythingThroughTheUart) {
  const SevenWireRun r = run(false, 4, 420);
  EXPECT_EQ(r.resends, 0);
  EXPECT_EQ(r.line_bytes, 0u);
  EXPECT_FALSE(a().driver.seven_wire_used);
  EXPECT_FALSE(b().driver.seven_wire_used);
}

TEST_F(SevenWirePair, SwitchedOffOnOneSideTheOtherFindsNoPartner) {
  open(Line{.modem_lines = true, .paced = true}, false, 4);
  b().driver.disable_seven_wire();
  std::vector<uint8_t> data(300, 0x3C), got;
  const auto [sent, ok] = transfer(data, got);
  EXPECT_EQ(sent, SendResult::ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, data);
  EXPECT_FALSE(a().driver.seven_wire_used);
  EXPECT_FALSE(b().driver.seven_wire_used);
}

}  // namespace
}  // namespace crv::link
