#pragma once
// The shell's own state for one computer's whole run.

#include <cstdint>
#include <string>

namespace crv::shell {

struct ShellState {
  std::string batch_name;         // from the command line; empty = no batch pending
  std::string startup_directory;  // "C:\\WORK", restored at Quit
  uint8_t pending_operation = 0;
  bool remote_in_control = false;
  uint8_t remote_batch_hold = 0;
  bool port_missing = false;
  bool numlock_shown = false;
  uint8_t system_major_version = 5;
  uint8_t country_date_format = 0;
  uint8_t idle_poll_countdown = 2;
  // A screen of its own (the batch editor) covers the windows while the
  // link is still served: what arrives then is kept, and drawn when the
  // main screen comes back.
  bool main_screen_covered = false;
  // Set by Quit: the main loop ends and the process exits with this code.
  bool quit = false;
  int exit_code = 0;
  // What an error exit printed, to be shown again on the terminal the
  // program leaves behind.
  std::string exit_message;
};

// The colours the screen is left in when the program ends.
inline constexpr uint8_t kExitLolight = 0x07;
inline constexpr uint8_t kExitBackground = 0x00;

}  // namespace crv::shell
