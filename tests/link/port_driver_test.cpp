/*
 * Runs the port driver against fake serial and parallel ports on a test clock, so that a timeout
 * can be checked by its exact length without real waiting. A hub, the driver and the test share
 * one clock: the driver's waits move it, and the tests compare readings taken before and after. A
 * port has to be selected first, because that is what opens the fake device the tests then inspect
 * through the hub. Callbacks on the fake parallel port's data writes play the other computer and
 * answer each nibble by changing the status byte. The later tests cover calibration, the status
 * line texts and the frame hook during long waits.
 */
#include "link/port_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "link/port_driver_text.h"
#include "link_test_support.h"

namespace crv::link {
namespace {

using testing::FakeHub;
using testing::TestClock;

// Only upper-case hex digits count. In "02e8" the small e is skipped like any other stray
// character, which leaves 0, 2, 8 and so 0x028, while "G2E8" loses just its G. An empty text gives
// 0.
TEST(PortAddress, HexDigitsWithOtherCharactersSkipped) {
  struct Case {
    const char* text;
    uint16_t base;
  };
  const Case cases[] = {{"02E8", 0x2E8}, {"0298", 0x298}, {"03F8", 0x3F8},  {"G2E8", 0x2E8},
                        {"02e8", 0x028}, {"  1A", 0x1A},  {"FFFF", 0xFFFF}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(parse_port_address(c.text), c.base) << c.text;
}

// Members are built in the order declared, so the clock has to stay above the hub and the driver
// that are constructed from it.
struct PortSelect : ::testing::Test {
  TestClock clock;
  FakeHub hub{clock};
  PortDriver driver{clock};
};

TEST_F(PortSelect, ComWithNoBiosEntryTriesTheStandardAddress) {
  hub.uarts[0x3F8] = true;
  EXPECT_TRUE(driver.select_port(hub, 0, "03F8"));
  EXPECT_EQ(driver.port_base, 0x3F8);
  EXPECT_TRUE(driver.is_serial());
  // The full list of attempts is compared, so a probe of any further address would fail here too.
  EXPECT_EQ(hub.serial_attempts, std::vector<uint16_t>{0x3F8});
}

TEST_F(PortSelect, ComWhoseBiosAddressHasNoUartFallsBackToStandard) {
  // The BIOS table names 0x2A0 for COM2, but no UART is there. The order of attempts matters: the
  // table's address first, then the standard 0x2F8.
  hub.com[1] = 0x2A0;
  hub.uarts[0x2F8] = true;
  EXPECT_TRUE(driver.select_port(hub, 1, "03F8"));
  EXPECT_EQ(driver.port_base, 0x2F8);
  EXPECT_EQ(hub.serial_attempts, (std::vector<uint16_t>{0x2A0, 0x2F8}));
}

TEST_F(PortSelect, ComAtBiosAddressIsUsedFirst) {
  hub.com[2] = 0x3E0;
  hub.uarts[0x3E0] = true;
  // UARTs answer at both addresses, so only the order of preference decides the result.
  hub.uarts[0x3E8] = true;
  EXPECT_TRUE(driver.select_port(hub, 2, "03F8"));
  EXPECT_EQ(driver.port_base, 0x3E0);
}

TEST_F(PortSelect, ComWithNoUartAnywhereIsNotFound) {
  hub.com[3] = 0x2E8;
  EXPECT_FALSE(driver.select_port(hub, 3, "03F8"));
  // A failed selection leaves the base at 0, not at the last address tried.
  EXPECT_EQ(driver.port_base, 0);
  EXPECT_FALSE(driver.is_serial());
}

// Ports 4 and 5 take their address from the text argument instead of the BIOS table.
TEST_F(PortSelect, UserAddressPort) {
  hub.uarts[0x2E8] = true;
  EXPECT_TRUE(driver.select_port(hub, 4, "02E8"));
  EXPECT_EQ(driver.port_base, 0x2E8);
  // The second selection fails after one that worked, and must clear the earlier base of 0x2E8 as
  // well as report failure.
  EXPECT_FALSE(driver.select_port(hub, 5, "0298"));
  EXPECT_EQ(hub.serial_attempts.back(), 0x298);
  EXPECT_EQ(driver.port_base, 0);
}

// Port numbers from 8 up are the parallel ones, so 8 reads entry 0 of the LPT table. Selecting it
// writes the control register exactly once.
TEST_F(PortSelect, LptFromBiosTableWithControlInactive) {
  hub.lpt[0] = 0x378;
  EXPECT_TRUE(driver.select_port(hub, 8, "03F8"));
  EXPECT_EQ(driver.port_base, 0x378);
  ASSERT_TRUE(driver.is_parallel());
  EXPECT_EQ(hub.last_parallel->control_writes, std::vector<uint8_t>{0x04});
}

TEST_F(PortSelect, LptMissingFromBiosTableIsNotFoundAndNamed) {
  hub.lpt[0] = 0x378;
  EXPECT_FALSE(driver.select_port(hub, 9, "03F8"));
  EXPECT_EQ(driver.port_base, 0);
  // Unlike a COM port, an LPT port without a table entry gets no second try at a standard address:
  // no open is attempted at all.
  EXPECT_TRUE(hub.parallel_attempts.empty());
  EXPECT_EQ(port_name(9, "03F8"), "LPT2");
}

// A request the other side sent while this side was still busy survives the
// flush that starts this side's exchange; anything else is thrown away.
TEST_F(PortSelect, FlushKeepsOnlyATrailingRequest) {
  // What is kept begins at the earliest start value among the last max_tail bytes and runs to the
  // end. With two frames of 9 bytes and a limit of 9, the window opens on the second 0x65, so the
  // 0x42 right after it counts as data. In the ten-byte frame the 0x65 lies outside the window and
  // nothing is kept.
  struct Case {
    const char* what;
    std::vector<uint8_t> waiting;
    size_t max_tail;
    std::vector<uint8_t> kept;
  };
  const Case cases[] = {
      {"a lone request", {0x42}, 1, {0x42}},
      {"leftovers, then a request", {0x06, 0x11, 0x42}, 1, {0x42}},
      {"a request with bytes after it", {0x42, 0x06}, 1, {}},
      {"a whole request frame", {0x01, 0x65, 1, 2, 3, 4, 5, 6, 7, 8}, 9, {0x65, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"a frame longer than allowed", {0x65, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, {}},
      {"a frame holding start values", {0x65, 1, 0x42, 3, 4, 5, 0x65, 0x42, 8}, 9,
       {0x65, 1, 0x42, 3, 4, 5, 0x65, 0x42, 8}},
      {"two whole frames", {0x65, 1, 2, 3, 4, 5, 6, 7, 8, 0x65, 0x42, 2, 3, 4, 5, 6, 7, 8}, 9,
       {0x65, 0x42, 2, 3, 4, 5, 6, 7, 8}},
      {"no request", {0x06, 0x48}, 9, {}},
  };
  hub.uarts[0x3F8] = true;
  ASSERT_TRUE(driver.select_port(hub, 0, "03F8"));
  const std::array<uint8_t, 2> starts = {0x42, 0x65};
  for (const Case& c : cases) {
    hub.last_serial->rx.assign(c.waiting.begin(), c.waiting.end());
    driver.flush_input_keeping(starts, c.max_tail);
    // The device queue is emptied even when a request survives, so the kept bytes must now come
    // from the driver itself.
    EXPECT_TRUE(hub.last_serial->rx.empty()) << c.what;
    // The deadline is the present moment, so the loop takes what is already held and ends without
    // waiting for more.
    std::vector<uint8_t> got;
    while (driver.wait_input_until(clock.monotonic_us())) got.push_back(*driver.receive_byte());
    EXPECT_EQ(got, c.kept) << c.what;
  }
  // A plain flush forgets what was kept.
  hub.last_serial->rx.assign({0x42});
  driver.flush_input_keeping(starts, 1);
  // The kept 0x42 is no longer in the device, so this flush has to clear the driver's own store
  // too.
  driver.flush_input();
  EXPECT_FALSE(driver.wait_input_until(clock.monotonic_us()));
}

TEST_F(PortSelect, NoPortMeansNoDeviceAndSilentReceives) {
  hub.uarts[0x3F8] = true;
  ASSERT_TRUE(driver.select_port(hub, 0, "03F8"));
  EXPECT_FALSE(driver.select_port(hub, 12, "03F8"));  // the old device is closed
  EXPECT_FALSE(driver.is_serial());
  EXPECT_FALSE(driver.is_parallel());
  // With no device open, sending, flushing and programming the speed must all return without
  // touching a port.
  driver.send_byte(0x42);
  driver.flush_input();
  driver.program_uart(3);
  const uint64_t before = clock.monotonic_us();
  EXPECT_FALSE(driver.receive_byte().has_value());
  // An absent partner: the wait runs its full length rather than returning.
  EXPECT_EQ(clock.monotonic_us() - before, units_to_us(driver.timing_unit, 16));
}

TEST(ChunkSize, FromTheBaudTableAndForParallel) {
  TestClock clock;
  PortDriver driver(clock);
  // Sizes by baud index with both flags off. With the first flag alone the size is 512 at each
  // index, and with the second it is 8192 whatever the first says.
  const uint16_t off[] = {512, 512, 512, 512, 105, 210, 316, 632};
  for (uint8_t i = 0; i < 8; ++i) {
    driver.set_chunk_size(false, false, i);
    EXPECT_EQ(driver.chunk_size, off[i]) << int(i);
    driver.set_chunk_size(false, true, i);
    EXPECT_EQ(driver.chunk_size, 8192) << int(i);
    driver.set_chunk_size(true, false, i);
    EXPECT_EQ(driver.chunk_size, 512) << int(i);
    driver.set_chunk_size(true, true, i);
    EXPECT_EQ(driver.chunk_size, 8192) << int(i);
  }
  driver.set_chunk_size(false, false, 200);  // out of range from outside: the last row
  EXPECT_EQ(driver.chunk_size, 632);
}

struct SerialDriver : ::testing::Test {
  void SetUp() override {
    hub.uarts[0x3F8] = true;
    ASSERT_TRUE(driver.select_port(hub, 0, "03F8"));
    // Can be read only after the selection above, which is what makes the hub create the device.
    dev = hub.last_serial;
    // Replaces the driver's own unit with a round number, so the expected waits in these tests
    // follow from units_to_us(1000, n).
    driver.timing_unit = 1000;
  }
  TestClock clock;
  FakeHub hub{clock};
  PortDriver driver{clock};
  testing::FakeSerial* dev = nullptr;
};

TEST_F(SerialDriver, ProgramUartSetsTheTableSpeed) {
  for (uint8_t i = 0; i < 8; ++i) driver.program_uart(i);
  EXPECT_EQ(dev->speeds,
            (std::vector<uint32_t>{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}));
}

TEST_F(SerialDriver, SendWaitsLongerForTheTransmitterAtSlowSpeeds) {
  // The transmitter never reports empty, so each send uses up its whole budget before it writes
  // the byte regardless.
  dev->tx_empty = false;
  struct Case {
    uint8_t baud_index;
    uint32_t units;
  };
  // Indexes 0 and 4 wait 32 units, 5 and 7 wait 8. Slow and fast speeds alternate, which shows
  // that the budget follows the latest program_uart call.
  for (const Case c : {Case{4, 32}, Case{5, 8}, Case{0, 32}, Case{7, 8}}) {
    driver.program_uart(c.baud_index);
    const uint64_t before = clock.monotonic_us();
    driver.send_byte(0x5A);
    ASSERT_FALSE(dev->tx_times_us.empty());
    const uint64_t waited = dev->tx_times_us.back() - before;
    const uint64_t budget = units_to_us(1000, c.units);
    EXPECT_GE(waited, budget) << int(c.baud_index);
    // The margin of 100 us allows for the wait overshooting its budget slightly.
    EXPECT_LT(waited, budget + 100) << int(c.baud_index);
  }
  EXPECT_EQ(dev->tx, (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}));  // written anyway
}

TEST_F(SerialDriver, ReceiveWaitsSixteenUnits) {
  const uint64_t before = clock.monotonic_us();
  EXPECT_FALSE(driver.receive_byte().has_value());
  EXPECT_EQ(clock.monotonic_us() - before, units_to_us(1000, 16));
  dev->rx.push_back(0x77);
  EXPECT_EQ(driver.receive_byte(), 0x77);
}

TEST_F(SerialDriver, FlushDiscardsWaitingBytes) {
  dev->rx = {1, 2, 3};
  driver.flush_input();
  EXPECT_TRUE(dev->rx.empty());
  EXPECT_FALSE(driver.receive_byte().has_value());
}

TEST_F(SerialDriver, SevenWireResetAndDisable) {
  driver.rts_toggle = 1;
  driver.seven_wire_used = true;
  driver.reset_seven_wire();
  EXPECT_EQ(driver.rts_toggle, 0);
  // The reset writes the modem control register once, with 0, besides clearing the toggle.
  EXPECT_EQ(dev->mcr_writes, std::vector<uint8_t>{0});
  driver.disable_seven_wire();
  EXPECT_FALSE(driver.seven_wire_enabled);
  EXPECT_FALSE(driver.seven_wire_used);
}

struct ParallelDriver : ::testing::Test {
  void SetUp() override {
    hub.lpt[0] = 0x378;
    ASSERT_TRUE(driver.select_port(hub, 8, "03F8"));
    dev = hub.last_parallel;
    driver.timing_unit = 1000;
  }
  // The other side as a receiver: acknowledges each nibble as the handshake asks.
  void act_as_receiver(std::vector<uint8_t>& got) {
    // The callback keeps a reference to the caller's vector, so that vector must outlive the
    // sends. D4 reaches the status byte inverted as bit 7: a receiver holding D4 low shows as
    // 0x80, and an idle one as 0x00.
    dev->on_write = [this, &got](uint8_t v) {
      if ((v & 0x10) == 0) {  // high nibble presented
        high_ = static_cast<uint8_t>((v & 0x0F) << 4);
        dev->status = 0x80;  // its D4 = 0
      } else if (dev->status & 0x80) {
        // Reached only while the high nibble stands acknowledged. The closing idle write of 0x10
        // also has D4 set, but by then the status is 0x00, so it is not taken for another nibble.
        got.push_back(static_cast<uint8_t>(high_ | (v & 0x0F)));
        dev->status = 0x00;  // back to 0x10
      }
    };
  }
  TestClock clock;
  FakeHub hub{clock};
  PortDriver driver{clock};
  testing::FakeParallel* dev = nullptr;
  uint8_t high_ = 0;
};

TEST_F(ParallelDriver, SendByteNibblesEndIdle) {
  std::vector<uint8_t> got;
  act_as_receiver(got);
  driver.send_byte(0xA7);
  EXPECT_EQ(got, std::vector<uint8_t>{0xA7});
  // For 0xA7 the high nibble goes out as 0x0A with D4 low. The second write is the whole byte with
  // D4 set, 0xA7 | 0x10 = 0xB7, of which the receiver uses only the low four bits. The last write
  // returns the line to idle.
  EXPECT_EQ(dev->data_writes, (std::vector<uint8_t>{0x0A, 0xB7, 0x10}));
}

TEST_F(ParallelDriver, SendWhileOtherSideHoldsItsStrobeSendsNothing) {
  // Bit 7 set means the other side has its D4 low, so the line is not idle and no nibble may be
  // presented; the driver only writes its own idle level.
  dev->status = 0x80;
  driver.send_byte(0xA7);
  EXPECT_EQ(dev->data_writes, std::vector<uint8_t>{0x10});
}

TEST_F(ParallelDriver, UnacknowledgedSendIsAbandonedIdleWithinEightUnits) {
  const uint64_t before = clock.monotonic_us();
  driver.send_byte(0x3C);
  // Just the high nibble 0x03 goes out. Without an acknowledgement the low one is never presented,
  // and the idle level is restored so that the line is free for the next exchange.
  EXPECT_EQ(dev->data_writes, (std::vector<uint8_t>{0x03, 0x10}));
  EXPECT_EQ(clock.monotonic_us() - before, units_to_us(1000, 8));
}

TEST_F(ParallelDriver, ReceiveByteTakesBothNibbles) {
  // The sender presents 0x5 (D4 = 0): status bits 3-6 = 0101, bit 7 set.
  dev->status = static_cast<uint8_t>(0x80 | (0x5 << 3));
  // The driver's 0x00 acknowledges the high nibble, and the fake sender answers with the low one:
  // 0xC << 3 = 0x60, with bit 7 clear because its D4 is now 1. The two nibbles make 0x5C.
  dev->on_write = [this](uint8_t v) {
    if (v == 0x00) dev->status = static_cast<uint8_t>(0xC << 3);  // low nibble, D4 = 1
  };
  EXPECT_EQ(driver.receive_byte(), 0x5C);
  EXPECT_EQ(dev->data_writes, (std::vector<uint8_t>{0x00, 0x10}));
}

TEST_F(ParallelDriver, ReceiveTimeouts) {
  // No high nibble: nothing written.
  EXPECT_FALSE(driver.receive_byte().has_value());
  // No acknowledgement was given, so there is no strobe to take back and the data lines stay
  // untouched.
  EXPECT_TRUE(dev->data_writes.empty());
  // High nibble but no low nibble: idle written.
  dev->status = 0x80;
  EXPECT_FALSE(driver.receive_byte().has_value());
  EXPECT_EQ(dev->data_writes, (std::vector<uint8_t>{0x00, 0x10}));
}

TEST_F(ParallelDriver, AnIdleLineBlocksAtOnceAHandshakeUnderWayPollsFirst) {
  // Nothing has moved on the line for a second: the wait blocks on its first look.
  clock.advance_us(1'000'000);
  EXPECT_FALSE(driver.receive_byte().has_value());
  // (The wait is taken in frame slices: one look after each.)
  EXPECT_GE(dev->waits, 1);
  // One look at the start and one after each slice is the most allowed, which rules out a polling
  // phase on a quiet line.
  EXPECT_LE(dev->status_reads, dev->waits + 1);
  // Straight after its own nibble this side polls for the answer first, and
  // stops polling even on a clock that never moves.
  dev->status_reads = 0;
  dev->waits = 0;
  driver.send_byte(0x3C);  // nobody answers
  // Many reads show that it polled, and the wait checked next shows that it then went over to
  // blocking.
  EXPECT_GT(dev->status_reads, 100);
  EXPECT_GE(dev->waits, 1);
  // The limit is a number of reads, not a length of time, so polling ends even if no time passes
  // between reads.
  EXPECT_LE(dev->status_reads, static_cast<int>(kParallelSpinReads) + 1 + dev->waits);
}

// A port that shows only the present level could let a short idle pulse go unseen, so the driver
// holds idle for half a timing unit before it starts to send. A cable that delivers every level in
// turn needs no such pause.
TEST_F(ParallelDriver, TurnaroundHoldsTheIdleLevelOnlyOnAPortThatShowsTheMoment) {
  for (const bool every_level : {false, true}) {
    SCOPED_TRACE(every_level ? "queued cable" : "real port");
    dev->every_level = every_level;
    dev->status = static_cast<uint8_t>(0x80 | (0x5 << 3));
    dev->on_write = [this](uint8_t v) {
      if (v == 0x00) dev->status = static_cast<uint8_t>(0xC << 3);
    };
    ASSERT_EQ(driver.receive_byte(), 0x5C);
    const uint64_t received_at = clock.monotonic_us();
    std::vector<uint8_t> got;
    // The roles now swap: the fake has been the sender and becomes the receiver. The status left
    // by the low nibble has bit 7 clear, so the driver finds the line idle and may begin.
    act_as_receiver(got);
    uint64_t first_write_at = 0;
    // The capture copies the receiver callback before the assignment replaces it, so the wrapper
    // can note the time and still pass each write on. Zero stands for no write seen yet.
    dev->on_write = [this, &first_write_at, receiver = dev->on_write](uint8_t v) {
      if (first_write_at == 0) first_write_at = clock.monotonic_us();
      receiver(v);
    };
    driver.send_byte(0xA7);
    EXPECT_EQ(got, std::vector<uint8_t>{0xA7});
    EXPECT_EQ(first_write_at - received_at, every_level ? 0 : units_to_us(1000, 1) / 2);
  }
}

TEST(Calibration, CountsIterationsInOneTick) {
  platform::ManualClock clock;
  PortDriver driver(clock);
  // Starts from 0 so that the value checked below can only come from the calibration.
  driver.timing_unit = 0;
  driver.calibrate_timing();
  // One tick is 54.9 ms; an iteration 25 us; the clock is read each 1 ms.
  EXPECT_GE(driver.timing_unit, 2120);
  // 54.9 ms / 25 us is about 2196 iterations. Reading the clock once per 1 ms means steps of 40
  // iterations, which the bounds leave room for.
  EXPECT_LE(driver.timing_unit, 2240);
}

TEST(Calibration, AClockThatNeverTicksLeavesTheNominalUnit) {
  struct Frozen final : platform::Clock {
    // The tick count stands still while sleep_ms moves the millisecond clock, so calibration
    // cannot end by seeing a tick and must give up and use the nominal unit.
    uint32_t ticks() override { return 7; }
    platform::DosDate date() override { return {}; }
    platform::DosTime time() override { return {}; }
    uint64_t monotonic_ms() override { return ms; }
    void sleep_ms(uint32_t d) override { ms += d; }
    uint64_t ms = 0;
  } clock;
  PortDriver driver(clock);
  driver.calibrate_timing();
  EXPECT_EQ(driver.timing_unit, kNominalTimingUnit);
}

// The third argument puts a > in the column before the speed, where a space stands otherwise.
// Ports 4 and 6 show the address text followed by h in place of a COM name.
TEST(StatusText, PortNamesMarksAndBaudTexts) {
  EXPECT_EQ(link_status_text(0, "03F8", false, false, 7), "COM1:  115200 ");
  EXPECT_EQ(link_status_text(3, "03F8", true, false, 0), "COM4: >1200   ");
  EXPECT_EQ(link_status_text(4, "03F8", false, false, 4), "03F8h:  19200  ");
  EXPECT_EQ(link_status_text(6, "02E8", true, false, 3), "02E8h: >9600   ");
  // A parallel port has no speed, so the field of seven characters is left blank and the baud
  // index has no effect.
  EXPECT_EQ(link_status_text(8, "03F8", false, true, 7), std::string("LPT1: ") + " " + "       ");
  EXPECT_EQ(link_status_text(11, "03F8", true, true, 2), std::string("LPT4: ") + ">" + "       ");
  const char* bauds[] = {"1200   ", "2400   ", "4800   ", "9600   ",
                         "19200  ", "38400  ", "57600  ", "115200 "};
  for (uint8_t i = 0; i < 8; ++i) {
    EXPECT_EQ(link_status_text(1, "", false, false, i), std::string("COM2:  ") + bauds[i]);
  }
}

// The frame clock's view of a wait: when it was called, on the test clock.
struct RecordingFrame final : platform::FrameHook {
  explicit RecordingFrame(TestClock& c) : clock(c) {}
  void frame() override { calls_us.push_back(clock.monotonic_us()); }
  TestClock& clock;
  std::vector<uint64_t> calls_us;
};

// Every wait of the driver keeps its length but never goes longer than one
// slice without a frame: from its start to the first call, between calls,
// and from the last call to its end.
TEST(FrameSlices, EveryWaitCallsTheFrameHookAtLeastEverySlice) {
  struct Case {
    const char* name;
    uint8_t port;  // 0 COM1, 8 LPT1, 12 none
    // Performs one wait; the hub is passed as well so that a case can first set up the fake
    // device.
    std::function<void(PortDriver&, testing::FakeHub&)> wait;
    uint32_t units;  // how long the wait lasts
  };
  const Case cases[] = {
      {"serial receive", 0, [](PortDriver& d, testing::FakeHub&) { d.receive_byte(); },
       kReceiveUnits},
      {"serial input wait", 0,
       [](PortDriver& d, testing::FakeHub&) { d.wait_input_until(d.deadline_after_units(40)); },
       40},
      {"serial send, transmitter full", 0,
       [](PortDriver& d, testing::FakeHub& h) {
         h.last_serial->tx_empty = false;
         // Index 1 is 2400 baud, one of the slow speeds that get the longer send budget.
         d.program_uart(1);
         d.send_byte(0x55);
       },
       kSlowSendUnits},
      {"parallel receive", 8, [](PortDriver& d, testing::FakeHub&) { d.receive_byte(); },
       kReceiveUnits},
      {"parallel send, nobody takes it", 8,
       [](PortDriver& d, testing::FakeHub&) { d.send_byte(0x55); }, kParallelSendUnits},
      {"no port", 12, [](PortDriver& d, testing::FakeHub&) { d.receive_byte(); }, kReceiveUnits},
  };
  for (const Case& c : cases) {
    TestClock clock;
    testing::FakeHub hub{clock};
    hub.uarts[0x3F8] = true;
    hub.lpt[0] = 0x378;
    PortDriver driver{clock};
    // The result is not checked, because port 12 is meant to fail and leave the driver without a
    // device.
    driver.select_port(hub, c.port, "03F8");
    driver.timing_unit = 2000;
    RecordingFrame frames(clock);
    // Installed after the port is selected, so only the wait under test is recorded.
    driver.set_frame_hook(&frames);
    const uint64_t start = clock.monotonic_us();
    c.wait(driver, hub);
    const uint64_t end = clock.monotonic_us();
    EXPECT_GE(end - start, units_to_us(driver.timing_unit, c.units)) << c.name;
    ASSERT_FALSE(frames.calls_us.empty()) << c.name;
    // Beginning at the start of the wait makes the first pass check the gap before the first frame
    // call.
    uint64_t last = start;
    for (const uint64_t at : frames.calls_us) {
      EXPECT_LE(at - last, platform::kFrameSliceUs) << c.name;
      last = at;
    }
    // The loop covers the gaps up to the last call; this covers the stretch from there to the end
    // of the wait.
    EXPECT_LE(end - last, platform::kFrameSliceUs) << c.name;
  }
}

}  // namespace
}  // namespace crv::link
