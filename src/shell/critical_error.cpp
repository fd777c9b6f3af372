/*
 * Asks the user how to answer a disk error, in a box drawn over whatever the screen shows. The
 * handler saves the screen state it is about to change, loops until it gets a key that the DOS
 * version allows, and puts the state back before it returns the answer.
 */
#include "shell/critical_error.h"

#include <string>

namespace crv::shell {

platform::CriticalAnswer critical_error_handler(Computer& c, const platform::CriticalError& e) {
  using platform::CriticalAnswer;
  using platform::CriticalKind;
  ui::Console& con = c.console;
  platform::TextScreen& screen = c.host.screen;
  // The box must leave everything under it as it was, even when another
  // caller holds the one save slot.
  const int margin = con.left_margin;
  const int row = con.cursor_row();
  const int col = con.cursor_col();
  const platform::CursorShape shape = screen.cursor_shape();
  ui::SavedArea under;
  con.save_rect(kErrorBox, under);
  con.left_margin = kErrorTextCol;
  con.clear_rect(kErrorBox);
  con.draw_box(kErrorBox);
  con.set_cursor(kErrorTextRow, kErrorTextCol);

  // Drive numbers count from 0 for A, so 2 gives "C".
  const std::string letter(1, static_cast<char>('A' + e.drive));
  std::string text;
  switch (e.kind) {
    case CriticalKind::kWriteProtected:
      text = "\a  Drive " + letter + ": write-protected";
      break;
    case CriticalKind::kNotReady:
      text = "\a     Drive " + letter + ": not ready";
      break;
    default:
      text = "\a   General failure error";
      break;
  }
  con.print_text(std::string_view(text), ui::Colour::kHiLight);
  // From DOS 3 on the second choice is Fail, before that Ignore. The key loop tests the same flag,
  // so the prompt and the accepted keys agree.
  const bool dos3 = c.shell.system_major_version >= 3;
  con.print_text(dos3 ? "\r\n\n        Retry, Fail? " : "\r\n\n       Retry, Ignore? ",
                 ui::Colour::kHiLight);
  con.show_cursor();
  CriticalAnswer answer;
  for (;;) {
    const uint8_t ch = ui::upper_case(c.input.read_key().ch);
    if (ch == 'R') {
      answer = CriticalAnswer::kRetry;
      break;
    }
    if (dos3 && ch == 'F') {
      answer = CriticalAnswer::kFail;
      break;
    }
    if (!dos3 && ch == 'I') {
      answer = CriticalAnswer::kIgnore;
      break;
    }
  }
  con.hide_cursor();
  con.restore_rect(under);
  con.left_margin = margin;
  con.set_cursor(row, col);
  // Set after hide_cursor, so that the saved shape is the one that stays.
  screen.set_cursor_shape(shape);
  con.present();
  return answer;
}

void install_critical_error_handler(Computer& c) {
  // The handler keeps a reference to the computer, which must outlive the handler's use by the
  // file system.
  c.host.fs.set_critical_handler(
      [&c](const platform::CriticalError& e) { return critical_error_handler(c, e); });
}

}  // namespace crv::shell
