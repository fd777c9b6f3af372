#pragma once
// Real-time length of the link's waits. Every wait of the drivers and the block
// protocol is counted in "polls" scaled by `timing_unit`; one poll has a fixed
// real-time length here, so the waits keep their ratios to one another.
//
// One calibration iteration stands for 16 polls (a 15-step delay loop plus the
// clock read), 50 us. `calibrate_timing` counts how many of them fit into one
// clock tick (about 1098), so that:
//   K polls   (one unit)           ~  3.4 ms   data-chunk start budget
//   2K polls  (flush)              ~  6.9 ms
//   8K polls  (send wait)          ~ 27 ms
//   16K polls (receive time-out)   ~ 55 ms, one clock tick
//   32K polls (slow-speed send)    ~ 110 ms
//   65,536 polls (between bytes)   ~ 205 ms

#include <cstdint>

namespace crv::link {

inline constexpr uint64_t kPollNs = 3125;
inline constexpr uint64_t kPollsPerCalibrationIteration = 16;
inline constexpr uint64_t kCalibrationIterationUs = kPollNs * kPollsPerCalibrationIteration / 1000;

// The unit used when the clock cannot be measured (it never ticks).
inline constexpr uint16_t kNominalTimingUnit = 1098;

// Poll budgets, as multiples of `timing_unit`.
inline constexpr uint32_t kFlushUnits = 2;
inline constexpr uint32_t kSendUnits = 8;
inline constexpr uint32_t kSlowSendUnits = 32;
inline constexpr uint32_t kParallelSendUnits = 8;
inline constexpr uint32_t kReceiveUnits = 16;
inline constexpr uint32_t kChunkStartUnits = 1;
inline constexpr uint32_t kSlowChunkStartUnits = 4;
// Between two bytes of a chunk the receiver's budget is a fixed poll count.
inline constexpr uint32_t kChunkByteGapPolls = 65536;

constexpr uint64_t polls_to_us(uint64_t polls) { return polls * kPollNs / 1000; }
constexpr uint64_t units_to_us(uint16_t timing_unit, uint32_t units) {
  return polls_to_us(static_cast<uint64_t>(timing_unit) * units);
}

}  // namespace crv::link
