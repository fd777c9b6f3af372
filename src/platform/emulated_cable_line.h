#pragma once
// The state both ends of an emulated cable share, and the small pieces of line
// behaviour built on it. The block lives in memory that both ends map (a file
// when the ends are in different processes), so it holds only lock-free
// atomics and inbox slots published through the inbox indices: an end that
// dies leaves nothing locked. This block is process-shared memory, not a record
// that is ever stored or sent; it is never written to disk as bytes.

#include <atomic>
#include <cstdint>

namespace crv::platform::cable {

inline constexpr uint32_t kInboxSlots = 32768;  // a power of two
inline constexpr uint64_t kLayoutVersion = 3;
inline constexpr uint64_t kLayoutMagic =
    0x4352564342000000ull + kLayoutVersion * 0x10000 + kInboxSlots / 1024;

// One byte on its way to an end: when its stop bit ends, and at what speed it
// was sent (a receiver at another speed samples it wrongly). On the parallel
// cable a slot holds one level the other side wrote to its data lines.
struct InboxSlot {
  uint64_t arrival_ns;
  uint32_t baud;
  uint32_t byte;
};

// What one end drives, its counters, and the inbox of bytes sent to it.
struct LineSide {
  std::atomic<uint32_t> attached;    // 1 while an end object holds this side
  std::atomic<uint32_t> generation;  // counts attaches, so the peer notices restarts
  std::atomic<uint32_t> event;       // futex word: bumped for anything this end waits on
  std::atomic<uint32_t> waiters;     // ends sleeping on `event`, so wakes can be skipped
  std::atomic<uint32_t> mcr;         // serial outputs: DTR, RTS
  std::atomic<uint32_t> data;        // parallel data register
  std::atomic<uint32_t> control;     // parallel control register (not wired)
  std::atomic<uint32_t> baud;
  std::atomic<uint64_t> sent;  // bytes or data writes that left this end
  std::atomic<uint64_t> lost;  // of those, lost to a cut, an absent peer, or a drop
  std::atomic<uint64_t> flipped;
  std::atomic<uint64_t> overruns;        // lost because the far inbox was full
  std::atomic<uint64_t> cuts;            // cuts started by this end's faults
  std::atomic<uint64_t> inbox_head;      // advanced by the peer (producer)
  std::atomic<uint64_t> inbox_tail;      // advanced by this end (consumer)
  std::atomic<uint32_t> inbox_overflow;  // parallel: levels were lost to a full inbox
  InboxSlot inbox[kInboxSlots];
};

struct CableShared {
  std::atomic<uint64_t> magic;
  std::atomic<uint64_t> cut_until_ns;  // the line is cut until this time
  LineSide side[2];
};

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// Monotonic nanoseconds, the same clock in every process of the machine.
uint64_t now_ns();

// Sleeps on `word` while it still holds `expected`, at most `timeout_ns`.
// Works across processes for words in shared mappings.
void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, uint64_t timeout_ns);
void futex_wake_all(std::atomic<uint32_t>& word);

// Tells the end that owns `side` that something it may wait for changed.
inline void notify(LineSide& side) {
  side.event.fetch_add(1);
  if (side.waiters.load() != 0) futex_wake_all(side.event);
}

// The time one 8N1 character (start, 8 data, stop) takes at `baud`.
inline uint64_t character_ns(uint32_t baud) { return 10'000'000'000ull / (baud ? baud : 1); }

// What a receiver at `rx_baud` makes of `byte` sent at `tx_baud`: it finds the
// start edge, then samples each data bit in the middle of its own bit time;
// past the stop bit the line idles high. Equal (or near) speeds keep the byte.
uint8_t garble_byte(uint8_t byte, uint32_t tx_baud, uint32_t rx_baud);

// Reproducible fault decisions: the same seed gives the same faults for the
// same sequence of bytes, however the bytes are timed.
class FaultDice {
 public:
  explicit FaultDice(uint64_t seed) : state_(seed) {}
  uint64_t next();
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

// The faults for one byte (or parallel write), drawn in a fixed order.
struct FaultRoll {
  bool drop = false;
  bool flip = false;
  uint8_t flip_bit = 0;
  bool cut = false;
};

}  // namespace crv::platform::cable
