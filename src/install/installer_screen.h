#pragma once
// The remote installer's own full screen: a double box with the instructions
// above the divider, the port and speed labels on it, and the work area below
// it for the current phase, its progress bars and messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "install/installer_texts.h"
#include "ui/console.h"

namespace crv::install {

// A text with the marks of installer_texts.h filled in: the COM digit, the
// room the file needs and the rule line.
std::string expand_marks(std::string_view text, char com_digit, std::string_view room = {});

class InstallerScreen {
 public:
  explicit InstallerScreen(ui::Console& console) : console_(console) {}

  // Clears the screen and draws the box, the divider and instructions 1 and
  // 2 with the default digit; the cursor rests on the digit.
  void draw_start();
  void show_com_digit(char digit);
  // Instructions 3 and 4 for the chosen digit.
  void show_instructions_34(char digit);
  void show_local_label(std::string_view port_name);
  void show_remote_label(char digit);
  void show_baud_label(uint8_t speed_index);

  void clear_work_area();
  // A text in the highlight attribute at its place.
  void show_highlighted(const PlacedText& text);
  // A message from (row, 2), new lines at column 2, in the highlight.
  void show_message(int row, std::string_view text);
  // The percent marks and the scale above the bars.
  void draw_progress_scale();
  // A label and its empty bar on the label's row.
  void start_bar(const PlacedText& label, ui::Colour label_colour);
  // One more full cell of the bar on `row`; at most the bar's width.
  void step_bar(int row);
  void show_press_any_key();
  // The end: the screen cleared and the left margin back at column 0.
  void leave();

  int digit_row() const { return digit_row_; }
  int digit_col() const { return digit_col_; }
  int filled(int row) const {
    return row == install_text::kBootstrapBarRow ? bootstrap_filled_ : program_filled_;
  }

 private:
  void label(int col, std::string_view text);

  ui::Console& console_;
  int digit_row_ = 0;
  int digit_col_ = 0;
  int bootstrap_filled_ = 0;
  int program_filled_ = 0;
};

}  // namespace crv::install
