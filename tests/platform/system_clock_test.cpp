#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace crv::platform {
namespace {

TEST(SystemClock, TicksOfDay) {
  struct Case {
    uint64_t ms;
    uint32_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54, 0},
      {55, 1},  // one tick is about 54.9 ms
      {1000, 18},
      {3600000, 65543},
      {43200000, 786520},
      {86399943, 1573039},    // the last tick before the wrap
      {86399999, 0},          // the BIOS count has wrapped
      {86400000 + 1000, 18},  // a whole day further on
  };
  for (const Case& c : cases) EXPECT_EQ(ticks_of_day_ms(c.ms), c.ticks) << c.ms << " ms";
}

// Runs the body with TZ set, restoring the previous zone afterwards.
class FixedZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(FixedZone, LocalDateTimeAsDosGivesIt) {
  // 2025-12-22 12:10:00.123 UTC, a Monday.
  const LocalDateTime t = local_date_time(1766405400123);
  EXPECT_EQ(t.date, (DosDate{2025, 12, 22, 1}));
  EXPECT_EQ(t.time, (DosTime{12, 10, 0, 12}));
  EXPECT_EQ(t.ms_of_day, 43800123u);

  const LocalDateTime midnight = local_date_time(1766361600000);
  EXPECT_EQ(midnight.time, (DosTime{0, 0, 0, 0}));
  EXPECT_EQ(midnight.ms_of_day, 0u);
}

TEST(SystemClock, AgreesWithItselfAndMoves) {
  SystemClock clock;
  const DosTime before = clock.time();
  const uint32_t ticks = clock.ticks();
  const uint32_t from_time =
      ticks_of_day_ms(((before.hour * 60u + before.minute) * 60u + before.second) * 1000ull +
                      before.hundredths * 10u);
  // Read a moment apart; across midnight the two may lie a day apart.
  if (ticks >= from_time) {
    EXPECT_LE(ticks - from_time, 20u);
  }
  EXPECT_GE(clock.date().year, 2024);

  const uint64_t start = clock.monotonic_ms();
  clock.sleep_ms(20);
  EXPECT_GE(clock.monotonic_ms() - start, 20u);
}

}  // namespace
}  // namespace crv::platform
