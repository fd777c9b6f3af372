#pragma once
// The computer the link fuzz target drives, and the other computer at the
// far end of its cable: the fuzz target runs inputs on it, the seed
// generator reads from it what the other computer would know (its listing,
// the positions of its records, its tree).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "link_fuzz_input.h"
#include "platform/display.h"
#include "platform/drive_map.h"
#include "platform/host_dos_fs.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "shell/computer.h"

namespace crv::fuzz {

// Time moves only when something waits.
class VirtualClock final : public platform::Clock {
 public:
  uint32_t ticks() override;
  platform::DosDate date() override { return {}; }
  platform::DosTime time() override { return {}; }
  uint64_t monotonic_ms() override { return now_us_ / 1000; }
  uint64_t monotonic_us() override { return now_us_; }
  void sleep_ms(uint32_t ms) override { now_us_ += ms * 1000ull; }
  void sleep_us(uint32_t us) override { now_us_ += us; }
  void advance_us(uint64_t us) { now_us_ += us; }

 private:
  uint64_t now_us_ = 1000000;
};

// The other computer, on the serial line. What it sends is the input's
// line, a burst at a time: a burst arrives when this computer waits for the
// line with nothing left to read (so that the flush at the start of an
// exchange does not take it), and none arrives while a checked data block
// it serves is under way. What it is sent it answers as a listening
// computer would:
// - a command block request ("B" or "b") with ready, then ACK (NAK for a
//   block whose sum or CRC is wrong) once the block and its trailer are in;
// - a data block request ("E") with ready, then ACK for each chunk whose sum
//   is right (a chunk is what this computer sends before it reads again);
// - a checked data request with a reply that asks for the whole block as
//   one chunk, then the done reply once it is in (a damaged chunk is asked
//   for again, eight times at most before a refusal);
// - while it serves a checked data block of the line, each reply that asks
//   for a chunk of it with that chunk, and a done reply with "H" (also a
//   done reply sent again for the block it served last).
// A picky other computer (kPicky) asks for the first chunk of every data
// block again, and for checked chunks of 64 bytes at most.
// A colliding block of the line is sent the moment this computer sends a
// checked block request of its own, in place of ready (or, when no request
// comes within three seconds, as any other burst).
class OtherComputer final : public platform::SerialDevice {
 public:
  OtherComputer(VirtualClock& clock, const std::vector<Burst>& line, bool picky);

  bool set_speed(uint32_t) override { return true; }
  bool data_ready() override;
  bool transmitter_empty() override { return true; }
  std::optional<uint8_t> read_byte() override;
  void write_byte(uint8_t byte) override;
  void write_modem_control(uint8_t) override {}
  uint8_t read_modem_status() override;
  bool wait_event(uint8_t, uint32_t timeout_us) override;

  // Bursts not yet sent, or bytes of the line not yet read.
  bool line_left() const { return !bursts_.empty() || !arrived_.empty(); }

 private:
  struct Served {
    uint16_t id;
    std::vector<uint8_t> payload;
    bool damage_next;
    uint64_t heard_us;  // when this computer last asked for a chunk
  };
  struct Wire {
    std::vector<uint8_t> bytes;
    std::optional<Served> serve;
    bool collide = false;
  };
  enum class Body : uint8_t { kNone, kBlock, kCheckedBlock, kChunk, kDataChunks };

  void reading();
  bool next_burst();
  void release(Wire w);
  void listen(bool reading);
  void start_body(Body body, size_t size);
  void finish_body();
  void take_frame(size_t size);
  // The next chunk of the checked data block this computer sends.
  void ask_chunk();
  // kDataChunks: what this computer sent before it read; false when it is
  // not a chunk (the data block is over).
  bool take_documented_chunk();
  void answer(std::span<const uint8_t> bytes) {
    answers_.insert(answers_.end(), bytes.begin(), bytes.end());
  }
  void answer_reply(uint8_t code, uint16_t id, uint16_t offset, uint16_t size);
  void serve_chunk(uint16_t offset, uint16_t size);

  VirtualClock& clock_;
  std::deque<Wire> bursts_;
  std::deque<uint8_t> arrived_;  // of the line, not yet read
  std::deque<uint8_t> answers_;  // to what this computer sent; read first
  std::vector<uint8_t> heard_;   // what this computer sent, not yet understood
  Body body_ = Body::kNone;
  size_t body_size_ = 0;
  const bool picky_;
  uint16_t listen_id_ = 0;  // the checked block this computer is sending
  uint16_t listen_length_ = 0;
  uint16_t listen_offset_ = 0;  // taken so far
  uint16_t listen_size_ = 0;    // the chunk asked for
  int listen_bad_ = 0;          // chunks asked for again in a row
  bool first_chunk_ = false;    // picky: the next chunk is asked for again
  uint64_t head_since_us_;      // when the first burst left became the first
  std::optional<Served> serving_;
  std::optional<uint16_t> served_last_;  // the id of the block served last
  bool chunk_acked_ = false;             // kDataChunks: an ACK went out
};

class OnePort final : public platform::PortHub {
 public:
  OnePort(VirtualClock& clock, std::vector<Burst> line, bool picky)
      : clock_(clock), line_(std::move(line)), picky_(picky) {}
  uint16_t bios_com_address(int index) override { return index == 0 ? 0x3F8 : 0; }
  uint16_t bios_lpt_address(int) override { return 0; }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t base) override;
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t) override { return nullptr; }
  // The device last opened (the port driver owns it).
  OtherComputer* other() { return other_; }

 private:
  VirtualClock& clock_;
  std::vector<Burst> line_;
  bool picky_;
  OtherComputer* other_ = nullptr;
};

// Nobody at the keyboard: every wait for a key gives Esc at once, and a
// screen that only looks for a key gets Esc once nobody has pressed one for
// two minutes (as a user in front of a screen that waits would), so that
// the waits without a bound of their own end too.
class NobodyTyping final : public platform::Keyboard {
 public:
  explicit NobodyTyping(VirtualClock& clock) : clock_(clock), last_key_us_(clock.monotonic_us()) {}
  std::optional<platform::BiosKey> peek() override;
  platform::BiosKey read() override;
  bool wait(std::chrono::milliseconds timeout) override;
  uint8_t shift_state() override { return 0; }

 private:
  VirtualClock& clock_;
  uint64_t last_key_us_;
};

class PlainProcess final : public platform::Process {
 public:
  platform::DosVersion version() const override { return {5, 0}; }
  platform::CountryInfo country() const override { return {}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override { return {0, 1, 0, 0}; }
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return {}; }
  uint32_t available_paragraphs() const override { return 0xA000; }
  std::optional<int> run_program(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

// One computer on drive C: (made anew: a.txt, b.doc, ro.txt read-only,
// sub/c.txt), its port COM1 at 115200 baud, its windows read and drawn,
// standing as `flags` and `ext_flags` say.
class LinkRig {
 public:
  LinkRig(uint8_t flags, uint8_t ext_flags, const link::CommandBlock& block,
          std::vector<Burst> line);
  LinkRig(const LinkRig&) = delete;
  LinkRig& operator=(const LinkRig&) = delete;

  shell::Computer& computer() { return c_; }
  // The other computer's block arrives: straight into the buffer, or (with
  // kBlockOnLine) over the cable as the first burst; it is dispatched, then
  // the idle loop runs until the line is used up (a few passes at least, a
  // bounded number at most).
  void run();

 private:
  platform::DriveMap drives_;  // C: the drive, made first
  VirtualClock clock_;
  platform::TextScreen screen_;
  platform::NullDisplay display_;
  NobodyTyping keyboard_{clock_};
  platform::HostDosFs fs_{drives_};
  PlainProcess process_;
  OnePort ports_;
  shell::Computer c_;
  uint8_t ext_flags_;
  link::CommandBlock block_;
};

}  // namespace crv::fuzz
