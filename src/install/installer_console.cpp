/*
 * Types on the other computer's command line and takes the returned echo as proof of arrival,
 * while the probe shows whether anything is reading there at all.
 */
#include "install/installer_console.h"

#include "install/installer_texts.h"

namespace crv::install {

bool RemoteConsole::type_text(std::string_view text) {
  for (char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    if (!line_.wait_quiet(console_ticks::kQuiet)) return false;
    line_.send_byte(byte);
    if (!line_.wait_for_byte(byte, console_ticks::kEcho)) return false;
  }
  return true;
}

bool RemoteConsole::probe_console() {
  line_.send_byte(kProbeByte);
  if (!line_.wait_for_byte(kProbeByte, console_ticks::kProbe)) return false;
  line_.wait_ticks(console_ticks::kProbeErase);
  line_.send_byte(kBackspace);
  return true;
}

void RemoteConsole::recover_console() {
  // Sent without awaiting echoes, so a missing one cannot stop the recovery before it starts.
  for (char ch : install_text::kFirstContact) line_.send_byte(static_cast<uint8_t>(ch));
  probe_console();
  type_text(install_text::kConsoleBack);
}

}  // namespace crv::install
