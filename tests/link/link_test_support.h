#pragma once
// Test doubles for the link: a clock in virtual microseconds, a real-time
// clock, scripted single-ended port devices and a hub that hands them out.

#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/ports.h"

namespace crv::link::testing {

// Time moves only when slept on or advanced; ticks follow from it.
class TestClock final : public platform::Clock {
 public:
  uint32_t ticks() override {
    const double seconds = static_cast<double>(day_us_ + static_cast<int64_t>(now_us_)) / 1e6;
    return static_cast<uint32_t>(seconds * platform::kTicksPerSecond) % platform::kTicksPerDay;
  }
  platform::DosDate date() override { return {}; }
  platform::DosTime time() override { return {}; }
  uint64_t monotonic_ms() override { return now_us_ / 1000; }
  uint64_t monotonic_us() override { return now_us_; }
  void sleep_ms(uint32_t ms) override { now_us_ += ms * 1000ull; }
  void sleep_us(uint32_t us) override { now_us_ += us; }

  void advance_us(uint64_t us) { now_us_ += us; }
  // Places the tick count at `tick` (just past its start).
  void set_ticks(uint32_t tick) {
    const double us = std::ceil(tick / platform::kTicksPerSecond * 1e6) + 1;
    day_us_ = static_cast<int64_t>(us) - static_cast<int64_t>(now_us_);
  }

 private:
  uint64_t now_us_ = 1000000;
  int64_t day_us_ = 12ll * 3600 * 1000000;  // noon
};

// Real time, for two computers on two threads.
class SteadyClock final : public platform::Clock {
 public:
  uint32_t ticks() override {
    const double seconds = static_cast<double>(monotonic_us()) / 1e6 + offset_s_;
    return static_cast<uint32_t>(seconds * platform::kTicksPerSecond) % platform::kTicksPerDay;
  }
  platform::DosDate date() override { return {}; }
  platform::DosTime time() override { return {}; }
  uint64_t monotonic_ms() override { return monotonic_us() / 1000; }
  uint64_t monotonic_us() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  void sleep_ms(uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void sleep_us(uint32_t us) override {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
  }

  double offset_s_ = 0;  // moves the tick count, e.g. towards midnight
};

// One end of a serial line whose other end is the test itself.
class FakeSerial final : public platform::SerialDevice {
 public:
  explicit FakeSerial(TestClock& clock) : clock_(clock) {}
  bool set_speed(uint32_t baud) override {
    speeds.push_back(baud);
    return true;
  }
  bool data_ready() override {
    clock_.advance_us(io_cost_us);
    return !rx.empty();
  }
  bool transmitter_empty() override { return transmitter_ready ? transmitter_ready() : tx_empty; }
  std::optional<uint8_t> read_byte() override {
    if (rx.empty()) return std::nullopt;
    uint8_t b = rx.front();
    rx.pop_front();
    return b;
  }
  void write_byte(uint8_t byte) override {
    tx.push_back(byte);
    tx_times_us.push_back(clock_.monotonic_us());
    if (on_write) on_write(byte);
  }
  void write_modem_control(uint8_t value) override {
    mcr_writes.push_back(value);
    if (on_modem_control) on_modem_control(value);
  }
  uint8_t read_modem_status() override {
    clock_.advance_us(io_cost_us);
    return msr;
  }
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override {
    if (on_wait) on_wait();
    if (!rx.empty() || msr != msr_seen) return true;
    clock_.advance_us(timeout_us);
    return false;
  }

  std::deque<uint8_t> rx;
  std::vector<uint8_t> tx;
  std::vector<uint64_t> tx_times_us;
  std::vector<uint8_t> mcr_writes;
  std::vector<uint32_t> speeds;
  bool tx_empty = true;
  uint8_t msr = 0;
  std::function<void(uint8_t)> on_write;  // the peer's reaction to a byte
  std::function<void(uint8_t)> on_modem_control;
  std::function<bool()> transmitter_ready;  // overrides tx_empty when set
  std::function<void()> on_wait;            // the peer acts while the driver waits
  uint32_t io_cost_us = 0;                  // virtual time each register read takes

 private:
  TestClock& clock_;
};

// One end of a parallel cable; the test plays the other side through
// `status` (or `on_write`, called after each data write).
class FakeParallel final : public platform::ParallelDevice {
 public:
  explicit FakeParallel(TestClock& clock) : clock_(clock) {}
  void write_data(uint8_t value) override {
    data_writes.push_back(value);
    if (on_write) on_write(value);
  }
  uint8_t read_status() override {
    ++status_reads;
    return status;
  }
  void write_control(uint8_t value) override { control_writes.push_back(value); }
  bool wait_status_change(uint8_t seen, uint32_t timeout_us) override {
    ++waits;
    if (status != seen) return true;
    clock_.advance_us(timeout_us);
    return false;
  }
  bool shows_every_level() const override { return every_level; }

  std::vector<uint8_t> data_writes;
  int status_reads = 0;
  int waits = 0;            // blocking waits for a change
  bool every_level = false;  // a queued cable rather than a real port
  std::vector<uint8_t> control_writes;
  uint8_t status = 0x00;  // bit 7 clear: the other side idles with D4 = 1
  std::function<void(uint8_t)> on_write;

 private:
  TestClock& clock_;
};

// BIOS tables and the addresses at which a device answers.
class FakeHub final : public platform::PortHub {
 public:
  explicit FakeHub(TestClock& clock) : clock_(clock) {}
  uint16_t bios_com_address(int index) override { return com[static_cast<size_t>(index)]; }
  uint16_t bios_lpt_address(int index) override { return lpt[static_cast<size_t>(index)]; }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t base) override {
    serial_attempts.push_back(base);
    if (!uarts.count(base)) return nullptr;
    auto dev = std::make_unique<FakeSerial>(clock_);
    last_serial = dev.get();
    return dev;
  }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t base) override {
    parallel_attempts.push_back(base);
    auto dev = std::make_unique<FakeParallel>(clock_);
    last_parallel = dev.get();
    return dev;
  }

  std::array<uint16_t, 4> com{};
  std::array<uint16_t, 4> lpt{};
  std::map<uint16_t, bool> uarts;  // addresses where the UART test passes
  std::vector<uint16_t> serial_attempts;
  std::vector<uint16_t> parallel_attempts;
  FakeSerial* last_serial = nullptr;
  FakeParallel* last_parallel = nullptr;

 private:
  TestClock& clock_;
};

}  // namespace crv::link::testing
