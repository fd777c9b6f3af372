/*
 * Emulates a serial or parallel cable between two ends through a shared region that lies in memory
 * or in a file. Each end publishes its lines in its own side and queues bytes or levels in the
 * other side's inbox, then notifies it; the waits sleep on the own side's event word. Seeded
 * faults and timed cuts are applied by the writer, while a cut also changes what the status reads
 * show. The hub claims an end before constructing it, and the end's destructor gives the claim
 * back.
 */
#include "platform/emulated_cable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace crv::platform {
namespace {

using cable::LineSide;
using cable::now_ns;

// Head and tail counters run on without wrapping to the inbox size and are masked only when a slot
// is indexed. This works only while kInboxSlots is a power of two.
constexpr uint64_t kInboxMask = cable::kInboxSlots - 1;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// How often an end in another process is checked for having died without
// detaching; its lines then read idle.
constexpr uint64_t kPresenceRecheckNs = 100'000'000;
constexpr uint32_t kResetBaud = 9600;
constexpr uint32_t kMaxBaud = 921600;
// A fresh parallel end drives the link's idle level (D4 high): no strobe.
constexpr uint8_t kParallelResetData = 0x10;
// Five data lines, D0 to D4, cross the cable; higher bits of a written value never reach the other
// end.
constexpr uint8_t kParallelWiredData = 0x1F;

char end_letter(CableEnd end) { return end == CableEnd::kA ? 'A' : 'B'; }

// The directory must be ours alone: created 0700, or already a real directory
// (not a link) owned by this user.
bool prepare_directory(const std::string& dir, std::string& error) {
  // An existing entry is let through here and judged below. lstat rather than stat is used there,
  // so a symbolic link fails the directory test even when it points to a good directory.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    error = dir + " is not a directory of this user";
    return false;
  }
  return true;
}

// Cuts `shared` from `from_ns` for `ms`; a longer cut already running stays.
void cut_cable(cable::CableShared& shared, uint64_t from_ns, uint32_t ms) {
  // The end time only ever moves later. With a cut running until 500, a request ending at 300
  // leaves 500 in place; a failed exchange reloads `old`, so a longer cut set at the same moment
  // by another thread also ends the loop.
  uint64_t until = from_ns + static_cast<uint64_t>(ms) * 1'000'000ull;
  uint64_t old = shared.cut_until_ns.load();
  while (old < until && !shared.cut_until_ns.compare_exchange_weak(old, until)) {
  }
  cable::notify(shared.side[0]);
  cable::notify(shared.side[1]);
}

}  // namespace

// ---- CableEndBase ----

CableEndBase::CableEndBase(CableSpec spec, std::shared_ptr<cable::CableRegion> region)
    : spec_(std::move(spec)),
      region_(std::move(region)),
      shared_(region_->shared()),
      dice_(spec_.options.seed * 2 + static_cast<uint64_t>(end_index(spec_.end))) {
  // The side may still hold what an earlier end left there, so its state is reset before
  // `attached` is set and the peer is told.
  LineSide& s = own();
  s.mcr.store(0);
  s.data.store(kParallelResetData);
  s.control.store(0);
  s.baud.store(kResetBaud);
  s.waiters.store(0);
  s.sent.store(0);
  s.lost.store(0);
  s.flipped.store(0);
  s.overruns.store(0);
  s.cuts.store(0);
  // Whatever waited in the inbox was meant for an earlier end.
  s.inbox_tail.store(s.inbox_head.load());
  s.inbox_overflow.store(0);
  // A new generation makes the other end recheck at once whether this one is alive, and makes a
  // parallel peer discard levels queued by the earlier end.
  s.generation.fetch_add(1);
  s.attached.store(1);
  cable::notify(peer());
}

// The claim is released last. A successor could otherwise take this end and start setting up the
// side while it is still being cleared here.
CableEndBase::~CableEndBase() {
  LineSide& s = own();
  s.attached.store(0);
  s.mcr.store(0);
  s.generation.fetch_add(1);
  cable::notify(peer());
  region_->release(end_index(spec_.end));
}

// Within one process the attached flag is enough, because the destructor clears it. Across
// processes an end can die with the flag still set, so the region is asked whether the end is
// still held; the answer is cached until the generation changes or 100 ms have passed.
bool CableEndBase::peer_present(uint64_t now) {
  LineSide& p = peer();
  if (p.attached.load() == 0) return false;
  if (!region_->crosses_processes()) return true;
  uint32_t generation = p.generation.load();
  if (generation != peer_generation_seen_ || now >= peer_next_check_ns_) {
    peer_alive_ = region_->held(end_index(other_end(spec_.end)));
    peer_generation_seen_ = generation;
    peer_next_check_ns_ = now + kPresenceRecheckNs;
  }
  return peer_alive_;
}

bool CableEndBase::peer_attached() { return peer_present(now_ns()); }

void CableEndBase::start_cut(uint64_t from_ns, uint32_t ms) { cut_cable(shared_, from_ns, ms); }

void CableEndBase::cut_line(uint32_t ms) { start_cut(now_ns(), ms); }

bool CableEndBase::line_cut() const { return cut_at(now_ns()); }

CableStats CableEndBase::stats() const {
  const LineSide& s = shared_.side[end_index(spec_.end)];
  return CableStats{s.sent.load(), s.lost.load(), s.flipped.load(), s.overruns.load(),
                    s.cuts.load()};
}

cable::FaultRoll CableEndBase::roll_faults(uint64_t from_ns) {
  const CableOptions& o = spec_.options;
  ++outgoing_;
  // Always four draws, so the faults depend only on the seed and the count.
  const double drop = dice_.unit();
  const double flip = dice_.unit();
  const uint64_t bit = dice_.next();
  const double cut = dice_.unit();
  cable::FaultRoll roll;
  roll.drop = drop < o.drop;
  roll.flip = flip < o.flip;
  roll.flip_bit = static_cast<uint8_t>(bit % 8);
  roll.cut = cut < o.cut_chance;
  // The count was raised above and starts at 1, so cut_at = 3 cuts at the third write of this end;
  // 0 turns the scheduled cut off.
  const bool cut_due = o.cut_at != 0 && outgoing_ == o.cut_at;
  // write_byte tests the line after this roll, so a cut starting here can take the very byte that
  // caused it. If both cuts fall on one write, the longer one holds and the counter below rises
  // once.
  if (roll.cut) start_cut(from_ns, o.cut_ms);
  if (cut_due) start_cut(from_ns, o.cut_at_ms);
  if (roll.cut || cut_due) own().cuts.fetch_add(1, std::memory_order_relaxed);
  return roll;
}

// Sleeps until `ready` holds or the timeout passes, and returns which of the two it was. The
// condition is tested before the deadline, so a timeout of 0 still makes one check. `next_wake`
// names the next moment at which the condition may turn true without a notification, such as a
// queued byte's arrival time.
template <typename Ready, typename NextWake>
bool CableEndBase::wait_until(uint32_t timeout_us, Ready ready, NextWake next_wake) {
  LineSide& s = own();
  const uint64_t deadline = now_ns() + static_cast<uint64_t>(timeout_us) * 1000ull;
  for (;;) {
    // Snapshot before the check: a change after it makes the sleep return.
    const uint32_t seen = s.event.load();
    s.waiters.fetch_add(1);
    const uint64_t now = now_ns();
    bool is_ready = ready(now);
    if (is_ready || now >= deadline) {
      s.waiters.fetch_sub(1);
      return is_ready;
    }
    uint64_t wake = std::min(deadline, next_wake(now));
    const uint64_t cut_until = shared_.cut_until_ns.load();
    // A cut ends by the clock alone and nobody notifies then, so the sleep must stop at that
    // moment to see the lines return.
    if (cut_until > now) wake = std::min(wake, cut_until);
    // A process that died sends no notification, so the sleep also ends when the next presence
    // check is due. The lower bound of 1000 ns keeps an overdue check from turning this loop into
    // a spin.
    if (region_->crosses_processes() && peer().attached.load() != 0)
      wake = std::min(wake, std::max(peer_next_check_ns_, now + 1000));
    if (wake > now) cable::futex_wait(s.event, seen, wake - now);
    s.waiters.fetch_sub(1);
  }
}

// ---- EmulatedSerial ----

EmulatedSerial::EmulatedSerial(CableSpec spec, std::shared_ptr<cable::CableRegion> region)
    : CableEndBase(std::move(spec), std::move(region)) {}

EmulatedSerial::~EmulatedSerial() = default;

bool EmulatedSerial::set_speed(uint32_t baud) {
  if (baud == 0 || baud > kMaxBaud) return false;
  baud_ = baud;
  own().baud.store(baud);
  return true;
}

// Looking at the oldest slot is enough, as bytes are read in queue order. The acquire load of the
// head pairs with the release store in write_byte, so the slot's contents are visible once the
// head shows it.
bool EmulatedSerial::arrived(uint64_t now) {
  LineSide& in = own();
  const uint64_t tail = in.inbox_tail.load(std::memory_order_relaxed);
  if (tail == in.inbox_head.load(std::memory_order_acquire)) return false;
  return in.inbox[tail & kInboxMask].arrival_ns <= now;
}

// With an empty inbox there is no time to wake for; the wait then relies on the writer's
// notification or its own deadline.
uint64_t EmulatedSerial::next_arrival_ns() {
  LineSide& in = own();
  const uint64_t tail = in.inbox_tail.load(std::memory_order_relaxed);
  if (tail == in.inbox_head.load(std::memory_order_acquire)) return kNever;
  return in.inbox[tail & kInboxMask].arrival_ns;
}

bool EmulatedSerial::data_ready() { return arrived(now_ns()); }

bool EmulatedSerial::transmitter_empty() {
  if (spec_.options.paced) return now_ns() >= tx_busy_until_ns_;
  // Unpaced, the only limit is room in the other end's inbox.
  LineSide& p = peer();
  return p.inbox_head.load(std::memory_order_relaxed) -
             p.inbox_tail.load(std::memory_order_acquire) <
         cable::kInboxSlots;
}

std::optional<uint8_t> EmulatedSerial::read_byte() {
  if (!arrived(now_ns())) return std::nullopt;
  LineSide& in = own();
  const uint64_t tail = in.inbox_tail.load(std::memory_order_relaxed);
  const cable::InboxSlot slot = in.inbox[tail & kInboxMask];
  // Taken before the tail moves, because the other end is notified only when this read opens room
  // in a full inbox.
  const bool was_full = in.inbox_head.load(std::memory_order_acquire) - tail >= cable::kInboxSlots;
  in.inbox_tail.store(tail + 1, std::memory_order_release);
  if (was_full) cable::notify(peer());
  // The slot carries the speed at which the byte was sent, so a later set_speed by the sender does
  // not affect bytes already queued. The receiver's speed is the one in force at the time of the
  // read.
  return cable::garble_byte(static_cast<uint8_t>(slot.byte), slot.baud, baud_);
}

void EmulatedSerial::write_byte(uint8_t byte) {
  const uint64_t now = now_ns();
  const bool paced = spec_.options.paced;
  // One character at a time on the line: a byte written while the previous
  // one is still going out follows it.
  const uint64_t start = paced ? std::max(now, tx_busy_until_ns_) : now;
  // For example, with now = 1000, the line busy until 1500 and a character time of 200, the byte
  // starts at 1500 and arrives at 1700. Unpaced bytes arrive at once.
  const uint64_t done = paced ? start + cable::character_ns(baud_) : now;
  // Set before the faults are applied: a lost byte occupies the line as long as a delivered one.
  tx_busy_until_ns_ = done;
  LineSide& s = own();
  s.sent.fetch_add(1, std::memory_order_relaxed);
  const cable::FaultRoll fault = roll_faults(start);
  if (cut_at(start) || !peer_present(now) || fault.drop) {
    s.lost.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (fault.flip) {
    byte = static_cast<uint8_t>(byte ^ (1u << fault.flip_bit));
    s.flipped.fetch_add(1, std::memory_order_relaxed);
  }
  LineSide& p = peer();
  const uint64_t head = p.inbox_head.load(std::memory_order_relaxed);
  // The difference of the running counters is the number of bytes waiting. A full inbox loses the
  // new byte, not the queued ones.
  if (head - p.inbox_tail.load(std::memory_order_acquire) >= cable::kInboxSlots) {
    s.overruns.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // The slot must be filled before the head is published; in the other order the reader could take
  // a stale slot.
  p.inbox[head & kInboxMask] = cable::InboxSlot{done, baud_, byte};
  p.inbox_head.store(head + 1, std::memory_order_release);
  cable::notify(p);
}

void EmulatedSerial::write_modem_control(uint8_t mcr) {
  const uint32_t lines = mcr & (kMcrDtr | kMcrRts);
  // Rewriting the same levels wakes nobody.
  if (own().mcr.exchange(lines) != lines) cable::notify(peer());
}

uint8_t EmulatedSerial::modem_status_at(uint64_t now) {
  // A cut line or a missing peer reads as all inputs off. Otherwise the pairs are crossed: the
  // other end's RTS appears here as CTS, and its DTR as DSR.
  if (cut_at(now) || !peer_present(now)) return 0;
  const uint32_t lines = peer().mcr.load();
  return static_cast<uint8_t>(((lines & kMcrRts) ? kMsrCts : 0) |
                              ((lines & kMcrDtr) ? kMsrDsr : 0));
}

uint8_t EmulatedSerial::read_modem_status() { return modem_status_at(now_ns()); }

bool EmulatedSerial::wait_event(uint8_t msr_seen, uint32_t timeout_us) {
  // The caller passes the status it last read, so a change between that read and this call ends
  // the wait at once instead of being missed.
  return wait_until(
      timeout_us, [&](uint64_t now) { return arrived(now) || modem_status_at(now) != msr_seen; },
      [&](uint64_t) { return next_arrival_ns(); });
}

// ---- EmulatedParallel ----

EmulatedParallel::EmulatedParallel(CableSpec spec, std::shared_ptr<cable::CableRegion> region)
    : CableEndBase(std::move(spec), std::move(region)),
      seen_data_(static_cast<uint8_t>(peer().data.load())),
      last_sent_level_(kParallelResetData),
      peer_generation_(peer().generation.load()) {}

EmulatedParallel::~EmulatedParallel() = default;

void EmulatedParallel::write_data(uint8_t value) {
  const uint64_t now = now_ns();
  LineSide& s = own();
  s.sent.fetch_add(1, std::memory_order_relaxed);
  const cable::FaultRoll fault = roll_faults(now);
  if (fault.drop) {  // the other side keeps seeing the previous levels
    s.lost.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (fault.flip) {
    // The roll gives bits 0 to 7, folded onto the five wired lines: 7 becomes 2, which turns 0x10
    // into 0x14.
    value = static_cast<uint8_t>(value ^ (1u << (fault.flip_bit % 5)));
    s.flipped.fetch_add(1, std::memory_order_relaxed);
  }
  const uint8_t level = value & kParallelWiredData;
  // Stored before the inbox is tried, because after an overflow the other side takes its level
  // from here. A dropped write has returned earlier and leaves this value alone.
  s.data.store(level);
  if (level == last_sent_level_) return;  // the lines do not change
  // Holds the level that really went out, flip included. If 0x10 went out as 0x14, writing 0x10
  // again differs from it and is sent.
  last_sent_level_ = level;
  LineSide& p = peer();
  const uint64_t head = p.inbox_head.load(std::memory_order_relaxed);
  if (head - p.inbox_tail.load(std::memory_order_acquire) >= cable::kInboxSlots) {
    s.overruns.fetch_add(1, std::memory_order_relaxed);
    p.inbox_overflow.store(1);  // the other side falls back to the current level
  } else {
    p.inbox[head & kInboxMask] = cable::InboxSlot{now, 0, level};
    p.inbox_head.store(head + 1, std::memory_order_release);
  }
  cable::notify(p);
}

// Covers each case in which take_next_level would do something: a queued level, an overflow mark
// or a restarted peer.
bool EmulatedParallel::levels_pending() {
  LineSide& in = own();
  return in.inbox_head.load(std::memory_order_acquire) !=
             in.inbox_tail.load(std::memory_order_relaxed) ||
         in.inbox_overflow.load() != 0 || peer().generation.load() != peer_generation_;
}

void EmulatedParallel::take_next_level(uint64_t now) {
  LineSide& in = own();
  const uint32_t generation = peer().generation.load();
  uint64_t tail = in.inbox_tail.load(std::memory_order_relaxed);
  const uint64_t head = in.inbox_head.load(std::memory_order_acquire);
  if (generation != peer_generation_) {
    // The other side restarted (or left): what it wrote before is history.
    peer_generation_ = generation;
    in.inbox_tail.store(head, std::memory_order_release);
    in.inbox_overflow.store(0);
    seen_data_ = static_cast<uint8_t>(peer().data.load());
    return;
  }
  // One level is taken per call, oldest first, so a slow reader still sees each queued step. With
  // tail 10 and head 14, an ordinary call shows slot 10 and leaves the tail at 11; the skip shows
  // slot 13 and leaves it at 14.
  if (head != tail) {
    // While the line reads idle, or behind a long backlog, only the newest
    // level matters.
    if (head - tail > kParallelBacklog || cut_at(now) || !peer_present(now)) tail = head - 1;
    seen_data_ = static_cast<uint8_t>(in.inbox[tail & kInboxMask].byte);
    in.inbox_tail.store(tail + 1, std::memory_order_release);
  } else if (in.inbox_overflow.exchange(0) != 0) {
    // Reached only when the queue is empty, so levels queued before the overflow are shown first.
    // The mark is cleared before the level is loaded; an overflow that comes in between sets it
    // again and is handled by the next call.
    seen_data_ = static_cast<uint8_t>(peer().data.load());
  }
}

uint8_t EmulatedParallel::status_seen_at(uint64_t now) {
  if (cut_at(now) || !peer_present(now)) return kStatusFloating;
  return parallel_status_for(seen_data_);
}

uint8_t EmulatedParallel::read_status() {
  const uint64_t now = now_ns();
  // Reading consumes a queued level, so two reads in a row may differ without any new write. The
  // level is taken even while the line reads floating, which keeps the queue from filling with old
  // steps.
  take_next_level(now);
  return status_seen_at(now);
}

// No notification is sent, since neither wait condition here looks at the control register.
void EmulatedParallel::write_control(uint8_t value) { own().control.store(value); }

bool EmulatedParallel::wait_status_change(uint8_t status_seen, uint32_t timeout_us) {
  // A level still to be read counts as a change: the next read shows it.
  return wait_until(
      timeout_us,
      [&](uint64_t now) { return levels_pending() || status_seen_at(now) != status_seen; },
      [](uint64_t) { return kNever; });
}

// ---- CableHub ----

std::string CableHub::default_directory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or empty value is passed over, as the path would then depend on the working
  // directory. The fallback carries the user id, so users do not share one directory.
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/corvane-cables";
  return "/tmp/corvane-cables-" + std::to_string(geteuid());
}

std::string CableHub::cable_path(const std::string& name, const char* kind) const {
  // The kind is part of the name, so a serial and a parallel cable may both be called "lab":
  // "lab.serial" and "lab.parallel".
  return directory_ + "/" + name + "." + kind;
}

std::shared_ptr<cable::CableRegion> CableHub::open_region(const CableSpec& spec, const char* kind,
                                                          std::string& error) {
  const int end = end_index(spec.end);
  if (shared_between_processes()) {
    if (!prepare_directory(directory_, error)) return nullptr;
    return cable::open_file_region(cable_path(spec.name, kind), end, error);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The map holds weak pointers, so a region lives only as long as its users. Entries whose last
  // user has gone are cleared out here, and a later open under that name starts with a fresh
  // region.
  std::erase_if(memory_, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<cable::MemoryRegion>& slot = memory_[{spec.name, kind}];
  std::shared_ptr<cable::MemoryRegion> region = slot.lock();
  if (!region) {
    region = std::make_shared<cable::MemoryRegion>();
    slot = region;
  }
  // Each end can be held by one owner at a time; a second open of the same end fails here until
  // the first has been destroyed.
  if (!region->claim(end)) {
    error = std::string("end ") + end_letter(spec.end) + " of cable " + spec.name + " is in use";
    return nullptr;
  }
  return region;
}

std::shared_ptr<cable::CableRegion> CableHub::find_region(const std::string& name, const char* kind,
                                                          std::string& error) {
  if (!is_valid_cable_name(name)) {
    error = "a cable name has 1 to 32 letters, digits, '-' or '_'";
    return nullptr;
  }
  if (shared_between_processes())
    return cable::open_file_region(cable_path(name, kind), cable::kNoClaim, error);
  std::lock_guard<std::mutex> lock(mutex_);
  // find is used rather than operator[], so asking for an unknown cable adds no empty entry to the
  // map.
  auto found = memory_.find({name, kind});
  std::shared_ptr<cable::CableRegion> region;
  if (found != memory_.end()) region = found->second.lock();
  if (!region) error = std::string("no ") + kind + " cable " + name;
  return region;
}

std::optional<CableState> CableHub::inspect(const std::string& name, const char* kind,
                                            std::string& error) {
  auto region = find_region(name, kind, error);
  if (!region) return std::nullopt;
  cable::CableShared& shared = region->shared();
  CableState state;
  const uint64_t now = now_ns();
  const uint64_t cut_until = shared.cut_until_ns.load();
  // Rounded up, so a running cut never shows as 0: 1 ns left gives 1 ms, and 1,500,000 ns give 2
  // ms.
  if (cut_until > now) state.cut_left_ms = (cut_until - now + 999'999) / 1'000'000;
  for (int end = 0; end < 2; ++end) {
    const LineSide& s = shared.side[end];
    CableEndState& e = state.ends[end];
    // The flag alone may have been left set by a process that died, so the claim must be held as
    // well.
    e.attached = s.attached.load() != 0 && region->held(end);
    e.baud = s.baud.load();
    e.mcr = static_cast<uint8_t>(s.mcr.load());
    e.data = static_cast<uint8_t>(s.data.load());
    e.control = static_cast<uint8_t>(s.control.load());
    // Counts paced bytes whose arrival time has not come yet, too.
    e.inbox_waiting = s.inbox_head.load() - s.inbox_tail.load();
    e.stats = CableStats{s.sent.load(), s.lost.load(), s.flipped.load(), s.overruns.load(),
                         s.cuts.load()};
  }
  return state;
}

bool CableHub::cut_line(const std::string& name, const char* kind, uint32_t ms,
                        std::string& error) {
  auto region = find_region(name, kind, error);
  if (!region) return false;
  // Works without claiming an end, so it can cut a cable both of whose ends are in use. The shared
  // pointer keeps the region alive for the call.
  cut_cable(region->shared(), now_ns(), ms);
  return true;
}

std::unique_ptr<EmulatedSerial> CableHub::open_serial(const CableSpec& spec, std::string& error) {
  auto region = open_region(spec, "serial", error);
  if (!region) return nullptr;
  // The new end takes over this reference to the region, and with it the duty to release the claim
  // on destruction.
  return std::make_unique<EmulatedSerial>(spec, std::move(region));
}

std::unique_ptr<EmulatedParallel> CableHub::open_parallel(const CableSpec& spec,
                                                          std::string& error) {
  auto region = open_region(spec, "parallel", error);
  if (!region) return nullptr;
  return std::make_unique<EmulatedParallel>(spec, std::move(region));
}

}  // namespace crv::platform
