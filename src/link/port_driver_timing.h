#pragma once
// Real-time length of the link's waits. Every wait of the drivers and the block
// protocol is counted in "polls" scaled by `timing_unit`; one poll has a fixed
// real-time length here, so the waits keep their ratios to one another.
//
// One poll is 3.125 us and one calibration iteration (a short delay loop plus
// the clock read) stands for 8 polls, 25 us. `calibrate_timing` counts how
// many iterations fit into one clock tick (about 2197), so that:
//   K polls   (one unit)           ~   6.9 ms   data-chunk start, parallel byte
//   2K polls  (flush)              ~  14 ms
//   8K polls  (send wait)          ~  55 ms
//   16K polls (receive time-out)   ~ 110 ms, two clock ticks
//   32K polls (slow-speed send)    ~ 220 ms
//   65,536 polls (between bytes)   ~ 205 ms
// A unit of about 7 ms rides out the scheduling delays of a busy host while a
// receive time-out stays short enough for the idle loop and the retries.

#include <cstdint>

namespace crv::link {

inline constexpr uint64_t kPollNs = 3125;
inline constexpr uint64_t kPollsPerCalibrationIteration = 8;
inline constexpr uint64_t kCalibrationIterationUs = kPollNs * kPollsPerCalibrationIteration / 1000;

// The unit used when the clock cannot be measured (it never ticks).
inline constexpr uint16_t kNominalTimingUnit = 2197;

// Poll budgets, as multiples of `timing_unit`.
inline constexpr uint32_t kFlushUnits = 2;
inline constexpr uint32_t kSendUnits = 8;
inline constexpr uint32_t kSlowSendUnits = 32;
inline constexpr uint32_t kParallelSendUnits = 8;
inline constexpr uint32_t kReceiveUnits = 16;
inline constexpr uint32_t kChunkStartUnits = 1;
inline constexpr uint32_t kSlowChunkStartUnits = 4;
// Parallel: how long a receiver that turns round to send keeps its last
// acknowledgement on the lines first (a level the other side must see).
inline constexpr uint32_t kParallelTurnaroundDivisor = 2;  // half a unit, about 3.4 ms
// Parallel: once a handshake is under way (this side saw or made an edge
// this recently) a wait reads the status register in a loop for up to this
// long before it blocks, and at most kParallelSpinReads times (a clock that
// does not move must not hold it). The other side answers an edge within a
// microsecond while it runs; blocking instead costs a wake-up of both
// processes per edge, four per byte (about 13 KB/s on the emulated cable
// against several hundred with the spin). An idle line never spins, nor
// does a wait after one that was answered late.
inline constexpr uint64_t kParallelSpinUs = 100;
inline constexpr uint32_t kParallelSpinReads = 20000;
// Serial: the pause before a request, after this side's last byte has
// crossed the line.
inline constexpr uint64_t kRequestSettleUs = 1000;
// Between two bytes of a chunk the receiver's budget is a fixed poll count;
// on a parallel link it is each byte's budget on both sides.
inline constexpr uint32_t kChunkByteGapPolls = 65536;
// The first byte of a chunk may take at least this long: the sender turns
// round when it gets the CPU, which on a busy host can be a few hundred
// milliseconds after the request, and a receiver that gave up sooner would
// ask for the chunk again while it is already on its way.
inline constexpr uint64_t kChunkStartFloorUs = 400'000;
// The idle loop listens this long for the other side's request on each
// pass. A request that comes while it is away is kept for the next pass
// (see PortDriver::flush_input_keeping), so a short window costs nothing
// and lets the passes, and what they send, follow each other quickly.
inline constexpr uint64_t kIdleListenUs = 25'000;
// An idle loop with nothing of its own to send listens this long instead:
// it wakes at once for the other side's request or a key, and otherwise
// costs next to nothing.
inline constexpr uint64_t kIdleRestUs = 250'000;

constexpr uint64_t polls_to_us(uint64_t polls) { return polls * kPollNs / 1000; }
constexpr uint64_t units_to_us(uint16_t timing_unit, uint32_t units) {
  return polls_to_us(static_cast<uint64_t>(timing_unit) * units);
}

}  // namespace crv::link
