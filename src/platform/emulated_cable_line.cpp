#include "platform/emulated_cable_line.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>

namespace crv::platform::cable {
namespace {

uint32_t* futex_word(std::atomic<uint32_t>& word) {
  // std::atomic<uint32_t> is a plain lock-free 32-bit word (asserted in the
  // header), which is what the futex call needs.
  return reinterpret_cast<uint32_t*>(&word);
}

}  // namespace

uint64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, uint64_t timeout_ns) {
  timespec rel{};
  rel.tv_sec = static_cast<time_t>(timeout_ns / 1'000'000'000ull);
  rel.tv_nsec = static_cast<long>(timeout_ns % 1'000'000'000ull);
  // Shared (not private) futex: the word may be mapped by another process.
  syscall(SYS_futex, futex_word(word), FUTEX_WAIT, expected, &rel, nullptr, 0);
}

void futex_wake_all(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, futex_word(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

uint8_t garble_byte(uint8_t byte, uint32_t tx_baud, uint32_t rx_baud) {
  if (tx_baud == rx_baud || tx_baud == 0 || rx_baud == 0) return byte;
  // Receiver sample i (0-7) falls at (1.5 + i) receiver bit times after the
  // start edge, i.e. at sender bit k = floor((3 + 2i) * tx / (2 * rx)).
  // Sender bit 0 is the start bit (0), 1-8 the data bits, then high.
  uint8_t out = 0;
  for (uint64_t i = 0; i < 8; ++i) {
    uint64_t k = (3 + 2 * i) * tx_baud / (2ull * rx_baud);
    bool level = k == 0 ? false : k <= 8 ? ((byte >> (k - 1)) & 1) != 0 : true;
    if (level) out = static_cast<uint8_t>(out | (1u << i));
  }
  return out;
}

uint64_t FaultDice::next() {
  // splitmix64: small, fast and fully determined by the seed.
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace crv::platform::cable
