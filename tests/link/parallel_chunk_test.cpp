// Parallel chunks on the emulated cable between two threads, with one side
// held up in the middle of a chunk as a busy machine holds up a process.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/block_protocol_chunks.h"
#include "link_test_support.h"
#include "platform/emulated_cable.h"

namespace crv::link {
namespace {

using testing::SteadyClock;

// A parallel end that stops for `pause` before its `pause_at`-th data write.
class HeldUpParallel final : public platform::ParallelDevice {
 public:
  HeldUpParallel(std::unique_ptr<platform::ParallelDevice> inner, int pause_at,
                 std::chrono::milliseconds pause)
      : inner_(std::move(inner)), pause_at_(pause_at), pause_(pause) {}
  void write_data(uint8_t value) override {
    if (++writes_ == pause_at_) std::this_thread::sleep_for(pause_);
    inner_->write_data(value);
  }
  uint8_t read_status() override { return inner_->read_status(); }
  void write_control(uint8_t value) override { inner_->write_control(value); }
  bool wait_status_change(uint8_t seen, uint32_t timeout_us) override {
    return inner_->wait_status_change(seen, timeout_us);
  }
  bool shows_every_level() const override { return inner_->shows_every_level(); }

 private:
  std::unique_ptr<platform::ParallelDevice> inner_;
  int pause_at_;
  std::chrono::milliseconds pause_;
  int writes_ = 0;
};

// LPT1 is the one device given.
class OneLptHub final : public platform::PortHub {
 public:
  explicit OneLptHub(std::unique_ptr<platform::ParallelDevice> dev) : dev_(std::move(dev)) {}
  uint16_t bios_com_address(int) override { return 0; }
  uint16_t bios_lpt_address(int index) override { return index == 0 ? 0x378 : 0; }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t) override { return nullptr; }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t) override {
    return std::move(dev_);
  }

 private:
  std::unique_ptr<platform::ParallelDevice> dev_;
};

struct HeldUpCase {
  const char* name;
  bool sender_held;
  int pause_at;  // data write of the held side; each chunk byte takes two on each side
};

class ParallelChunkHeldUp : public ::testing::TestWithParam<HeldUpCase> {};

// A side held up for several timing units in the middle of a chunk costs
// time, not the chunk: the other side waits for it.
TEST_P(ParallelChunkHeldUp, TheChunkArrivesWhole) {
  const HeldUpCase& c = GetParam();
  constexpr auto kPause = std::chrono::milliseconds(40);  // the byte budget is ~205 ms
  platform::CableHub cables;
  std::string error;
  std::unique_ptr<platform::ParallelDevice> a =
      cables.open_parallel(*platform::parse_cable_spec("cable:held:A,unpaced", error), error);
  std::unique_ptr<platform::ParallelDevice> b =
      cables.open_parallel(*platform::parse_cable_spec("cable:held:B,unpaced", error), error);
  ASSERT_TRUE(a && b) << error;
  auto& held = c.sender_held ? a : b;
  held = std::make_unique<HeldUpParallel>(std::move(held), c.pause_at, kPause);
  OneLptHub hub_a(std::move(a)), hub_b(std::move(b));
  SteadyClock clock_a, clock_b;
  PortDriver sender(clock_a), receiver(clock_b);
  ASSERT_TRUE(sender.select_port(hub_a, kPortLpt1, ""));
  ASSERT_TRUE(receiver.select_port(hub_b, kPortLpt1, ""));
  // Several timing units: more than a byte of the chunk once had.
  ASSERT_GT(static_cast<uint64_t>(std::chrono::microseconds(kPause).count()),
            4 * units_to_us(sender.timing_unit, 1));

  std::vector<uint8_t> data(4096);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  std::vector<uint8_t> got(data.size(), 0);
  uint8_t sent_sum = 0;
  std::thread t([&] { sent_sum = send_chunk_parallel(sender, data); });
  uint8_t got_sum = 0;
  const bool whole = receive_chunk_parallel(receiver, got, got_sum);
  t.join();
  EXPECT_TRUE(whole);
  EXPECT_EQ(got, data);
  EXPECT_EQ(got_sum, parallel_checksum(data));
  EXPECT_EQ(sent_sum, got_sum);
}

INSTANTIATE_TEST_SUITE_P(Sides, ParallelChunkHeldUp,
                         ::testing::Values(HeldUpCase{"SenderBeforeAHighNibble", true, 2001},
                                           HeldUpCase{"SenderBeforeALowNibble", true, 2002},
                                           HeldUpCase{"ReceiverBeforeItsAck", false, 2001}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::link
