#pragma once
// What the Options screen asks of the rest of the computer: the link, the
// port driver, the file windows, the report file, the idle service and the
// help screens. One call per service, in the words the screen uses; the
// shell binds them to the real subsystems.

#include <cstdint>

#include "records/settings_record.h"

namespace crv::options {

class OptionsHost {
 public:
  virtual ~OptionsHost() = default;

  // --- Link.
  // Holds the other computer (CMD_HOLD); false when it does not answer.
  virtual bool take_control() = 0;
  // pending_operation = 0, and the other computer is told (CMD_PENDING).
  virtual void clear_pending_operation() = 0;
  virtual void release_control() = 0;  // CMD_RELEASE
  virtual void leave_link() = 0;       // CMD_LEAVE: this computer leaves the link
  virtual void clear_seven_wire_used() = 0;
  // The settings message from `from` (command 0x11).
  virtual void send_settings(const records::SettingsRecord& from) = 0;

  // --- Port driver.
  // False when there is no such port; the caller then sets port_missing.
  virtual bool select_port(uint8_t port) = 0;
  virtual void set_port_missing() = 0;
  virtual void program_uart(uint8_t baud_index) = 0;
  // The link's transfer parameters from parallel_mode, turbo_copy and
  // baud_index.
  virtual void set_chunk_size(const records::SettingsRecord& from) = 0;

  // --- File windows.
  // The right listing becomes "not available", its window state is cleared,
  // the left window becomes current, and listing and window state are
  // marked pending for the other computer.
  virtual void reset_right_window() = 0;
  // The right listing becomes "not available", the left window current and
  // the listing pending (the window state is kept).
  virtual void right_window_to_remote() = 0;
  virtual void init_local_right_window() = 0;
  virtual void reset_both_cursors() = 0;
  virtual void read_both_listings() = 0;
  // listing_changed and cursor_moved: both must go to the other computer.
  virtual void mark_listing_pending() = 0;
  virtual bool listing_pending() = 0;
  // Both halves of the listing buffer sorted again (sort_listing).
  virtual void sort_both_listings() = 0;

  // --- Report file.
  virtual void report_start() = 0;
  virtual void report_stop() = 0;

  // --- Shell.
  virtual void idle_poll() = 0;
  virtual void show_options_help() = 0;
};

}  // namespace crv::options
