/*
 * Turns the host's wall clock into DOS dates, times and BIOS ticks, and its steady clock into
 * counts for measuring time. ticks, date and time each take a fresh wall-clock sample and pass it
 * through local_date_time, so they follow the host's time zone and clock changes. The monotonic
 * counts do not.
 */
#include "platform/system_clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace crv::platform {
namespace {

constexpr uint64_t kMsPerDay = 86400000;

int64_t now_epoch_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// One hour, 3600000 ms, gives 65543 ticks. Multiplying before dividing keeps the fraction, and the
// largest product, about 1.03e14, fits in 64 bits.
uint32_t ticks_of_day_ms(uint64_t ms_of_day) {
  // 1193180 / 65536 ticks a second, in integers. Like the BIOS counter, the
  // count wraps when it reaches kTicksPerDay, a fraction of a second before
  // midnight.
  const uint64_t ticks = (ms_of_day % kMsPerDay) * 1193180 / (65536ull * 1000);
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

LocalDateTime local_date_time(int64_t epoch_ms) {
  int64_t secs = epoch_ms / 1000;
  int64_t ms = epoch_ms % 1000;
  // Division rounds towards zero, so a time before the epoch needs a borrow: -1 ms becomes second
  // -1 and 999 ms.
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  const time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  localtime_r(&t, &tm);
  LocalDateTime r;
  r.date = DosDate{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
                   static_cast<uint8_t>(tm.tm_mday), static_cast<uint8_t>(tm.tm_wday)};
  // A leap second reads as the last second of its minute.
  const int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  r.time = DosTime{static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min),
                   static_cast<uint8_t>(sec), static_cast<uint8_t>(ms / 10)};
  // Built from the clamped wall-clock fields, so it agrees with r.time and stays below 86400000
  // even in a leap second.
  r.ms_of_day = ((static_cast<uint64_t>(tm.tm_hour) * 60 + static_cast<uint64_t>(tm.tm_min)) * 60 +
                 static_cast<uint64_t>(sec)) *
                    1000 +
                static_cast<uint64_t>(ms);
  return r;
}

uint32_t SystemClock::ticks() { return ticks_of_day_ms(local_date_time(now_epoch_ms()).ms_of_day); }

DosDate SystemClock::date() { return local_date_time(now_epoch_ms()).date; }

DosTime SystemClock::time() { return local_date_time(now_epoch_ms()).time; }

uint64_t SystemClock::monotonic_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t SystemClock::monotonic_us() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleep_ms(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::sleep_us(uint32_t us) {
  std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace crv::platform
