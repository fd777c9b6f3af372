/*
 * Tests the installer's side of the serial line without real time or hardware. ScriptedSerial
 * holds bytes due at set times and moves the manual clock whenever the code waits, so timeouts can
 * be checked in exact milliseconds. Written bytes go to the on_write hook, where a test or the
 * Receiver plays the other computer and schedules its replies. BootLine and BootstrapPeer run on
 * top of this unchanged.
 */
#include "install/boot_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "install/bootstrap_peer.h"

namespace crv::install {
namespace {

// A serial line on a manual clock: bytes arrive at given times, written bytes
// are recorded and may trigger replies. Waiting moves the clock.
class ScriptedSerial final : public platform::SerialDevice {
 public:
  explicit ScriptedSerial(platform::ManualClock& clock) : clock_(clock) {}

  void arrive_in(uint64_t ms, uint8_t byte) {
    Arrival a{clock_.monotonic_ms() + ms, byte};
    // Keeps arrivals in order of time. upper_bound places a byte behind those due at the same
    // moment, so equal times are read in the order they were scheduled.
    auto at = std::upper_bound(arrivals_.begin(), arrivals_.end(), a,
                               [](const Arrival& x, const Arrival& y) { return x.at < y.at; });
    arrivals_.insert(at, a);
  }
  std::function<void(uint8_t)> on_write;
  std::vector<uint8_t> written;

  bool set_speed(uint32_t) override { return true; }
  bool data_ready() override {
    return !arrivals_.empty() && arrivals_.front().at <= clock_.monotonic_ms();
  }
  bool transmitter_empty() override { return true; }
  std::optional<uint8_t> read_byte() override {
    if (!data_ready()) return std::nullopt;
    uint8_t b = arrivals_.front().byte;
    arrivals_.pop_front();
    return b;
  }
  void write_byte(uint8_t byte) override {
    written.push_back(byte);
    if (on_write) on_write(byte);
  }
  void write_modem_control(uint8_t) override {}
  uint8_t read_modem_status() override { return 0; }
  bool wait_event(uint8_t, uint32_t timeout_us) override {
    // Microseconds are rounded up to whole milliseconds: 1 us becomes 1 ms. Rounding down would
    // leave the clock standing still, and a loop of short waits would never reach its timeout.
    uint64_t until = clock_.monotonic_ms() + (timeout_us + 999) / 1000;
    if (!arrivals_.empty())
      until = std::min(until, std::max(arrivals_.front().at, clock_.monotonic_ms()));
    // The wait ends at the next arrival or the timeout, whichever is first. An arrival already due
    // was raised to the present above, so this difference cannot go below zero.
    clock_.advance_ms(until - clock_.monotonic_ms());
    return data_ready();
  }

 private:
  struct Arrival {
    uint64_t at;
    uint8_t byte;
  };
  platform::ManualClock& clock_;
  std::deque<Arrival> arrivals_;
};

class BootLineTest : public ::testing::Test {
 protected:
  // Members are built in this order, and each one refers to those before it.
  platform::ManualClock clock_;
  ScriptedSerial serial_{clock_};
  BootLine line_{serial_, clock_};
};

TEST_F(BootLineTest, TicksAreTimerTicks) {
  // A timer tick lasts about 54.925 ms. The whole span is converted at once: 540 ticks give 29660
  // ms, where 540 times the rounded 55 would give 29700.
  EXPECT_EQ(ticks_to_ms(1), 55u);
  EXPECT_EQ(ticks_to_ms(18), 989u);
  EXPECT_EQ(ticks_to_ms(540), 29660u);
}

TEST_F(BootLineTest, WaitForByteDiscardsOthersAndHonoursItsTicks) {
  serial_.arrive_in(10, 'x');
  serial_.arrive_in(20, 'O');
  uint64_t t0 = clock_.monotonic_ms();
  EXPECT_TRUE(line_.wait_for_byte('O', 5));
  EXPECT_EQ(clock_.monotonic_ms() - t0, 20u);
  EXPECT_FALSE(serial_.data_ready());

  serial_.arrive_in(1000, 'O');  // after 10 ticks (549 ms)
  t0 = clock_.monotonic_ms();
  EXPECT_FALSE(line_.wait_for_byte('O', 10));
  EXPECT_EQ(clock_.monotonic_ms() - t0, ticks_to_ms(10));

  // Due at once, this byte goes ahead of the 'O' that is still waiting in the queue, about 450 ms
  // away.
  serial_.arrive_in(0, '-');
  EXPECT_EQ(line_.wait_for_one_of("+-", 1), '-');
}

TEST_F(BootLineTest, WaitQuietNeedsAWholeSilentTick) {
  // Echo noise for three ticks, then silence.
  for (uint64_t ms = 10; ms < 160; ms += 30) serial_.arrive_in(ms, '.');
  // The last noise byte comes at 130 ms and the gaps before it are 30 ms, shorter than a tick. A
  // whole silent tick can therefore not end before about 185 ms.
  uint64_t t0 = clock_.monotonic_ms();
  EXPECT_TRUE(line_.wait_quiet(54));
  EXPECT_GE(clock_.monotonic_ms() - t0, 160u);

  // A line that never falls quiet fails once its ticks have passed.
  for (uint64_t ms = 5; ms < 1000; ms += 20) serial_.arrive_in(ms, '.');
  // Five ticks are about 275 ms, and with a byte every 20 ms no silent tick of 55 ms fits in.
  EXPECT_FALSE(line_.wait_quiet(5));
}

// A receiver that answers the greeting and checks each chunk's sum.
struct Receiver {
  Receiver(ScriptedSerial& s, size_t chunk_size, size_t total_size)
      : serial(s), chunk(chunk_size), total(total_size) {}
  ScriptedSerial& serial;
  size_t chunk;
  size_t total;
  // Refuses a single chunk; take() clears it after the next sum.
  bool spoil_next_sum = false;
  bool greeted = false;
  std::vector<uint8_t> pending;
  std::vector<uint8_t> data;
  std::vector<uint16_t> sums_seen;

  void take(uint8_t b) {
    if (!greeted) {
      if (b == kBlockHello) {
        greeted = true;
        serial.arrive_in(1, kBlockReady);
      }
      return;
    }
    pending.push_back(b);
    // A chunk is its data plus two bytes of sum. With 2500 bytes in chunks of 1000 the last one is
    // 500 + 2. Since data grows only on success, a refused chunk would be expected again at the
    // same size.
    size_t want = std::min(chunk, total - data.size()) + 2;
    if (pending.size() < want) return;
    uint16_t sum = 0;
    // The sum is kept to 16 bits and wraps, as the sender's must.
    for (size_t i = 0; i + 2 < want; ++i) sum = static_cast<uint16_t>(sum + pending[i]);
    uint16_t sent = static_cast<uint16_t>(pending[want - 2] | pending[want - 1] << 8);
    sums_seen.push_back(sent);
    bool ok = sent == sum && !spoil_next_sum;
    spoil_next_sum = false;
    if (ok) data.insert(data.end(), pending.begin(), pending.end() - 2);
    pending.clear();
    serial.arrive_in(1, ok ? kChunkAck : kChunkNak);
  }
};

TEST_F(BootLineTest, SendBlockInChunksWithSumsLowByteFirst) {
  std::vector<uint8_t> block(2500);
  // The pattern runs through all 256 byte values, so 1000 bytes add up to more than 65535 and the
  // wrap of the sum is really exercised.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xF0 + i * 7);
  Receiver rx{serial_, 1000, block.size()};
  serial_.arrive_in(0, 'J');  // stale, drained first
  serial_.on_write = [&](uint8_t b) { rx.take(b); };
  int replies = 0;
  ASSERT_TRUE(line_.send_block(block, 1000, [&] { ++replies; }));
  EXPECT_EQ(rx.data, block);
  EXPECT_EQ(replies, 3);
  ASSERT_EQ(rx.sums_seen.size(), 3u);
  uint16_t last = 0;
  for (size_t i = 2000; i < 2500; ++i) last = static_cast<uint16_t>(last + block[i]);
  EXPECT_EQ(rx.sums_seen[2], last);  // the shorter last chunk
  EXPECT_EQ(serial_.written.front(), kBlockHello);
}

TEST_F(BootLineTest, SendBlockFailsOnARefusedChunkOrNoGreeting) {
  std::vector<uint8_t> block(300, 0x41);
  Receiver rx{serial_, 100, block.size()};
  rx.spoil_next_sum = true;
  serial_.on_write = [&](uint8_t b) { rx.take(b); };
  int replies = 0;
  EXPECT_FALSE(line_.send_block(block, 100, [&] { ++replies; }));
  EXPECT_EQ(replies, 1);  // the refused chunk still counts as a reply

  // With the receiver gone nobody answers the greeting. The written bytes must then be the hello
  // tries alone, with no data after them.
  serial_.on_write = nullptr;
  serial_.written.clear();
  EXPECT_FALSE(line_.send_block(block, 100));
  EXPECT_EQ(serial_.written, std::vector<uint8_t>(kHelloTries, kBlockHello));
}

TEST_F(BootLineTest, SpeedTrialStepsDownToNineSixHundred) {
  BootstrapPeer peer(line_);
  // Nobody answers: every speed from the target down to 9600 is tried.
  std::optional<uint8_t> agreed;
  uint64_t t0 = clock_.monotonic_ms();
  agreed = peer.speed_trial(kSpeed115200);
  EXPECT_FALSE(agreed);
  EXPECT_EQ(line_.speed(), kSpeed9600);
  // Five speeds are tried, each for at least ten ticks, which makes about 2.7 seconds on the
  // manual clock.
  EXPECT_GE(clock_.monotonic_ms() - t0, 5 * ticks_to_ms(10));

  // An answer at the second speed.
  int probes = 0;
  serial_.on_write = [&](uint8_t b) {
    // The count rises only for a 'Y' sent at 57600, so the probes at 115200 stay unanswered and a
    // single 'U' settles the speed.
    if (b == 'Y' && line_.speed() == kSpeed57600 && ++probes == 1) serial_.arrive_in(2, 'U');
  };
  EXPECT_EQ(peer.speed_trial(kSpeed115200), kSpeed57600);
}

}  // namespace
}  // namespace crv::install
