// Fuzz target for the link dispatcher: one whole computer, on a drive of a
// few files, receives a command block made from the input and then reads the
// rest of the input as what the other computer puts on the cable (as a data
// block when the input asks for one). Time is virtual: every wait on the
// line ends at once, so the bounded waits run through in microseconds.
//
// Input: byte 0 flags, byte 1 the command code, bytes 2-91 the arguments,
// 92-95 the listing length and chunk size fields, the rest the line.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/cable_link.h"
#include "link/command_codes.h"
#include "platform/display.h"
#include "platform/drive_map.h"
#include "platform/host_dos_fs.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/text_screen.h"
#include "shell/computer.h"
#include "windows/read_listing.h"
#include "windows/window_draw.h"

namespace {

using namespace crv;

namespace flag {
constexpr uint8_t kLocal = 0x01;         // right window Local
constexpr uint8_t kRightCurrent = 0x02;  // the right window is current
constexpr uint8_t kRightListing = 0x04;  // a listing of the other computer is held
constexpr uint8_t kReport = 0x08;        // generate_report Yes
constexpr uint8_t kBatch = 0x10;         // a batch runs
constexpr uint8_t kHeld = 0x20;          // remote_in_control
constexpr uint8_t kInTable = 0x40;       // the code is taken modulo 0x1D
constexpr uint8_t kDataBlock = 0x80;     // the line carries a data block
}  // namespace flag

constexpr size_t kArgsAt = 2;
constexpr size_t kArgsSize = 90;
constexpr size_t kFieldsAt = kArgsAt + kArgsSize;
constexpr size_t kLineAt = kFieldsAt + 4;
constexpr size_t kChunk = 512;

// Time moves only when something waits.
class VirtualClock final : public platform::Clock {
 public:
  uint32_t ticks() override {
    return static_cast<uint32_t>(static_cast<double>(now_us_) / 1e6 * platform::kTicksPerSecond) %
           platform::kTicksPerDay;
  }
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

// The other computer: what it sends is the input; what it is sent is
// dropped, except that a command block request is answered as a listening
// computer would (ready, then an acknowledgement), so that replies go out.
class ScriptedLine final : public platform::SerialDevice {
 public:
  ScriptedLine(VirtualClock& clock, std::vector<uint8_t> line)
      : clock_(clock), line_(line.begin(), line.end()) {}
  bool set_speed(uint32_t) override { return true; }
  bool data_ready() override {
    clock_.advance_us(1);
    return !answers_.empty() || !line_.empty();
  }
  bool transmitter_empty() override { return true; }
  std::optional<uint8_t> read_byte() override {
    std::deque<uint8_t>& from = !answers_.empty() ? answers_ : line_;
    if (from.empty()) return std::nullopt;
    const uint8_t b = from.front();
    from.pop_front();
    return b;
  }
  void write_byte(uint8_t byte) override {
    if (block_bytes_left_ > 0) {
      if (--block_bytes_left_ == 0) answers_.push_back(0x06);  // ACK
      return;
    }
    if (byte == 0x42) {  // a command block request
      answers_.push_back(0x52);
      block_bytes_left_ = 102;
    }
  }
  void write_modem_control(uint8_t) override {}
  uint8_t read_modem_status() override {
    clock_.advance_us(1);
    return 0;
  }
  bool wait_event(uint8_t, uint32_t timeout_us) override {
    if (!answers_.empty() || !line_.empty()) return true;
    clock_.advance_us(timeout_us);
    return false;
  }

 private:
  VirtualClock& clock_;
  std::deque<uint8_t> line_;
  std::deque<uint8_t> answers_;
  int block_bytes_left_ = 0;
};

class OnePort final : public platform::PortHub {
 public:
  OnePort(VirtualClock& clock, std::vector<uint8_t> line) : clock_(clock), line_(std::move(line)) {}
  uint16_t bios_com_address(int index) override { return index == 0 ? 0x3F8 : 0; }
  uint16_t bios_lpt_address(int) override { return 0; }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t base) override {
    if (base != 0x3F8) return nullptr;
    return std::make_unique<ScriptedLine>(clock_, line_);
  }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t) override { return nullptr; }

 private:
  VirtualClock& clock_;
  std::vector<uint8_t> line_;
};

// Nobody at the keyboard: every wait for a key gives Esc at once.
class NobodyTyping final : public platform::Keyboard {
 public:
  explicit NobodyTyping(VirtualClock& clock) : clock_(clock) {}
  std::optional<platform::BiosKey> peek() override { return std::nullopt; }
  platform::BiosKey read() override { return {0x1B, 0x01}; }
  bool wait(std::chrono::milliseconds timeout) override {
    clock_.advance_us(static_cast<uint64_t>(timeout.count()) * 1000);
    return true;
  }
  uint8_t shift_state() override { return 0; }

 private:
  VirtualClock& clock_;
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

// The drive, made anew for every input (a command may have erased or
// renamed its files).
// The path is never destroyed: the exit handler that removes the drive runs
// after ordinary statics are gone.
const std::filesystem::path& drive_root() {
  static const std::filesystem::path* const root = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "crv-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    auto* path = new std::filesystem::path(tmpl);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::permissions(drive_root() / "ro.txt", std::filesystem::perms::owner_all, ec);
      std::filesystem::remove_all(drive_root(), ec);
    });
    return path;
  }();
  return *root;
}

void make_drive() {
  const auto& root = drive_root();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(e.path(), ec);
  }
  std::filesystem::create_directories(root / "sub", ec);
  for (const char* name : {"a.txt", "b.doc", "ro.txt", "sub/c.txt"})
    std::ofstream(root / name) << name;
  std::filesystem::permissions(root / "ro.txt", std::filesystem::perms::owner_read, ec);
}

// A data block as the other computer sends it: the request, then each
// chunk, its checksum and the byte that tells the acknowledgement was seen.
std::vector<uint8_t> as_data_block(std::span<const uint8_t> payload) {
  std::vector<uint8_t> out{0x45};
  for (size_t at = 0; at < payload.size(); at += kChunk) {
    const auto chunk = payload.subspan(at, std::min(kChunk, payload.size() - at));
    uint8_t sum = 0;
    for (uint8_t b : chunk) sum = static_cast<uint8_t>(sum + b);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.push_back(sum);
    out.push_back(0x48);
  }
  return out;
}

void run_one(const uint8_t* data, size_t size) {
  if (size < kLineAt) return;
  const uint8_t flags = data[0];
  std::vector<uint8_t> line(data + kLineAt, data + size);
  if (flags & flag::kDataBlock) line = as_data_block(line);

  make_drive();
  VirtualClock clock;
  platform::TextScreen screen;
  platform::NullDisplay display;
  NobodyTyping keyboard(clock);
  platform::DriveMap drives;
  drives.set('C', drive_root().string());
  platform::HostDosFs fs(drives);
  PlainProcess process;
  OnePort ports(clock, line);
  shell::Computer c(platform::Host{screen, display, keyboard, clock, fs, process, ports});

  shell::SettingsRecord& s = c.settings.live;
  s.right_window_local = (flags & flag::kLocal) ? shell::kYes : shell::kNo;
  s.generate_report = (flags & flag::kReport) ? shell::kYes : shell::kNo;
  s.show_hidden = shell::kYes;
  if (flags & flag::kBatch) c.shell.batch_name = "NIGHTLY";
  c.shell.remote_in_control = (flags & flag::kHeld) != 0;
  c.port.select_port(ports, 0, "03F8");
  c.port.program_uart(7);
  windows::read_startup_listings(c.windows);
  windows::WindowModel& m = c.window_model;
  if (flags & flag::kRightListing) {
    m.listing.copy_half(windows::Half::kLeft, windows::Half::kRight);
    m.right_state = m.left_state;
    m.right_state.screen_col = windows::kRightWindowCol;
  }
  m.right_current = (flags & flag::kRightCurrent) && m.listing.has_listing(windows::Half::kRight);
  m.load_window_state();
  windows::draw_both_windows(c.windows);

  link::CableLink& cable = c.cable_link;
  link::CommandBlock& block = cable.block();
  block.set_command((flags & flag::kInTable) ? static_cast<uint8_t>(data[1] % link::kCommandCount)
                                             : data[1]);
  std::copy(data + kArgsAt, data + kArgsAt + kArgsSize, block.arguments().begin());
  block.set_listing_length(static_cast<uint16_t>(data[kFieldsAt] | data[kFieldsAt + 1] << 8));
  block.set_listing_chunk_size(
      static_cast<uint16_t>(data[kFieldsAt + 2] | data[kFieldsAt + 3] << 8));
  cable.dispatch_command();
  // Whatever is left on the line reaches the idle loop.
  for (int i = 0; i < 2; ++i) cable.idle_poll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_one(data, size);
  return 0;
}
