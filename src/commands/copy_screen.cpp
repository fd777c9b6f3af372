/*
 * Draws the copy screen and writes its progress and summary text through the console.
 * draw_copy_screen comes first and leaves the cursor on the bottom row of the scrolling area; from
 * then on copy_new_line makes room for each new line, and carriage returns rewrite the current
 * one. The summary ends without a new line so that write_summary_key_request can continue on it.
 */
#include "commands/copy_screen.h"

#include <string>

#include "ui/number_format.h"

namespace crv::commands {
namespace {

using ui::Colour;

void fill_reverse_row(ui::Console& con, int row, std::string_view text) {
  std::string line(text.substr(0, platform::kScreenCols));
  // Padding with blanks carries the reverse colour across the full row; longer text was already
  // cut to the screen width.
  line.resize(platform::kScreenCols, ' ');
  con.set_cursor(row, 0);
  const bool was = con.markup_off;
  // Markup is off so that a path's characters are printed as they are. The previous setting is put
  // back, since the caller may have had it off already.
  con.markup_off = true;
  con.print_text(line, Colour::kReverse);
  con.markup_off = was;
}

// Matched by index with counts[] in write_copy_summary, so both must keep one order. It is not the
// field order of CopyCounters: the path length comes before the rejected overwrites here.
constexpr std::string_view kReasonLabels[] = {
    "Date not as specified:  . . . . . . . . . ",  // order of the summary
    "Source same as target (not newer):  . . . ", "Source older than target (not newer): . . ",
    "Read-only:  . . . . . . . . . . . . . . . ", "Not on target:  . . . . . . . . . . . . . ",
    "Target path too long for DOS: . . . . . . ", "Overwrite rejected: . . . . . . . . . . . ",
};

}  // namespace

void draw_copy_screen(ui::Console& con, std::string_view target_path,
                      const records::SettingsRecord& s) {
  con.clear_screen();
  fill_reverse_row(con, kCopyTitleRow, std::string("Target selected:").append(target_path));
  // The local setting wins over the parallel one, which is looked at only when the right window is
  // on the other computer.
  std::string footer = s.right_window_local != 0 ? " Local"
                       : s.parallel_mode != 0    ? " Parallel"
                                                 : " Serial";
  footer += s.turbo_copy != 0 ? " Turbo mode selected" : " NonTurbo mode selected";
  footer += "      Press [Esc] to Abort";
  fill_reverse_row(con, kCopyFooterRow, footer);
  con.set_cursor(kCopyAreaBottom, 0);
}

void copy_new_line(ui::Console& con) {
  // Only rows 1-23 move, which keeps the title in row 0 and the footer in row 24 in place.
  con.screen().scroll(kCopyAreaTop, 0, kCopyAreaBottom, platform::kScreenCols - 1, 1,
                      con.lolight_attribute());
  con.set_cursor(kCopyAreaBottom, 0);
}

void copy_write_literal(ui::Console& con, std::string_view text, Colour colour) {
  const bool was = con.markup_off;
  con.markup_off = true;
  con.print_text(text, colour);
  con.markup_off = was;
}

void copy_bytes_line(ui::Console& con, std::string_view label, uint32_t value) {
  // The label goes in first, behind 10 blanks, and the number then fills the first 9 columns. One
  // blank stays between them, and later calls of copy_progress leave the label standing.
  con.print_text("\r          ", Colour::kLoLight);
  con.print_text(label, Colour::kHiLight);
  copy_progress(con, value);
}

void copy_progress(ui::Console& con, uint32_t value) {
  con.print_text("\r", Colour::kLoLight);
  // The fixed width lets a smaller number wipe out every digit of a larger one written before it.
  con.print_text(ui::format_u32(value).last(9), Colour::kLoLight);
}

void copy_ask_overwrite(ui::Console& con) {
  con.print_text("\r\a", Colour::kHiLight);
  con.print_text(kOverwriteQuestion, Colour::kHiLight);
  con.print_text("\b", Colour::kHiLight);
}

void write_copy_summary(ui::Console& con, const CopyCounters& c, bool simulated, bool aborted) {
  for (int i = 0; i < 3; ++i) copy_new_line(con);
  if (c.any_rejected()) {
    con.print_text("File(s) not copied because: ", Colour::kHiLight);
    copy_new_line(con);
    con.print_text("--------------------------", Colour::kHiLight);
    copy_new_line(con);
    copy_new_line(con);
    // A reason with a zero count gets no line: with same_age 3 and read_only 1, just those two
    // labels appear, with 3 and 1 behind them.
    const uint16_t counts[] = {c.date_rejected, c.same_age,      c.target_newer,      c.read_only,
                               c.not_on_target, c.path_too_long, c.overwrite_rejected};
    for (size_t i = 0; i < std::size(counts); ++i) {
      if (counts[i] == 0) continue;
      con.print_text(kReasonLabels[i], Colour::kHiLight);
      con.print_text(ui::format_u16(counts[i]).field(), Colour::kLoLight);
      copy_new_line(con);
    }
  }
  copy_new_line(con);
  // digits() is used inside the sentence, where the padded field() of the table above would leave
  // gaps.
  con.print_text(ui::format_u16(c.files_copied).digits(), Colour::kLoLight);
  con.print_text(" File(s) Containing ", Colour::kHiLight);
  con.print_text(ui::format_u32(c.bytes_copied).digits(), Colour::kLoLight);
  con.print_text(" Bytes ", Colour::kHiLight);
  con.print_text(simulated ? "in SIMULATED Copy." : "Copied 100% Error Free.", Colour::kHiLight);
  copy_new_line(con);
  copy_new_line(con);
  if (simulated) {
    con.print_text("No files were copied!  ", Colour::kHiLight);
    if (aborted) {
      copy_new_line(con);
      con.print_text("Copy aborted...", Colour::kHiLight);
    }
  } else {
    con.print_text(aborted ? "Copy aborted..." : "Copy complete. ", Colour::kHiLight);
  }
}

void write_summary_key_request(ui::Console& con, bool target_full) {
  if (target_full) {
    // Two new lines set this text apart from the closing line of the summary, whereas the ordinary
    // request below carries on in that line and so starts with a blank.
    copy_new_line(con);
    copy_new_line(con);
    con.beep();
    con.print_text("Target disk full or write error.  If disk is full, insert new disk.",
                   Colour::kHiLight);
    copy_new_line(con);
    con.print_text("Then press any key to return to main screen.", Colour::kHiLight);
  } else {
    con.print_text(" Press any key to continue...", Colour::kHiLight);
    con.beep();
  }
}

}  // namespace crv::commands
