#pragma once
// The host's clocks as the BIOS and DOS show them: ticks since local midnight,
// the local date and time, and a monotonic millisecond count for deadlines.

#include <cstdint>

#include "platform/clock.h"

namespace crv::platform {

// The BIOS tick count for a time of day in milliseconds since midnight.
uint32_t ticks_of_day_ms(uint64_t ms_of_day);

// The local calendar date and wall-clock time of a host time (milliseconds
// since the epoch), as DOS reports them.
struct LocalDateTime {
  DosDate date;
  DosTime time;
  uint64_t ms_of_day = 0;
};
LocalDateTime local_date_time(int64_t epoch_ms);

class SystemClock final : public Clock {
 public:
  uint32_t ticks() override;
  DosDate date() override;
  DosTime time() override;
  uint64_t monotonic_ms() override;
  uint64_t monotonic_us() override;
  void sleep_ms(uint32_t ms) override;
  void sleep_us(uint32_t us) override;
};

}  // namespace crv::platform
