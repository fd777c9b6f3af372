/*
 * Draws the main screen from the settings and shell state, keeping none of its own. A full redraw
 * lays down the title and frame, then the window headers, then the window contents. The status
 * line shares the message row with prompts, so code that has used that row calls for it again. Its
 * parts sit at fixed columns and are printed from left to right, each over whatever an earlier
 * part left there. The ShellMainScreen methods pass calls on to the same free functions.
 */
#include "shell/main_screen.h"

#include <array>
#include <string>

#include "link/port_driver_text.h"
#include "records/pending_operation.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"

namespace crv::shell {
namespace {

using ui::Colour;

void print(Computer& c, const std::string& text, Colour colour) {
  c.console.print_text(std::string_view(text), colour);
}

// The reminder letters, each shown when its option is Yes.
struct OptionLetter {
  char letter;
  uint8_t records::SettingsRecord::*field;
};
// The order here is the order on screen. An option that is off prints a blank, so each letter
// keeps its column: H, at index 3, is at column 51 + 3 = 54.
constexpr std::array<OptionLetter, 9> kOptionLetters = {{
    {'S', &records::SettingsRecord::copy_subdirectories},
    {'N', &records::SettingsRecord::copy_newer_only},
    {'O', &records::SettingsRecord::confirm_overwrite},
    {'H', &records::SettingsRecord::show_hidden},
    {'R', &records::SettingsRecord::overwrite_read_only},
    {'E', &records::SettingsRecord::only_on_target},
    {'F', &records::SettingsRecord::simulate_copy},
    {'G', &records::SettingsRecord::generate_report},
    {'T', &records::SettingsRecord::turbo_copy},
}};

bool pending_is_shown(const Computer& c) {
  const uint8_t op = c.shell.pending_operation;
  const uint8_t kind = records::pending_kind(op);
  // Nothing is offered while a batch runs on either computer.
  if (c.shell.remote_batch_hold != 0 || !c.shell.batch_name.empty()) return false;
  if (kind < 1 || kind > 14) return false;
  // Kinds 1-7 belong to one window; they show only while it is current.
  return kind > 7 || records::pending_on_right(op) == c.window_model.right_current;
}

}  // namespace

// Each text is two columns wide, so the date after it starts at the same place for every operator.
// A value above 5 gives two blanks instead of reading past the table.
const char* date_operator_text(uint8_t date_operator) {
  static constexpr std::array<const char*, 6> kTexts = {"= ", "> ", "< ", ">=", "<=", "<>"};
  return date_operator < kTexts.size() ? kTexts[date_operator] : "  ";
}

void draw_title_and_frame(Computer& c) {
  ui::Console& con = c.console;
  con.set_cursor(0, 0);
  con.print_text(kTitle, Colour::kHiLight);
  con.set_colour(Colour::kHiLight);
  while (con.cursor_col() < kTitleWidth) con.put_char(' ');
  // The title row has just been rewritten, so the clock is forced to draw even if its time has not
  // changed.
  con.force_clock_redraw();
  con.update_clock(ui::kClockRow, ui::kClockCol);
  // Set again so that the frame does not depend on the colour the clock drawing left.
  con.set_colour(Colour::kHiLight);
  con.set_cursor(1, 0);
  con.draw_hline(80);
  con.set_cursor(22, 0);
  con.draw_hline(80);
  // Left and right are both column 39, which makes the box a single vertical line between the two
  // horizontal ones.
  con.draw_box(ui::Rect{1, 39, 22, 39});
  c.menus.menu_draw(ui::MenuId::kMainMenu);
}

void draw_status_line(Computer& c) {
  ui::Console& con = c.console;
  const records::SettingsRecord& s = c.settings.live;
  con.clear_message_line();
  if (pending_is_shown(c)) {
    con.print_text("Press [P] to proceed with ", Colour::kLoLight);
    print(c,
          std::string(records::pending_kind_name(records::pending_kind(c.shell.pending_operation))),
          Colour::kLoLight);
  }
  con.set_cursor(ui::kMessageRow, kReminderCol);
  if (s.date_mode != records::kDateNone) {
    con.print_text(date_operator_text(s.date_operator), Colour::kHiLight);
    con.print_text(" ", Colour::kHiLight);
    const auto& date =
        s.date_mode == records::kDateToday ? c.settings.today_date_text : s.copy_date;
    con.format_date(date.data());
  } else {
    // The 15 blanks run from column 39 to 53, past the start of the option letters at 51, so the
    // letters must be printed after them.
    con.put_blanks(15);
  }
  con.set_cursor(ui::kMessageRow, kOptionLettersCol);
  std::string letters;
  for (const OptionLetter& o : kOptionLetters) letters.push_back(s.*o.field ? o.letter : ' ');
  letters.push_back(' ');
  print(c, letters, Colour::kHiLight);
  con.print_text(" ", Colour::kLoLight);
  if (c.right_window_local()) {
    con.print_text("LOCAL", Colour::kHiLight);
  } else {
    const std::string address(c.settings.port_address.begin(), c.settings.port_address.end());
    print(c,
          link::link_status_text(s.port, address, c.port.seven_wire_used, s.parallel_mode != 0,
                                 s.baud_index),
          Colour::kHiLight);
  }
  show_numlock(c);
}

void show_numlock(Computer& c) {
  ui::Console& con = c.console;
  // The main loop calls this between keys, so the cursor is put back where it was.
  const int row = con.cursor_row();
  const int col = con.cursor_col();
  con.set_cursor(ui::kMessageRow, kNumLockCol);
  con.print_text(c.shell.numlock_shown ? "NUM" : "   ", Colour::kHiLight);
  con.set_cursor(row, col);
}

void redraw_main_screen(Computer& c) {
  draw_title_and_frame(c);
  windows::draw_window_headers(c.windows);  // ends with the status line
  windows::draw_both_windows(c.windows);
}

void ShellMainScreen::draw_status_line() { shell::draw_status_line(c_); }
void ShellMainScreen::draw_title_and_frame() { shell::draw_title_and_frame(c_); }
void ShellMainScreen::write_report_line(std::string_view line) {
  if (c_.hooks.write_report_line) c_.hooks.write_report_line(line);
}

}  // namespace crv::shell
