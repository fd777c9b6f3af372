// The block protocol against a scripted other side, in virtual time.

#include "link/block_protocol.h"

#include <gtest/gtest.h>

#include <numeric>

#include "link/block_protocol_chunks.h"
#include "link_test_support.h"
#include "recording_link_ui.h"

namespace crv::link {
namespace {

using testing::FakeHub;
using testing::FakeSerial;
using testing::RecordingLinkUi;
using testing::TestClock;

// The block is 100 bytes: a fixed start of 01 00 FF, two little-endian words at 3 and 5, the
// command at 9 and 90 argument bytes from 10 to 99. Both computers must agree on these offsets, so
// the test looks at raw bytes and not just at the accessors.
TEST(CommandBlock, LayoutAndChecksum) {
  CommandBlock block;
  EXPECT_EQ(block.bytes[0], 0x01);
  EXPECT_EQ(block.bytes[1], 0x00);
  EXPECT_EQ(block.bytes[2], 0xFF);
  // 0x01 + 0x00 + 0xFF already makes 0x100, so this also proves that the other 97 bytes of a fresh
  // block are zero.
  EXPECT_EQ(block.checksum(), 0x100);
  block.set_listing_length(0xBEEF);
  block.set_listing_chunk_size(512);
  block.set_command(0x1C);
  block.arguments()[0] = 0x11;
  block.arguments()[89] = 0x22;
  EXPECT_EQ(block.bytes[3], 0xEF);
  EXPECT_EQ(block.bytes[4], 0xBE);
  EXPECT_EQ(block.bytes[5], 0x00);
  EXPECT_EQ(block.bytes[6], 0x02);
  EXPECT_EQ(block.bytes[9], 0x1C);
  EXPECT_EQ(block.bytes[10], 0x11);
  EXPECT_EQ(block.bytes[99], 0x22);
  EXPECT_EQ(block.listing_length(), 0xBEEF);
  EXPECT_EQ(block.listing_chunk_size(), 512);
  block.bytes.fill(0xFF);
  // 100 * 255 = 25500 is the largest sum a block can have, so the 16-bit checksum never wraps.
  EXPECT_EQ(block.checksum(), static_cast<uint16_t>(100 * 255));
}

// The bytes are 1 to 100, so index i holds i + 1 and a byte left out of a sum can be told from the
// difference.
TEST(Checksums, TwoChannelCoverageAndParallelRotation) {
  std::vector<uint8_t> chunk(100);
  std::iota(chunk.begin(), chunk.end(), uint8_t{1});
  const auto sum = [&](size_t from, size_t to) {
    return static_cast<uint8_t>(std::accumulate(chunk.begin() + from, chunk.begin() + to, 0));
  };
  // Three-wire: all 100. With 30 over the lines: the 70 UART bytes and the 29
  // line bytes above the lowest-addressed one (index 70).
  EXPECT_EQ(two_channel_checksum(chunk, 0), sum(0, 100));
  // Index 70 holds 71, so the sum is 5050 - 71 = 4979, or 0x73 in eight bits, against 0xBA for the
  // whole chunk.
  EXPECT_EQ(two_channel_checksum(chunk, 30), static_cast<uint8_t>(sum(0, 70) + sum(71, 100)));
  const uint8_t two[] = {0x01, 0x02};
  // The running sum is rotated right by one bit before the next byte goes in: 0x01 turns into
  // 0x80, and 0x02 makes it 0x82. Adding first and rotating afterwards would give 0x41.
  EXPECT_EQ(parallel_checksum(two), 0x82);
  // Both low bits are set, so bit 0 has to come round to bit 7: 0x03 becomes 0x81, and the zero
  // byte changes nothing.
  EXPECT_EQ(parallel_checksum_step(0x03, 0x00), 0x81);
}

// Fixture with a real driver and protocol on a fake serial port. The port must be selected before
// dev is read, because the hub has no device to hand out until then.
struct ScriptedPeer : ::testing::Test {
  void SetUp() override {
    hub.uarts[0x3F8] = true;
    ASSERT_TRUE(driver.select_port(hub, 0, "03F8"));
    dev = hub.last_serial;
    driver.timing_unit = 1000;
    driver.program_uart(7);
  }
  // The other side answers a request with a ready and every whole block with
  // `verdict`; each byte sent takes a byte time at 115200 baud.
  void answer_blocks_with(uint8_t verdict) {
    // count_ is the state of the exchange: 0 waits for a request, 1 means the ready was given. The
    // 100 block bytes and 2 checksum bytes then bring it to 103, where the verdict goes out and it
    // returns to 0. A block byte that happens to equal kBlockRequest is counted as data, since
    // count_ is no longer 0.
    dev->on_write = [this, verdict](uint8_t b) {
      // Ten bits on the line for a byte at 115200 baud take 86.8 us.
      clock.advance_us(87);
      if (count_ == 0 && b == kBlockRequest) {
        dev->rx.push_back(kBlockReady);
        count_ = 1;
      } else if (count_ > 0 && ++count_ == 103) {
        dev->rx.push_back(verdict);
        count_ = 0;
        ++blocks_;
      }
    };
  }
  // The declaration order matters: hub and driver are built from clock, and protocol from driver
  // and ui, so each has to come after what it refers to.
  TestClock clock;
  FakeHub hub{clock};
  PortDriver driver{clock};
  RecordingLinkUi ui;
  BlockProtocol protocol{driver, ui};
  FakeSerial* dev = nullptr;
  int count_ = 0;
  int blocks_ = 0;
};

// A command with nowhere to go counts as sent: the result is true though no byte leaves. Callers
// therefore can't read true as proof that the other side got anything. With a valid remote listing
// the same changed listing does go out.
TEST_F(ScriptedPeer, SendCommandSendsNothingWhileLocalOrBeforeTheLinkIsUp) {
  EXPECT_TRUE(protocol.send_command(LinkGate{.right_window_local = true}));
  EXPECT_TRUE(protocol.send_command(LinkGate{.listing_changed = true}));
  EXPECT_TRUE(dev->tx.empty());
  answer_blocks_with(kAck);
  EXPECT_TRUE(
      protocol.send_command(LinkGate{.listing_changed = true, .remote_listing_valid = true}));
  EXPECT_EQ(blocks_, 1);
  ASSERT_EQ(dev->tx.size(), 103u);
  EXPECT_EQ(dev->tx[0], kBlockRequest);
  // The checksum follows the block low byte first and doesn't cover the request byte at index 0.
  EXPECT_EQ(dev->tx[101] | (dev->tx[102] << 8), protocol.block.checksum());
}

// A block that is refused again and again is repeated for about 90 ticks and then given up. The
// second start lies 40 ticks before midnight, where the tick count falls back to zero with some 50
// ticks of the budget left; a plain subtraction of tick values would go wrong there.
TEST_F(ScriptedPeer, SendCommandRetriesANakForItsBudgetAcrossMidnight) {
  answer_blocks_with(kNak);
  for (uint32_t start : {uint32_t{1000}, platform::kTicksPerDay - 40}) {
    clock.set_ticks(start);
    blocks_ = 0;
    const uint64_t t0 = clock.monotonic_us();
    EXPECT_FALSE(protocol.send_command(LinkGate{.remote_listing_valid = true}));
    const double ticks =
        static_cast<double>(clock.monotonic_us() - t0) / 1e6 * platform::kTicksPerSecond;
    EXPECT_GE(ticks, 90.0) << start;
    EXPECT_LT(ticks, 93.0) << start;
    // 103 bytes of 87 us make about 9 ms a block, and 90 ticks are nearly 5 s, so several hundred
    // tries fit. The low bound only shows that the budget is spent on sending.
    EXPECT_GT(blocks_, 100) << start;
  }
}

TEST_F(ScriptedPeer, SendCommandGivesUpWhenTheClockJumps) {
  answer_blocks_with(kNak);
  // inner copies the present handler before the assignment replaces it. Calling dev->on_write from
  // inside the new handler instead would recurse without end.
  dev->on_write = [this, inner = dev->on_write](uint8_t b) {
    inner(b);
    clock.advance_us(4000000000ull);  // more than 65,536 ticks
  };
  EXPECT_FALSE(protocol.send_command(LinkGate{.remote_listing_valid = true}));
  // The block under way is still finished and refused, but no second one is started.
  EXPECT_EQ(blocks_, 1);
}

// 0x07 is not kAck, so the block fails. The call after it succeeds, which shows that the failed
// exchange leaves nothing behind to upset the next.
TEST_F(ScriptedPeer, CommandBlockTakesTheFirstVerdictByteOnly) {
  answer_blocks_with(0x07);
  EXPECT_FALSE(protocol.send_command_block());
  answer_blocks_with(kAck);
  EXPECT_TRUE(protocol.send_command_block());
}

// A waiting key ends the listening within 10 ms and stays in the queue for the caller to read.
// Nothing is sent, so the other side sees no half-begun exchange.
TEST_F(ScriptedPeer, ListeningWithKeysEndsWhenAKeyWaits) {
  ui.push_key('a');
  const uint64_t t0 = clock.monotonic_us();
  EXPECT_FALSE(protocol.receive_command_block(true));
  EXPECT_LE(clock.monotonic_us() - t0, 10000u);
  EXPECT_TRUE(dev->tx.empty());
  EXPECT_EQ(ui.keys_left(), 1u);
}

TEST_F(ScriptedPeer, IdleOfferGivesWayToAKeyOnlyBeforeTheOtherSideAnswers) {
  driver.timing_unit = 2197;  // a receive window of about 110 ms
  // A key already waits: nothing goes out.
  ui.push_key('a');
  EXPECT_FALSE(protocol.send_command_block(true));
  EXPECT_TRUE(dev->tx.empty());
  ASSERT_EQ(ui.keys_left(), 1u);
  ui.read_key();

  // Nobody answers and a key comes meanwhile: the wait ends soon after the
  // answer's grace, and no second request follows.
  dev->on_wait = [this] {
    ui.push_key('a');
    dev->on_wait = nullptr;
  };
  const uint64_t t0 = clock.monotonic_us();
  EXPECT_FALSE(protocol.send_command_block(true));
  const uint64_t waited = clock.monotonic_us() - t0;
  // The offer stays open for at least 20 ms after the request, so an answer already on its way
  // isn't missed, yet ends far short of the 110 ms window.
  EXPECT_GE(waited, 20000u);
  EXPECT_LT(waited, 40000u);
  EXPECT_EQ(dev->tx, std::vector<uint8_t>{kBlockRequest});
  ui.read_key();

  // Answered: the block goes through though a key came with the answer.
  dev->tx.clear();
  answer_blocks_with(kAck);
  // inner queues the ready before the key is pushed, so both are there when the protocol next
  // looks. The answer has to win, because the other side is now waiting for 102 bytes.
  dev->on_write = [this, inner = dev->on_write](uint8_t b) {
    inner(b);
    if (b == kBlockRequest) ui.push_key('a');
  };
  EXPECT_TRUE(protocol.send_command_block(true));
  EXPECT_EQ(blocks_, 1);
  EXPECT_EQ(dev->tx.size(), 103u);
  EXPECT_EQ(ui.keys_left(), 1u);
}

TEST_F(ScriptedPeer, ReceivedBlockIsCheckedAndAcknowledged) {
  CommandBlock sent;
  sent.set_command(0x0A);
  sent.arguments()[0] = 'X';
  // Arms the fake for one exchange: the request appears at the first wait, and the block with its
  // checksum follows once the ready is seen.
  const auto feed = [&](uint16_t checksum) {
    dev->on_wait = [this] {
      dev->rx.assign({kBlockRequest});
      dev->on_wait = nullptr;
    };
    // checksum is captured by value because feed has returned by the time the handler runs; sent
    // outlives both exchanges and can be a reference.
    dev->on_write = [this, &sent, checksum](uint8_t b) {
      if (b != kBlockReady) return;
      dev->rx.insert(dev->rx.end(), sent.bytes.begin(), sent.bytes.end());
      dev->rx.push_back(static_cast<uint8_t>(checksum));
      dev->rx.push_back(static_cast<uint8_t>(checksum >> 8));
    };
  };
  feed(sent.checksum());
  EXPECT_TRUE(protocol.receive_command_block());
  EXPECT_EQ(protocol.block.bytes, sent.bytes);
  EXPECT_EQ(dev->tx, (std::vector<uint8_t>{kBlockReady, kAck}));
  dev->tx.clear();
  // One off in the checksum is enough for a NAK and a false result.
  feed(static_cast<uint16_t>(sent.checksum() + 1));
  EXPECT_FALSE(protocol.receive_command_block());
  EXPECT_EQ(dev->tx, (std::vector<uint8_t>{kBlockReady, kNak}));
}

TEST_F(ScriptedPeer, EmptyDataBlocksCrossNothingAndRefreshProgress) {
  protocol.progress_enabled = true;
  protocol.transfer_total = 1234;
  EXPECT_EQ(protocol.send_data({}), SendResult::ok);
  std::vector<uint8_t> none;
  EXPECT_TRUE(protocol.receive_data(none));
  EXPECT_TRUE(dev->tx.empty());
  const auto writes = ui.writes();
  ASSERT_EQ(writes.size(), 2u);
  // The total is right-aligned in nine columns after a carriage return, so each refresh overwrites
  // the last.
  EXPECT_EQ(writes[0].text, "\r     1234");
  protocol.progress_enabled = false;
  protocol.show_transfer_progress();
  EXPECT_EQ(ui.writes().size(), 2u);
}

// The other side of the handshake lines, played in step with the driver: it
// takes each bit as soon as it is presented (sender test) or presents the
// next one as soon as the last was taken (receiver test).
struct LinePartner {
  uint8_t own_rts = 0;
  std::vector<uint8_t> bits;
};

TEST_F(ScriptedPeer, TwoChannelSendSplitsTheChunkAndCoversTheRightBytes) {
  std::vector<uint8_t> chunk(100);
  // 37 is odd, so the 100 values are all different modulo 256 and a byte sent twice or out of
  // place shows up.
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 37 + 5);
  for (int every : {1, 2, 3}) {
    dev->tx.clear();
    LinePartner partner;
    int calls = 0;
    // The UART reports ready at every first, second or third poll. The slower it is, the more
    // bytes can go over the handshake lines, so the split point moves between the turns.
    dev->transmitter_ready = [&] { return ++calls % every == 0; };
    dev->msr = 0;
    // Each modem control write is taken as one bit: DTR carries the value and RTS changes to mark
    // it. Echoing RTS on CTS tells the driver that the bit was taken.
    dev->on_modem_control = [&](uint8_t mcr) {
      partner.bits.push_back(mcr & platform::kMcrDtr);
      partner.own_rts = (mcr & platform::kMcrRts) ? 1 : 0;
      dev->msr = partner.own_rts ? platform::kMsrCts : 0;  // taken at once
    };
    driver.reset_seven_wire();
    // Cleared after the reset, because modem control writes made by the reset would otherwise
    // count as data bits.
    partner.bits.clear();
    driver.seven_wire_used = false;
    const uint8_t checksum = send_chunk_two_channel(driver, chunk);
    const size_t uart = dev->tx.size();
    const size_t line_bytes = partner.bits.size() / 8;
    ASSERT_GT(line_bytes, 0u) << every;
    // The UART works from the front and the lines from the back until they meet, so the two counts
    // must add up to the chunk with no byte sent twice or skipped.
    ASSERT_EQ(uart + line_bytes, chunk.size()) << every;
    EXPECT_TRUE(std::equal(dev->tx.begin(), dev->tx.end(), chunk.begin()));
    // Line bytes come from the back, least significant bit first.
    for (size_t k = 0; k < line_bytes; ++k) {
      uint8_t v = 0;
      for (int bit = 0; bit < 8; ++bit) v |= static_cast<uint8_t>(partner.bits[k * 8 + bit] << bit);
      EXPECT_EQ(v, chunk[chunk.size() - 1 - k]) << every << " line byte " << k;
    }
    EXPECT_EQ(checksum, two_channel_checksum(chunk, line_bytes)) << every;
    EXPECT_TRUE(driver.seven_wire_used);
  }
}

TEST_F(ScriptedPeer, TwoChannelReceiveRebuildsTheChunk) {
  std::vector<uint8_t> chunk(60);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 11 + 3);
  const size_t line_bytes = 7;
  // The first 53 bytes come by UART. The last 7 make 56 line bits, beginning with index 59: 59 *
  // 11 + 3 = 652, which is 0x8C in eight bits and goes out as 0, 0, 1, 1, 0, 0, 0, 1.
  dev->rx.assign(chunk.begin(), chunk.end() - line_bytes);
  // The sender's line bits: the chunk's last bytes, from the end.
  std::vector<uint8_t> bits;
  for (size_t k = 0; k < line_bytes; ++k) {
    for (int bit = 0; bit < 8; ++bit) bits.push_back((chunk[chunk.size() - 1 - k] >> bit) & 1);
  }
  size_t next = 0;
  uint8_t sender_rts = 0;
  const auto present = [&] {
    if (next == bits.size()) return;
    sender_rts ^= 1;
    dev->msr = static_cast<uint8_t>((sender_rts ? platform::kMsrCts : 0) |
                                    (bits[next++] ? platform::kMsrDsr : 0));
  };
  dev->on_modem_control = [&](uint8_t mcr) {
    // Equal RTS levels mean that the receiver has taken the last bit; only then may the next
    // replace it on the lines.
    if (((mcr & platform::kMcrRts) != 0) == (sender_rts != 0)) present();
  };
  dev->msr = 0;
  driver.rts_toggle = 0;
  // The first bit must be on the lines before the receive starts, as later ones are presented only
  // in answer to the driver's RTS. Both sides begin with RTS low, so the first change is upward.
  present();
  std::vector<uint8_t> got(chunk.size(), 0);
  uint8_t checksum = 0;
  ASSERT_TRUE(receive_chunk_two_channel(driver, got, checksum));
  EXPECT_EQ(got, chunk);
  EXPECT_EQ(checksum, two_channel_checksum(chunk, line_bytes));
  EXPECT_TRUE(driver.seven_wire_used);
}

// The first byte of a chunk may take the start budget (one unit, four at
// 9600 baud and below), but never less than the floor that covers a sender
// woken late on a busy host.
TEST_F(ScriptedPeer, TwoChannelReceiveTimesOutAfterItsStartBudget) {
  std::vector<uint8_t> got(10);
  uint8_t checksum = 0;
  dev->io_cost_us = 1;
  struct Case {
    uint8_t baud;
    uint16_t unit;
    uint64_t budget_us;
  };
  // With a unit of 1000 the floor decides at both speeds, even with four units at index 4. A unit
  // of 65535 lifts the budget above the floor.
  for (const Case c : {Case{7, 1000, kChunkStartFloorUs}, Case{4, 1000, kChunkStartFloorUs},
                       Case{4, 65535, units_to_us(65535, 4)}}) {
    driver.program_uart(c.baud);
    driver.timing_unit = c.unit;
    const uint64_t t0 = clock.monotonic_us();
    EXPECT_FALSE(receive_chunk_two_channel(driver, got, checksum));
    const uint64_t waited = clock.monotonic_us() - t0;
    EXPECT_GE(waited, c.budget_us) << int{c.baud} << " " << c.unit;
    EXPECT_LT(waited, c.budget_us + 300) << int{c.baud} << " " << c.unit;
  }
}

TEST_F(ScriptedPeer, TimeoutReportsCountRestoreAndAbortOnEsc) {
  // A chunk is started, then the other side falls silent: refused, with the
  // chunk counted.
  dev->on_write = [this](uint8_t b) {
    if (b == kDataRequest) dev->rx.push_back(kDataReady);
  };
  protocol.transfer_total = 1000;
  const std::vector<uint8_t> data(50, 9);
  EXPECT_EQ(protocol.send_data(data), SendResult::refused);
  EXPECT_EQ(protocol.transfer_total, 1050u);

  EXPECT_EQ(protocol.report_send_timeout(SendResult::refused), TimeoutVerdict::retry);
  // The 50 bytes counted for the refused chunk are taken off again, so a retry doesn't count them
  // twice.
  EXPECT_EQ(protocol.transfer_total, 1000u);
  auto writes = ui.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (RecordingLinkUi::Write{23, 23, "Timeout error # 1          "}));
  EXPECT_EQ(writes[1].text, "\r          \r     1000");

  ui.push_key('x');  // another key is read and dropped
  EXPECT_EQ(protocol.report_send_timeout(SendResult::refused), TimeoutVerdict::retry);
  EXPECT_EQ(ui.keys_read(), 1);
  EXPECT_EQ(protocol.report_send_timeout(SendResult::no_answer), TimeoutVerdict::retry);
  writes = ui.writes();
  // Each report makes two writes, the message and the redrawn total, so reports begin at writes 0,
  // 2 and 4. Refused and unanswered sends have separate counters, which is why the third report
  // says 1.
  EXPECT_EQ(writes[2].text, "Timeout error # 2          ");
  EXPECT_EQ(writes[4].text, "Timeout error # 1          ");
  EXPECT_EQ(ui.listing_invalidated(), 0);

  ui.push_key(kEscChar, 0x01);
  EXPECT_EQ(protocol.report_send_timeout(SendResult::no_answer), TimeoutVerdict::abort);
  EXPECT_EQ(ui.listing_invalidated(), 1);
  EXPECT_EQ(ui.copy_aborted(), kAbortedHere);
  EXPECT_EQ(ui.cursor_and_listing_set(), 1);
}

TEST_F(ScriptedPeer, ReceiveTimeoutReportAbortsWithTheTargetValue) {
  EXPECT_EQ(protocol.report_receive_timeout(), TimeoutVerdict::retry);
  ui.push_key(kEscChar, 0x01);
  EXPECT_EQ(protocol.report_receive_timeout(), TimeoutVerdict::abort);
  // The report that aborts has still counted and shown its own timeout.
  EXPECT_EQ(ui.writes()[2].text, "Timeout error # 2          ");
  // The receiving side records a different abort value from the sending side and, unlike it,
  // leaves the cursor and listing alone.
  EXPECT_EQ(ui.copy_aborted(), kAbortedByTargetUser);
  EXPECT_EQ(ui.listing_invalidated(), 1);
  EXPECT_EQ(ui.cursor_and_listing_set(), 0);
}

}  // namespace
}  // namespace crv::link
