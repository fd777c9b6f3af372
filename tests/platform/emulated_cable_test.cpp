/*
 * Runs both ends of emulated serial and parallel cables inside one process and checks what one end
 * sees after the other writes. A CableHub joins the ends that are opened under the same name, and
 * the pair structs open A and B together so that a test starts with a linked cable. Most checks
 * write on one end and read the other in the same thread; those about waking a waiting end use a
 * second thread. Options in the spec text switch on pacing, seeded faults and line cuts, and the
 * stats of the sending end tell what was lost or flipped.
 */
#include "platform/emulated_cable.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/cable_test_support.h"

namespace crv::platform {
namespace {

using testing::cable_spec;
using testing::modem_status_after_change;
using testing::read_bytes;
using testing::read_within;

// Both ends are unpaced unless a test passes other options, so that bytes need no line time. A
// test that gives options of its own has to repeat ",unpaced" to stay that way.
struct SerialPair {
  explicit SerialPair(CableHub& hub, const std::string& a_opts = ",unpaced",
                      const std::string& b_opts = ",unpaced") {
    std::string error;
    a = hub.open_serial(cable_spec("cable:t:A" + a_opts), error);
    b = hub.open_serial(cable_spec("cable:t:B" + b_opts), error);
    // Throws because the fatal gtest assertions return from the function they are in, which a
    // constructor does not allow.
    if (!a || !b) throw std::runtime_error(error);
  }
  std::unique_ptr<EmulatedSerial> a, b;
};

std::vector<uint8_t> every_byte() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

TEST(EmulatedCable, SerialBytesCrossBetweenThreadsBothWays) {
  CableHub hub;
  SerialPair cable(hub);
  const std::vector<uint8_t> sent = every_byte();
  // B echoes every byte back, plus one.
  std::thread echo([&] {
    // The two threads run in lockstep: A sends the next byte only after the echo of the last one.
    // A timeout on either side ends its loop, so the join below cannot hang on a lost byte.
    for (size_t i = 0; i < sent.size(); ++i) {
      auto byte = read_within(*cable.b, 5000);
      if (!byte) return;
      // The sum wraps, so 255 comes back as 0; the comparison after the join narrows in the same
      // way.
      cable.b->write_byte(static_cast<uint8_t>(*byte + 1));
    }
  });
  std::vector<uint8_t> back;
  for (uint8_t byte : sent) {
    cable.a->write_byte(byte);
    auto reply = read_within(*cable.a, 5000);
    if (!reply) break;
    back.push_back(*reply);
  }
  echo.join();
  ASSERT_EQ(back.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(back[i], static_cast<uint8_t>(sent[i] + 1));
  EXPECT_EQ(cable.a->stats().sent, sent.size());
  EXPECT_EQ(cable.a->stats().lost, 0u);
}

TEST(EmulatedCable, ModemLinesAreCrossedAndWakeAWaitingEnd) {
  CableHub hub;
  SerialPair cable(hub);
  EXPECT_EQ(cable.b->read_modem_status(), 0);
  cable.a->write_modem_control(kMcrRts);
  EXPECT_EQ(cable.b->read_modem_status(), kMsrCts);
  cable.a->write_modem_control(kMcrDtr);
  EXPECT_EQ(cable.b->read_modem_status(), kMsrDsr);
  cable.a->write_modem_control(kMcrDtr | kMcrRts | 0xFC);  // other bits are not wired
  EXPECT_EQ(cable.b->read_modem_status(), kMsrCts | kMsrDsr);
  // B has not raised any line yet, so A still reads 0 whatever A itself drives.
  EXPECT_EQ(cable.a->read_modem_status(), 0);
  cable.b->write_modem_control(kMcrRts);
  EXPECT_EQ(cable.a->read_modem_status(), kMsrCts);

  // A change made by the other thread ends a long wait.
  std::thread toggler([&] { cable.a->write_modem_control(0); });
  auto start = std::chrono::steady_clock::now();
  uint8_t msr = modem_status_after_change(*cable.b, kMsrCts | kMsrDsr, 5000);
  toggler.join();
  EXPECT_EQ(msr, 0);
  // Well under the limit of 5000 given to the wait, so a change noticed only when that limit runs
  // out would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(EmulatedCable, WaitEventTimesOutWhenNothingHappens) {
  CableHub hub;
  SerialPair cable(hub);
  // The first argument is the modem status the caller last saw and the second the longest wait in
  // microseconds. B's status is 0 and no byte is waiting, so this call runs its full 20 ms.
  EXPECT_FALSE(cable.b->wait_event(0, 20'000));
  EXPECT_TRUE(cable.b->wait_event(kMsrCts, 20'000));  // the status already differs
  cable.a->write_byte(0x55);
  // The byte was sent before the wait began and still counts as an event, although the modem
  // status stays 0. A caller therefore cannot miss a byte that arrives between its last check and
  // the wait.
  EXPECT_TRUE(cable.b->wait_event(0, 1'000'000));
}

TEST(EmulatedCable, IdleWaitSleepsInsteadOfSpinning) {
  CableHub hub;
  SerialPair cable(hub);
  timespec before{}, after{};
  // This clock advances only while the calling thread runs, so time spent asleep in the wait does
  // not count.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
  EXPECT_FALSE(cable.b->wait_event(0, 200'000));
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
  double cpu_ms = static_cast<double>(after.tv_sec - before.tv_sec) * 1e3 +
                  static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_LT(cpu_ms, 40.0);  // a spinning wait would burn about 200 ms
}

TEST(EmulatedCable, PacedBytesTakeTenBitTimesEach) {
  CableHub hub;
  // Empty options leave pacing on, which is the default.
  SerialPair cable(hub, "", "");
  // Both ends need the same speed, or the bytes would arrive garbled and the comparison below
  // would fail.
  ASSERT_TRUE(cable.a->set_speed(9600));
  ASSERT_TRUE(cable.b->set_speed(9600));
  EXPECT_TRUE(cable.a->transmitter_empty());
  auto start = std::chrono::steady_clock::now();
  cable.a->write_byte(0);
  EXPECT_FALSE(cable.a->transmitter_empty());  // the byte is still on the line
  for (int i = 1; i < 100; ++i) cable.a->write_byte(static_cast<uint8_t>(i));
  std::vector<uint8_t> got = read_bytes(*cable.b, 100, 2000);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
  // 100 characters of 10 bits at 9600 baud: 104 ms.
  EXPECT_GE(elapsed, std::chrono::milliseconds(100));
  // The last byte has been received, so its time on the line is over and the transmitter is free
  // again.
  EXPECT_TRUE(cable.a->transmitter_empty());
}

TEST(EmulatedCable, UnpacedTransmitterIsAlwaysReadyAndBytesArriveAtOnce) {
  CableHub hub;
  SerialPair cable(hub);
  cable.a->write_byte(1);
  EXPECT_TRUE(cable.a->transmitter_empty());
  // There is no wait between the write and this check: an unpaced byte must be readable as soon as
  // write_byte returns.
  EXPECT_TRUE(cable.b->data_ready());
  EXPECT_EQ(cable.b->read_byte(), std::optional<uint8_t>(1));
  EXPECT_FALSE(cable.b->data_ready());
  // An empty line gives no value, which keeps it distinct from a received byte 0.
  EXPECT_EQ(cable.b->read_byte(), std::nullopt);
}

TEST(EmulatedCable, GarbleKeepsBytesAtEqualOrNearSpeeds) {
  for (int byte = 0; byte < 256; ++byte) {
    auto b = static_cast<uint8_t>(byte);
    EXPECT_EQ(cable::garble_byte(b, 9600, 9600), b);
    EXPECT_EQ(cable::garble_byte(b, 9600, 9700), b);  // 1% off still samples right
    // This pair is about 2.8% apart. In the middle of the stop bit, 9.5 bit times after the start
    // edge, that adds up to about 0.27 of a bit, less than the half bit that would reach a
    // neighbour.
    EXPECT_EQ(cable::garble_byte(b, 115200, 112000), b);
  }
}

TEST(EmulatedCable, MismatchedSpeedsGarbleBytes) {
  CableHub hub;
  SerialPair cable(hub);
  ASSERT_TRUE(cable.a->set_speed(19200));
  ASSERT_TRUE(cable.b->set_speed(9600));
  const std::vector<uint8_t> sent = every_byte();
  for (uint8_t byte : sent) cable.a->write_byte(byte);
  std::vector<uint8_t> got = read_bytes(*cable.b, sent.size(), 1000);
  // A wrong speed changes bytes but does not lose or add any here, so got[i] still belongs to
  // sent[i].
  ASSERT_EQ(got.size(), sent.size());
  int changed = 0;
  for (size_t i = 0; i < sent.size(); ++i) changed += got[i] != sent[i];
  // Not all 256 have to differ, since some bit patterns can read the same at the wrong speed.
  EXPECT_GT(changed, 200);
  // The same pair of speeds garbles the same way every time.
  EXPECT_EQ(got[0x41], cable::garble_byte(0x41, 19200, 9600));
  // A slower sender sampled by a faster receiver is wrong too.
  EXPECT_NE(cable::garble_byte(0xA5, 9600, 19200), 0xA5);
  // Once both sides agree again the bytes are clean.
  ASSERT_TRUE(cable.b->set_speed(19200));
  cable.a->write_byte(0x5A);
  EXPECT_EQ(read_within(*cable.b, 1000), std::optional<uint8_t>(0x5A));
}

// What end B receives of 2000 counting bytes that A sends with `opts`.
std::vector<uint8_t> receive_with_faults(const std::string& opts, CableStats* stats = nullptr) {
  CableHub hub;
  // Only A gets the fault options, so the faults strike the bytes A sends and B's side adds none
  // of its own.
  SerialPair cable(hub, ",unpaced" + opts);
  // Steps of 7 modulo 256 pass through all 256 values before one repeats, so neighbouring bytes
  // always differ and a dropped byte shows in the sequence.
  for (int i = 0; i < 2000; ++i) cable.a->write_byte(static_cast<uint8_t>(i * 7));
  std::vector<uint8_t> got;
  while (cable.b->data_ready()) got.push_back(*cable.b->read_byte());
  // Read after the last write, so the counts cover the whole run.
  if (stats) *stats = cable.a->stats();
  return got;
}

TEST(EmulatedCable, FaultInjectionIsReproducibleForASeed) {
  CableStats first_stats, again_stats;
  auto first = receive_with_faults(",seed=42,drop=0.01,flip=0.01", &first_stats);
  auto again = receive_with_faults(",seed=42,drop=0.01,flip=0.01", &again_stats);
  auto other = receive_with_faults(",seed=43,drop=0.01,flip=0.01");
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(first_stats.lost, again_stats.lost);
  EXPECT_EQ(first_stats.flipped, again_stats.flipped);
  // About 1% each of 2000: far from none and far from all.
  EXPECT_GT(first_stats.lost, 3u);
  EXPECT_LT(first_stats.lost, 60u);
  EXPECT_GT(first_stats.flipped, 3u);
  EXPECT_LT(first_stats.flipped, 60u);
  // A flipped byte still arrives, so only the lost ones shorten the result.
  EXPECT_EQ(first.size(), 2000u - first_stats.lost);
}

TEST(EmulatedCable, CertainFaultsDropOrFlipEveryByte) {
  EXPECT_TRUE(receive_with_faults(",drop=1").empty());
  auto flipped = receive_with_faults(",flip=1");
  ASSERT_EQ(flipped.size(), 2000u);
  for (size_t i = 0; i < flipped.size(); ++i) {
    uint8_t diff = static_cast<uint8_t>(flipped[i] ^ static_cast<uint8_t>(i * 7));
    // The XOR keeps just the bits that changed. A flip inverts exactly one bit of a byte, so one
    // bit must be set.
    EXPECT_EQ(__builtin_popcount(diff), 1) << i;
  }
}

TEST(EmulatedCable, ACutLineLosesBytesReadsIdleAndRecovers) {
  CableHub hub;
  // The third byte A sends starts a cut of 150 ms.
  SerialPair cable(hub, ",unpaced,cutat=3:150");
  // B raises its lines before the cut, so that A has a nonzero status to lose and later to get
  // back.
  cable.b->write_modem_control(kMcrRts | kMcrDtr);
  ASSERT_EQ(cable.a->read_modem_status(), kMsrCts | kMsrDsr);
  cable.a->write_byte(1);
  cable.a->write_byte(2);
  cable.a->write_byte(3);  // cuts the line for 150 ms: this byte is lost
  cable.a->write_byte(4);
  EXPECT_TRUE(cable.a->line_cut());
  EXPECT_EQ(cable.a->read_modem_status(), 0);
  cable.b->write_byte(9);  // lost too: the cut is in both directions
  // Four bytes are asked for, but the short limit keeps this read inside the cut; bytes 3 and 4
  // must be missing.
  EXPECT_EQ(read_bytes(*cable.b, 4, 20), (std::vector<uint8_t>{1, 2}));
  auto start = std::chrono::steady_clock::now();
  // B writes nothing here: its line levels outlast the cut and reappear by themselves, and that
  // change must wake A.
  EXPECT_EQ(modem_status_after_change(*cable.a, 0, 3000), kMsrCts | kMsrDsr);
  // The clock starts after the read above has used up some of the 150 ms, so the bound is lower
  // than the full cut.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_FALSE(cable.a->line_cut());
  // The 9 that B sent during the cut is gone for good and not delivered late.
  EXPECT_FALSE(cable.a->data_ready());
  cable.a->write_byte(5);
  EXPECT_EQ(read_within(*cable.b, 1000), std::optional<uint8_t>(5));
}

TEST(EmulatedCable, RandomCutsFollowTheSeed) {
  auto first = receive_with_faults(",seed=5,cut=0.002:1");
  auto again = receive_with_faults(",seed=5,cut=0.002:1");
  EXPECT_EQ(first, again);
  EXPECT_LT(first.size(), 2000u);
}

TEST(EmulatedCable, AnEndIsHeldByOneObjectAndRestartsClean) {
  CableHub hub;
  SerialPair cable(hub);
  std::string error;
  // cable.a still holds end A, so a second open must give a null pointer and a message instead of
  // sharing the end.
  EXPECT_EQ(hub.open_serial(cable_spec("cable:t:A"), error), nullptr);
  EXPECT_NE(error.find("in use"), std::string::npos);
  // The parallel cable of the same name is another cable.
  EXPECT_NE(hub.open_parallel(cable_spec("cable:t:A"), error), nullptr);

  cable.a->write_modem_control(kMcrRts);
  cable.a->write_byte(7);  // left unread when B restarts
  EXPECT_TRUE(cable.b->peer_attached());
  // Destroying the object is what frees the end, so it can be opened again below.
  cable.b.reset();
  cable.a->write_byte(8);  // nobody there: lost
  EXPECT_FALSE(cable.a->peer_attached());
  EXPECT_EQ(cable.a->read_modem_status(), 0);
  cable.b = hub.open_serial(cable_spec("cable:t:B,unpaced"), error);
  ASSERT_NE(cable.b, nullptr) << error;
  // Neither the unread 7 nor the 8 sent to nobody may reach the new B.
  EXPECT_FALSE(cable.b->data_ready());
  // Line levels differ from bytes here: A has kept RTS raised all along, so the new B sees CTS at
  // once.
  EXPECT_EQ(cable.b->read_modem_status(), kMsrCts);
  cable.a->write_byte(9);
  EXPECT_EQ(read_within(*cable.b, 1000), std::optional<uint8_t>(9));
}

TEST(EmulatedCable, SeparateHubsAreSeparateCables) {
  // Both hubs use the name "t"; names are matched only within one hub.
  CableHub one, two;
  std::string error;
  auto a = one.open_serial(cable_spec("cable:t:A,unpaced"), error);
  auto b = two.open_serial(cable_spec("cable:t:B,unpaced"), error);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->peer_attached());
  a->write_byte(1);
  EXPECT_FALSE(b->data_ready());
}

// Only A takes options, so faults apply to A's writes alone. The name can be chosen because a
// second pair in the same hub would find the ends of the first one in use.
struct ParallelPair {
  explicit ParallelPair(CableHub& hub, const std::string& a_opts = "",
                        const std::string& name = "p") {
    std::string error;
    a = hub.open_parallel(cable_spec("cable:" + name + ":A" + a_opts), error);
    b = hub.open_parallel(cable_spec("cable:" + name + ":B"), error);
    if (!a || !b) throw std::runtime_error(error);
  }
  std::unique_ptr<EmulatedParallel> a, b;
};

TEST(EmulatedCable, ParallelDataBitsDriveTheOtherSidesStatusWithBusyInverted) {
  CableHub hub;
  ParallelPair cable(hub);
  struct Case {
    uint8_t data;
    uint8_t status;
  };
  // Data bits 0 to 3 land on status bits 3 to 6, bit 4 lands inverted on bit 7, and the low three
  // status bits read 1. For 0xF5, bits 0 and 2 give 0x28, the set bit 4 clears bit 7, bits 5 to 7
  // are ignored, and the result is 0x2F.
  for (Case c :
       {Case{0x10, 0x07}, Case{0x00, 0x87}, Case{0x01, 0x8F}, Case{0x02, 0x97}, Case{0x04, 0xA7},
        Case{0x08, 0xC7}, Case{0x0F, 0xFF}, Case{0x1F, 0x7F}, Case{0xE0, 0x87}, Case{0xF5, 0x2F}}) {
    cable.a->write_data(c.data);
    EXPECT_EQ(cable.b->read_status(), c.status) << std::hex << int(c.data);
    EXPECT_EQ(parallel_status_for(c.data), c.status);
  }
  // A nibble travels: data bits 0-3 appear as status bits 3-6.
  cable.b->write_data(0x0A);
  EXPECT_EQ((cable.a->read_status() >> 3) & 0x0F, 0x0A);
  cable.a->write_control(0x04);  // control lines are not wired
  EXPECT_EQ((cable.a->read_status() >> 3) & 0x0F, 0x0A);
}

TEST(EmulatedCable, ParallelIdleLevelsAndAbsentOtherSide) {
  CableHub hub;
  std::string error;
  auto a = hub.open_parallel(cable_spec("cable:q:A"), error);
  ASSERT_NE(a, nullptr) << error;
  EXPECT_EQ(a->read_status(), kStatusFloating);
  auto b = hub.open_parallel(cable_spec("cable:q:B"), error);
  ASSERT_NE(b, nullptr) << error;
  // A fresh end drives the idle level: no strobe on the other side.
  EXPECT_EQ(a->read_status(), 0x07);
  EXPECT_EQ(b->read_status(), 0x07);
}

TEST(EmulatedCable, ParallelWaitWakesOnAStatusChange) {
  CableHub hub;
  ParallelPair cable(hub);
  // Taken before the writer starts, so the change cannot slip in ahead of the value it is compared
  // with.
  uint8_t seen = cable.b->read_status();
  EXPECT_FALSE(cable.b->wait_status_change(seen, 20'000));
  std::thread writer([&] { cable.a->write_data(0x00); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // The result of the wait is ignored: the status is read afresh each time round, and the deadline
  // bounds the loop if no change comes.
  while (cable.b->read_status() == seen && std::chrono::steady_clock::now() < deadline)
    cable.b->wait_status_change(seen, 100'000);
  writer.join();
  EXPECT_EQ(cable.b->read_status(), 0x87);
}

TEST(EmulatedCable, ParallelFaultsAndCuts) {
  CableHub hub;
  ParallelPair cable(hub, ",drop=1");
  cable.a->write_data(0x00);
  EXPECT_EQ(cable.b->read_status(), 0x07);  // the write never reached the cable
  // The first pair still holds both ends of "p", so this one needs another name.
  ParallelPair flipping(hub, ",flip=1,seed=3", "p2");
  for (uint8_t v : {0x00, 0x10, 0x05}) {
    flipping.a->write_data(v);
    uint8_t expect = parallel_status_for(v);
    uint8_t diff = static_cast<uint8_t>(flipping.b->read_status() ^ expect);
    EXPECT_EQ(__builtin_popcount(diff), 1);
    // The flip must hit one of the five wired bits, never the three that read as constant ones.
    EXPECT_EQ(diff & 0x07, 0);
  }
  flipping.a->cut_line(100);
  // A is still attached, yet a cut line reads just like an absent other side.
  EXPECT_EQ(flipping.b->read_status(), kStatusFloating);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (flipping.b->read_status() == kStatusFloating &&
         std::chrono::steady_clock::now() < deadline)
    flipping.b->wait_status_change(kStatusFloating, 500'000);
  // The exact level is left open, because the last write before the cut had a random bit flipped.
  EXPECT_NE(flipping.b->read_status(), kStatusFloating);
}

}  // namespace
}  // namespace crv::platform
