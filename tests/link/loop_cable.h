#pragma once
// An in-memory cable between two ends in one process, for two computers on
// two threads: a null-modem serial line (optionally with the handshake lines
// crossed, optionally paced at the programmed speed, with a fault hook per
// direction) or a parallel transfer cable.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/ports.h"

namespace crv::link::testing {

using SteadyTime = std::chrono::steady_clock::time_point;

class LoopSerialLine {
 public:
  struct Options {
    bool modem_lines = true;  // RTS-CTS and DTR-DSR crossed
    bool paced = false;       // bytes take 10 bit times at the programmed speed
  };
  // Applied to each byte sent from `side`; nullopt drops it.
  using Fault = std::function<std::optional<uint8_t>(uint8_t)>;

  explicit LoopSerialLine(Options options) : options_(options) {}
  std::unique_ptr<platform::SerialDevice> end(int side);
  void set_fault(int side, Fault fault) {
    std::lock_guard lock(mutex_);
    fault_[side] = std::move(fault);
  }
  uint64_t bytes_sent(int side) {
    std::lock_guard lock(mutex_);
    return sent_[side];
  }

 private:
  friend class LoopSerialEnd;
  struct InFlight {
    uint8_t byte;
    SteadyTime arrives;
  };
  Options options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<InFlight> queue_[2];  // bytes travelling to side i
  uint8_t mcr_[2] = {0, 0};
  uint32_t baud_[2] = {115200, 115200};
  SteadyTime line_free_[2] = {};
  Fault fault_[2];
  uint64_t sent_[2] = {0, 0};
};

class LoopSerialEnd final : public platform::SerialDevice {
 public:
  LoopSerialEnd(LoopSerialLine& line, int side) : line_(line), side_(side) {}
  bool set_speed(uint32_t baud) override {
    std::lock_guard lock(line_.mutex_);
    line_.baud_[side_] = baud;
    return true;
  }
  bool data_ready() override {
    std::lock_guard lock(line_.mutex_);
    return ready_locked(std::chrono::steady_clock::now());
  }
  bool transmitter_empty() override {
    std::lock_guard lock(line_.mutex_);
    return !line_.options_.paced || std::chrono::steady_clock::now() >= line_.line_free_[side_];
  }
  std::optional<uint8_t> read_byte() override {
    std::lock_guard lock(line_.mutex_);
    if (!ready_locked(std::chrono::steady_clock::now())) return std::nullopt;
    const uint8_t b = line_.queue_[side_].front().byte;
    line_.queue_[side_].pop_front();
    return b;
  }
  void write_byte(uint8_t byte) override {
    std::lock_guard lock(line_.mutex_);
    const int other = 1 - side_;
    ++line_.sent_[side_];
    SteadyTime arrives = std::chrono::steady_clock::now();
    if (line_.options_.paced) {
      const auto byte_time = std::chrono::microseconds(10'000'000 / line_.baud_[side_]);
      arrives = std::max(arrives, line_.line_free_[side_]) + byte_time;
      line_.line_free_[side_] = arrives;
    }
    std::optional<uint8_t> out = byte;
    if (line_.fault_[side_]) out = line_.fault_[side_](byte);
    if (out) line_.queue_[other].push_back({*out, arrives});
    line_.changed_.notify_all();
  }
  void write_modem_control(uint8_t mcr) override {
    std::lock_guard lock(line_.mutex_);
    line_.mcr_[side_] = mcr;
    line_.changed_.notify_all();
  }
  uint8_t read_modem_status() override {
    std::lock_guard lock(line_.mutex_);
    return msr_locked();
  }
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override {
    std::unique_lock lock(line_.mutex_);
    const SteadyTime deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(timeout_us);
    for (;;) {
      const SteadyTime now = std::chrono::steady_clock::now();
      if (ready_locked(now) || msr_locked() != msr_seen) return true;
      if (now >= deadline) return false;
      SteadyTime until = deadline;
      if (!line_.queue_[side_].empty())
        until = std::min(until, line_.queue_[side_].front().arrives);
      line_.changed_.wait_until(lock, until);
    }
  }

 private:
  bool ready_locked(SteadyTime now) const {
    const auto& q = line_.queue_[side_];
    return !q.empty() && q.front().arrives <= now;
  }
  uint8_t msr_locked() const {
    if (!line_.options_.modem_lines) return 0;
    const uint8_t peer = line_.mcr_[1 - side_];
    uint8_t msr = 0;
    if (peer & platform::kMcrRts) msr |= platform::kMsrCts;
    if (peer & platform::kMcrDtr) msr |= platform::kMsrDsr;
    return msr;
  }
  LoopSerialLine& line_;
  int side_;
};

inline std::unique_ptr<platform::SerialDevice> LoopSerialLine::end(int side) {
  return std::make_unique<LoopSerialEnd>(*this, side);
}

// Each side sees every level the other side writes, in order, one per status
// read: the two ends behave as if each polled its status infinitely fast, so
// a short pulse between two writes is never missed.
class LoopParallelCable {
 public:
  std::unique_ptr<platform::ParallelDevice> end(int side);

 private:
  friend class LoopParallelEnd;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint8_t seen_[2] = {0x10, 0x10};  // the other side's data as side i sees it now
  std::deque<uint8_t> pending_[2];  // the other side's later writes, not yet seen by i
};

class LoopParallelEnd final : public platform::ParallelDevice {
 public:
  LoopParallelEnd(LoopParallelCable& cable, int side) : cable_(cable), side_(side) {}
  void write_data(uint8_t value) override {
    std::lock_guard lock(cable_.mutex_);
    cable_.pending_[1 - side_].push_back(value);
    cable_.changed_.notify_all();
  }
  uint8_t read_status() override {
    std::lock_guard lock(cable_.mutex_);
    auto& pending = cable_.pending_[side_];
    if (!pending.empty()) {
      cable_.seen_[side_] = pending.front();
      pending.pop_front();
    }
    return status_of(cable_.seen_[side_]);
  }
  void write_control(uint8_t) override {}
  bool wait_status_change(uint8_t seen, uint32_t timeout_us) override {
    std::unique_lock lock(cable_.mutex_);
    return cable_.changed_.wait_for(lock, std::chrono::microseconds(timeout_us), [&] {
      return !cable_.pending_[side_].empty() || status_of(cable_.seen_[side_]) != seen;
    });
  }

 private:
  // D0-D3 to status bits 3-6; D4 to BUSY, read inverted as bit 7.
  static uint8_t status_of(uint8_t peer) {
    return static_cast<uint8_t>(((peer & 0x0F) << 3) | ((peer & 0x10) ? 0x00 : 0x80));
  }
  LoopParallelCable& cable_;
  int side_;
};

inline std::unique_ptr<platform::ParallelDevice> LoopParallelCable::end(int side) {
  return std::make_unique<LoopParallelEnd>(*this, side);
}

// A hub whose COM1 and LPT1 are the two ends of loop cables.
class LoopHub final : public platform::PortHub {
 public:
  LoopHub(LoopSerialLine* serial, LoopParallelCable* parallel, int side)
      : serial_(serial), parallel_(parallel), side_(side) {}
  uint16_t bios_com_address(int index) override { return index == 0 && serial_ ? 0x3F8 : 0; }
  uint16_t bios_lpt_address(int index) override { return index == 0 && parallel_ ? 0x378 : 0; }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t base) override {
    if (base != 0x3F8 || !serial_) return nullptr;
    return serial_->end(side_);
  }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t base) override {
    if (base != 0x378 || !parallel_) return nullptr;
    return parallel_->end(side_);
  }

 private:
  LoopSerialLine* serial_;
  LoopParallelCable* parallel_;
  int side_;
};

}  // namespace crv::link::testing
