#pragma once
// The emulated cable: two ends, A and B, joined as a null-modem serial cable
// (TXD to RXD, RTS to CTS, DTR to DSR, crossed) or as a parallel transfer
// cable (D0-D4 to the other side's status bits 3-7, bit 7 read inverted).
// Ends meet through a CableHub: in the hub's own memory (threads of one
// process) or in files under a directory (any processes of one user). See
// docs/cables.md for the text that names an end, and its options.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/emulated_cable_line.h"
#include "platform/emulated_cable_region.h"
#include "platform/emulated_cable_spec.h"
#include "platform/ports.h"

namespace crv::platform {

// Parallel status bits 0-2 are not wired; they read high, as on most ports.
inline constexpr uint8_t kStatusUnwired = 0x07;
// Every level one side writes to its data lines is seen by at least one
// status read of the other side, in order: a thread can be held up far longer
// than a PC took to poll its port, and the nibble handshake must not lose a
// short level. A backlog longer than this collapses to the newest level.
inline constexpr uint32_t kParallelBacklog = 64;

// What a parallel port reads with nothing driving the cable (the other end
// absent, or the line cut): inputs float high, so BUSY reads as bit 7 = 0.
inline constexpr uint8_t kStatusFloating = 0x7F;

// The parallel status a port reads when the other side drives `data`.
inline constexpr uint8_t parallel_status_for(uint8_t data) {
  return static_cast<uint8_t>(kStatusUnwired | ((data & 0x0F) << 3) | ((data & 0x10) ? 0 : 0x80));
}

// Counters of what left one end.
struct CableStats {
  uint64_t sent = 0;  // bytes (serial) or data writes (parallel)
  uint64_t lost = 0;  // lost to a cut, an absent other end or a drop
  uint64_t flipped = 0;
  uint64_t overruns = 0;  // lost because the other end's inbox was full
  uint64_t cuts = 0;      // cuts this end's faults started
};

// A look at one end of a cable from outside (crv_cable status).
struct CableEndState {
  bool attached = false;
  uint32_t baud = 0;
  uint8_t mcr = 0;
  uint8_t data = 0;
  uint8_t control = 0;
  uint64_t inbox_waiting = 0;  // bytes sent to this end and not read yet
  CableStats stats;
};

struct CableState {
  uint64_t cut_left_ms = 0;
  CableEndState ends[2];
};

// What one end shares with the cable; the serial and parallel ends build on it.
class CableEndBase {
 public:
  CableEndBase(const CableEndBase&) = delete;
  CableEndBase& operator=(const CableEndBase&) = delete;
  virtual ~CableEndBase();

  const CableSpec& spec() const { return spec_; }
  // Whether the other end is attached and alive.
  bool peer_attached();
  // Cuts the line for `ms` milliseconds: bytes are lost, lines read idle.
  void cut_line(uint32_t ms);
  bool line_cut() const;
  CableStats stats() const;

 protected:
  CableEndBase(CableSpec spec, std::shared_ptr<cable::CableRegion> region);

  cable::LineSide& own() { return shared_.side[end_index(spec_.end)]; }
  cable::LineSide& peer() { return shared_.side[end_index(other_end(spec_.end))]; }
  bool peer_present(uint64_t now);
  bool cut_at(uint64_t now) const { return shared_.cut_until_ns.load() > now; }
  void start_cut(uint64_t from_ns, uint32_t ms);
  // Draws the faults for the next outgoing byte or write, and starts a cut
  // when one is due; `from_ns` is when it goes on the line.
  cable::FaultRoll roll_faults(uint64_t from_ns);
  // Waits until `ready()` holds or `timeout_us` passes; `next_wake(now)`
  // names a time at which `ready()` may turn true without a notification.
  template <typename Ready, typename NextWake>
  bool wait_until(uint32_t timeout_us, Ready ready, NextWake next_wake);

  CableSpec spec_;
  std::shared_ptr<cable::CableRegion> region_;
  cable::CableShared& shared_;

 private:
  cable::FaultDice dice_;
  uint64_t outgoing_ = 0;
  uint32_t peer_generation_seen_ = 0;
  uint64_t peer_next_check_ns_ = 0;
  bool peer_alive_ = false;
};

class EmulatedSerial final : public SerialDevice, public CableEndBase {
 public:
  EmulatedSerial(CableSpec spec, std::shared_ptr<cable::CableRegion> region);
  ~EmulatedSerial() override;

  bool set_speed(uint32_t baud) override;
  bool data_ready() override;
  bool transmitter_empty() override;
  std::optional<uint8_t> read_byte() override;
  void write_byte(uint8_t byte) override;
  void write_modem_control(uint8_t mcr) override;
  uint8_t read_modem_status() override;
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override;

  uint32_t speed() const { return baud_; }

 private:
  bool arrived(uint64_t now);
  uint64_t next_arrival_ns();
  uint8_t modem_status_at(uint64_t now);

  uint32_t baud_ = 9600;
  uint64_t tx_busy_until_ns_ = 0;
};

class EmulatedParallel final : public ParallelDevice, public CableEndBase {
 public:
  EmulatedParallel(CableSpec spec, std::shared_ptr<cable::CableRegion> region);
  ~EmulatedParallel() override;

  void write_data(uint8_t value) override;
  uint8_t read_status() override;
  void write_control(uint8_t value) override;
  bool wait_status_change(uint8_t status_seen, uint32_t timeout_us) override;
  bool shows_every_level() const override { return true; }

 private:
  // Moves the view of the other side's data lines on by one written level.
  void take_next_level(uint64_t now);
  bool levels_pending();
  uint8_t status_seen_at(uint64_t now);

  uint8_t seen_data_;        // the other side's data lines as this side sees them
  uint8_t last_sent_level_;  // the last level queued to the other side
  uint32_t peer_generation_ = 0;
};

// Where cable ends meet. A hub made without a directory joins ends opened
// through it (threads of one process); a hub on a directory joins ends of any
// process that uses the same directory.
class CableHub {
 public:
  CableHub() = default;
  explicit CableHub(std::string directory) : directory_(std::move(directory)) {}

  // $XDG_RUNTIME_DIR/corvane-cables, else /tmp/corvane-cables-UID.
  static std::string default_directory();

  std::unique_ptr<EmulatedSerial> open_serial(const CableSpec& spec, std::string& error);
  std::unique_ptr<EmulatedParallel> open_parallel(const CableSpec& spec, std::string& error);

  // The state of an existing cable (`kind` "serial" or "parallel"), without
  // taking an end.
  std::optional<CableState> inspect(const std::string& name, const char* kind, std::string& error);
  // Cuts an existing cable for `ms` milliseconds.
  bool cut_line(const std::string& name, const char* kind, uint32_t ms, std::string& error);

  bool shared_between_processes() const { return !directory_.empty(); }
  const std::string& directory() const { return directory_; }
  // The file behind a cable (`kind` "serial" or "parallel") of a directory hub.
  std::string cable_path(const std::string& name, const char* kind) const;

 private:
  std::shared_ptr<cable::CableRegion> open_region(const CableSpec& spec, const char* kind,
                                                  std::string& error);
  std::shared_ptr<cable::CableRegion> find_region(const std::string& name, const char* kind,
                                                  std::string& error);

  std::string directory_;
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::weak_ptr<cable::MemoryRegion>> memory_;
};

}  // namespace crv::platform
