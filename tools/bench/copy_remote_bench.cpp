// A Remote copy of one file over the paced emulated serial cable at 115200
// baud with Turbo, or over the emulated parallel cable: the sender and the
// target side on two threads, as two computers. Reports the throughput, and
// as a fraction of the serial line rate (ten bit times a byte); above 1 the
// handshake lines (or the parallel cable) carried more than the UART could.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "commands/copy_context.h"
#include "commands/copy_runs.h"
#include "link/block_protocol.h"
#include "link/file_transfer.h"
#include "link/file_transfer_link_ui.h"
#include "link/port_driver.h"
#include "platform/display.h"
#include "platform/emulated_cable.h"
#include "platform/host_dos_fs.h"
#include "platform/host_port_hub.h"
#include "platform/keyboard.h"
#include "platform/system_clock.h"
#include "platform/text_screen.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "windows/read_listing.h"
#include "windows/window_context.h"

namespace {

using namespace crv;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaud = 115200;
// Goes together with kBaud and must change with it: this index programs the port, while kBaud
// serves just to work out line_fraction.
constexpr uint8_t kBaudIndex = 7;

// The benchmark makes two of these, one as the disk of each computer.
class BenchDir {
 public:
  BenchDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "crv-remote-bench-XXXXXX").string();
    root_ = mkdtemp(tmpl.data()) ? std::filesystem::canonical(tmpl).string() : std::string{};
    std::filesystem::create_directories(root_ + "/src");
    std::filesystem::create_directories(root_ + "/dst");
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

struct QuietScreen final : windows::MainScreen {
  void draw_status_line() override {}
  void draw_title_and_frame() override {}
  void write_report_line(std::string_view) override {}
};

// Reports a running batch, so the summary at the end of a copy does not wait for a key.
struct BatchShell final : commands::CopyShell {
  bool batch_running() override { return true; }
};

// Passes everything on to the program's own link UI and counts the time-out
// reports ("Timeout error # N"), which the screen may not show for long.
struct CountingLinkUi final : link::LinkUi {
  // Keeps a reference, so the wrapped UI must outlive this object; Side declares console_ui before
  // ui for that reason.
  explicit CountingLinkUi(link::LinkUi& shown) : inner(shown) {}
  void write_tty(std::string_view text) override { inner.write_tty(text); }
  // Counts each write that contains the text, then passes it on unchanged, so a report repeated
  // with a higher number counts again.
  void write_at(int row, int col, std::string_view text) override {
    if (text.find("Timeout error") != std::string_view::npos) ++timeouts;
    inner.write_at(row, col, text);
  }
  std::optional<platform::BiosKey> peek_key() override { return inner.peek_key(); }
  platform::BiosKey read_key() override { return inner.read_key(); }
  int key_descriptor() override { return inner.key_descriptor(); }
  void invalidate_remote_listing() override { inner.invalidate_remote_listing(); }
  void set_copy_aborted(uint8_t value) override { inner.set_copy_aborted(value); }
  void set_cursor_moved_and_listing_changed() override {
    inner.set_cursor_moved_and_listing_changed();
  }
  link::LinkUi& inner;
  int timeouts = 0;
};

// Sets every port to "none" and then gives the first COM or LPT port the cable end, so a side has
// exactly one port connected.
platform::PortConfig port1_is(const std::string& end, bool parallel) {
  platform::PortConfig config;
  for (auto& d : config.com) d = "none";
  for (auto& d : config.lpt) d = "none";
  (parallel ? config.lpt : config.com)[0] = end;
  return config;
}

// One computer in Remote mode on its own drive C:.
struct Side {
  // Sets up one computer completely: its disk, its settings, both window paths and its port. The
  // two sides get their paths mirrored, so that one's left window is the other's right.
  Side(const std::string& root, platform::CableHub& cables, const std::string& end,
       std::string_view left, std::string_view right, bool parallel)
      : fs(drives(root)), hub(port1_is(end, parallel), cables) {
    settings.right_window_local = records::kNo;
    settings.turbo_copy = records::kYes;
    settings.baud_index = kBaudIndex;
    model.left_header.set_path(left);
    model.right_header.set_path(right);
    settings.parallel_mode = parallel ? records::kYes : records::kNo;
    // The port is selected before the UART is programmed, and the chunk size is set last. The
    // parallel port has no baud rate, so programming is skipped for it.
    driver.select_port(hub, parallel ? link::kPortLpt1 : link::kPortCom1, "03F8");
    if (!parallel) driver.program_uart(kBaudIndex);
    driver.set_chunk_size(parallel, true, kBaudIndex);
  }
  static platform::DriveMap drives(const std::string& root) {
    platform::DriveMap map;
    map.set('C', root);
    return map;
  }

  platform::HostDosFs fs;
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ScriptedKeyboard keyboard;
  // The console gets this manual clock, while the port driver gets link_clock, which follows real
  // time as the measured throughput does.
  platform::ManualClock clock;
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  ui::Input input{console, keyboard};
  ui::MenuEngine menus{console};
  QuietScreen main_screen;
  windows::WindowModel model;
  windows::LocalWindowLink link;
  uint8_t pending_operation = 0;
  windows::WindowContext win{screen, keyboard,    fs,    settings, console,          input,
                             menus,  main_screen, model, link,     pending_operation};
  commands::CopyState state;
  commands::NoCopyReport report;
  BatchShell shell;
  // From here on each part is built from earlier ones: the driver from link_clock, the UI wrapper
  // from console_ui, the protocol from driver and wrapper. Keep this order.
  platform::HostPortHub hub;
  platform::SystemClock link_clock;
  link::PortDriver driver{link_clock};
  link::ConsoleLinkUi console_ui{console, keyboard, model, state};
  CountingLinkUi ui{console_ui};
  link::BlockProtocol protocol{driver, ui};
  // The fifth argument is the block protocol that a Remote copy talks through; the Local benchmark
  // builds its context without one.
  commands::CopyContext ctx{win, state, report, shell, &protocol};
};

void BM_RemoteCopyPacedSerial(benchmark::State& state) {
  // The argument is in KiB: 64 << 10 is 65536 bytes.
  const uint64_t size = static_cast<uint64_t>(state.range(0)) << 10;
  BenchDir a_dir, b_dir;
  {
    // The enclosing braces close the stream, so the file has its full size on disk before a
    // listing reads it.
    std::ofstream out(a_dir.root() + "/src/big.dat", std::ios::binary);
    // The added i >> 9 shifts the pattern by one every 512 bytes: byte 0 is 0 and byte 512 is 1.
    // Neighbouring stretches of 512 bytes therefore differ.
    for (uint64_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 131 + (i >> 9)));
  }
  double seconds = 0;
  bool seven_wire = false;
  int timeouts = 0;
  const bool parallel = state.range(1) == 2;
  for (auto _ : state) {
    // Declared before both sides, so it is destroyed after them. The ends "cable:bench:A" and
    // "cable:bench:B" join the two computers.
    platform::CableHub cables;
    Side a(a_dir.root(), cables, "cable:bench:A", "C:\\SRC", "C:\\DST", parallel);
    Side b(b_dir.root(), cables, "cable:bench:B", "C:\\DST", "C:\\SRC", parallel);
    if (state.range(1) == 0) {
      // A three-wire link: the UART alone.
      a.driver.disable_seven_wire();
      b.driver.disable_seven_wire();
    }
    windows::read_listing(a.win);
    windows::read_listing(b.win);
    a.model.load_window_state();
    b.model.load_window_state();
    // Each computer's left listing becomes the other's right one. They are copied in memory before
    // the clock starts, so exchanging listings is not part of the measured time.
    auto la = a.model.listing.half(windows::Half::kLeft);
    auto lb = b.model.listing.half(windows::Half::kLeft);
    std::copy(la.begin(), la.end(), b.model.listing.half(windows::Half::kRight).begin());
    std::copy(lb.begin(), lb.end(), a.model.listing.half(windows::Half::kRight).begin());
    // Done after the exchange, so the tag is set in the sender's own listing and not in the
    // target's copy of it.
    for (size_t i = 0; !a.model.listing.is_marker(windows::Half::kLeft, i); ++i) {
      auto rec = a.model.listing.record(windows::Half::kLeft, i);
      if (windows::record_name(rec) == "BIG.DAT") rec[windows::dir_entry_offset::kTag] = 0xFF;
    }
    // The target computer: it passes over other command blocks until CMD_FILES arrives, serves
    // that one copy and ends.
    std::thread target([&] {
      // Limits the wait for the copy to start, not the copy itself. 4096 KiB at 11520 bytes a
      // second takes about 364 seconds, far beyond this minute. If the command does not come, the
      // loop ends and join() can return.
      const auto deadline = Clock::now() + std::chrono::seconds(60);
      while (Clock::now() < deadline) {
        // The command is looked at after a block has been received successfully; until then the
        // block's contents mean nothing here.
        if (b.protocol.receive_command_block() && b.protocol.block.command() == link::CMD_FILES) {
          link::receive_copy(b.ctx, b.protocol.block);
          return;
        }
      }
    });
    const auto t0 = Clock::now();
    commands::copy_tagged(a.ctx);
    // Taken before the join, so it is the time the sender needed, without the target thread's
    // ending.
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    // Must come before anything reads b's timeout count or the received file, since the other
    // thread changes both while it runs.
    target.join();
    seconds += t;
    state.SetIterationTime(t);
    seven_wire = a.driver.seven_wire_used;
    timeouts += a.ui.timeouts + b.ui.timeouts;
    std::error_code ec;
    // With an error code, file_size returns the largest possible value on failure, so a missing
    // file fails this comparison just as a short one does.
    if (std::filesystem::file_size(b_dir.root() + "/dst/big.dat", ec) != size) {
      // Prints the sender's 25 by 80 screen to stderr, where the messages of the failed copy may
      // still stand.
      for (int r = 0; r < 25; ++r) {
        std::string row;
        for (int c = 0; c < 80; ++c) row.push_back(static_cast<char>(a.screen.cell(r, c).ch));
        fprintf(stderr, "%s\n", row.c_str());
      }
      state.SkipWithError("the file did not arrive whole");
    }
    // The next iteration has to find the target directory without the file.
    std::filesystem::remove(b_dir.root() + "/dst/big.dat", ec);
  }
  // All bytes of all iterations over the summed copy times.
  const double rate = static_cast<double>(size) * static_cast<double>(state.iterations()) / seconds;
  state.counters["bytes_per_s"] = rate;
  // 115200 / 10 is 11520 bytes a second. A run at 5760 bytes a second would show 0.5.
  state.counters["line_fraction"] = rate / (kBaud / 10.0);
  state.counters["seven_wire"] = seven_wire ? 1 : 0;
  state.counters["timeout_errors"] = timeouts;
}
// Arguments: kilobytes, and the cable: 0 serial with the UART alone, 1 serial
// with the handshake lines carrying bytes too, 2 the parallel cable.
BENCHMARK(BM_RemoteCopyPacedSerial)
    ->Args({64, 0})
    ->Args({256, 0})
    ->Args({4096, 0})
    ->Args({4096, 1})
    ->Args({4096, 2})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
