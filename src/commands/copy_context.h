#pragma once
// Everything a copy works with on one computer, passed to every step: the
// window context, the copy state, the report, the shell's part and, in
// Remote mode, the block protocol of the cable.

#include <cstdint>
#include <span>
#include <string_view>

#include "commands/copy_state.h"
#include "windows/window_context.h"

namespace crv::link {
class BlockProtocol;
}

namespace crv::commands {

// The report lines of a copy (written only while generate_report is Yes).
// How the files of a Remote copy were checked, for the report.
enum class CopyCheck : uint8_t {
  kLocal,      // no cable involved
  kSumsOnly,   // the documented chunk sums (the other computer offers no more)
  kWholeFile,  // CRC-32 chunks and every file checked end to end
};

class CopyReport {
 public:
  struct Entry {
    uint8_t decision = kCopy;
    std::string_view name;
  };
  virtual ~CopyReport() = default;
  // One handled batch: its directories and the entries handled.
  virtual void work_list(std::string_view source_dir, std::string_view target_dir,
                         bool into_right_window, std::span<const Entry> entries) = 0;
  virtual void copy_summary(const CopyCounters& c, bool simulated, bool aborted, bool target_full,
                            CopyCheck check) = 0;
};

class NoCopyReport final : public CopyReport {
 public:
  void work_list(std::string_view, std::string_view, bool, std::span<const Entry>) override {}
  void copy_summary(const CopyCounters&, bool, bool, bool, CopyCheck) override {}
};

// What a copy needs from the shell.
class CopyShell {
 public:
  virtual ~CopyShell() = default;
  // A batch runs on this computer, or the other computer announced one: the
  // summary does not wait for a key.
  virtual bool batch_running() { return false; }
  virtual void set_remote_in_control(bool on) { (void)on; }
  // The whole main screen and both windows.
  virtual void redraw_main_screen() {}
  // Sends this computer's window state to the other computer (CMD_CURSOR).
  virtual bool send_cursor_state() { return true; }
};

// Bounds for the waits that the cable protocol leaves open; on giving up
// the link counts as lost.
struct TransferLimits {
  uint32_t block_wait_ms = 60000;  // a step reply, the next batch block
  uint32_t repeat_ms = 60000;      // an exchange repeated until it succeeds
};

struct CopyContext {
  windows::WindowContext& win;
  CopyState& state;
  CopyReport& report;
  CopyShell& shell;
  link::BlockProtocol* protocol = nullptr;  // Remote mode: the cable
  TransferLimits limits{};

  const records::SettingsRecord& settings() const { return win.settings; }
  bool simulate() const { return win.settings.simulate_copy != 0; }
  bool remote() const { return win.remote_mode(); }
  uint8_t phase() const { return win.pending_operation & 0x0F; }
  void set_phase(uint8_t phase) {
    win.pending_operation = static_cast<uint8_t>((win.pending_operation & 0xF0) | phase);
  }
};

}  // namespace crv::commands
