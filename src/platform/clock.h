#pragma once
// The BIOS tick count, the DOS date and time, and real-time waits.

#include <cstdint>

namespace crv::platform {

// Ticks since midnight at about 18.2 Hz; the count wraps at midnight.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

struct DosDate {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t weekday = 2;  // 0 = Sunday
  friend bool operator==(const DosDate&, const DosDate&) = default;
};

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
  friend bool operator==(const DosTime&, const DosTime&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t ticks() = 0;
  virtual DosDate date() = 0;
  virtual DosTime time() = 0;
  // Monotonic milliseconds, for real-time deadlines.
  virtual uint64_t monotonic_ms() = 0;
  // Monotonic microseconds, for the link's short deadlines; clocks that only
  // know milliseconds may keep this default.
  virtual uint64_t monotonic_us() { return monotonic_ms() * 1000; }
  virtual void sleep_ms(uint32_t ms) = 0;
  // A short real-time wait; clocks that only know milliseconds may round up.
  virtual void sleep_us(uint32_t us) { sleep_ms((us + 999) / 1000); }
};

// A clock that only moves when told to (or when slept on), for tests.
class ManualClock final : public Clock {
 public:
  uint32_t ticks() override {
    return static_cast<uint32_t>(static_cast<double>(ms_of_day()) * kTicksPerSecond / 1000.0) %
           kTicksPerDay;
  }
  DosDate date() override { return date_; }
  DosTime time() override {
    uint64_t ms = ms_of_day();
    return DosTime{static_cast<uint8_t>(ms / 3600000), static_cast<uint8_t>(ms / 60000 % 60),
                   static_cast<uint8_t>(ms / 1000 % 60), static_cast<uint8_t>(ms / 10 % 100)};
  }
  uint64_t monotonic_ms() override { return now_ms_; }
  void sleep_ms(uint32_t ms) override { now_ms_ += ms; }

  void advance_ms(uint64_t ms) { now_ms_ += ms; }
  void set_date(DosDate d) { date_ = d; }
  void set_time(uint8_t hour, uint8_t minute, uint8_t second = 0) {
    day_start_ms_ = now_ms_ - ((hour * 60u + minute) * 60u + second) * 1000ull;
  }

 private:
  uint64_t ms_of_day() const { return (now_ms_ - day_start_ms_) % 86400000ull; }
  uint64_t now_ms_ = 1000000000ull;
  uint64_t day_start_ms_ = 1000000000ull - 12ull * 3600000ull;  // starts at noon
  DosDate date_{2026, 12, 22, 2};
};

}  // namespace crv::platform
