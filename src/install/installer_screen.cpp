/*
 * Paints the remote-install screen and keeps what later drawing depends on: where the COM digit
 * sits and how many cells each bar has filled. draw_start has to run first, since it records the
 * digit's place and zeroes the counts. A bar is begun with start_bar and then advanced by step_bar
 * on the same row.
 */
#include "install/installer_screen.h"

namespace crv::install {

namespace t = install_text;
using ui::Colour;

// A single pass, so marks inside the inserted room text are not expanded again. With digit '2',
// "REMOTE: COM#" becomes "REMOTE: COM2".
std::string expand_marks(std::string_view text, char com_digit, std::string_view room) {
  std::string out;
  for (char ch : text) {
    if (ch == t::kComDigitMark) {
      out.push_back(com_digit);
    } else if (ch == t::kRoomMark) {
      out.append(room);
    } else if (ch == t::kRuleMark) {
      out.append(t::kErrorRuleLength, static_cast<char>(t::kLine));
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

void InstallerScreen::draw_start() {
  console_.clear_screen();
  console_.draw_box({0, 0, t::kBoxBottomRow, 79});
  console_.draw_box({t::kDividerRow, 0, t::kDividerRow, 79});
  // Set before the texts are printed: their line breaks return to this margin, and at column 0
  // they would overwrite the box's left edge.
  console_.left_margin = t::kMargin;
  console_.set_cursor(t::kInstructionsRow, t::kMargin);
  console_.print_text(t::kInstructionsHead, Colour::kLoLight);
  console_.set_colour(Colour::kLoLight);
  for (int i = 0; i < t::kInstructionRuleLength; ++i) console_.put_char(t::kLine);
  console_.print_text("\r\n", Colour::kLoLight);
  console_.print_text(t::kInstructions12, Colour::kLoLight);
  // The text ends without a line break, so the cursor now stands on the digit's cell, row 6,
  // column 56.
  digit_row_ = console_.cursor_row();
  digit_col_ = console_.cursor_col();
  show_com_digit(t::kDefaultComDigit);
  bootstrap_filled_ = 0;
  program_filled_ = 0;
}

void InstallerScreen::show_com_digit(char digit) {
  console_.set_cursor(digit_row_, digit_col_);
  console_.set_colour(Colour::kHiLight);
  console_.put_char(static_cast<uint8_t>(digit));
  // Printing moved the cursor on; putting it back lets the next digit overwrite this one.
  console_.set_cursor(digit_row_, digit_col_);
  console_.present();
}

void InstallerScreen::show_instructions_34(char digit) {
  console_.left_margin = t::kMargin;
  console_.set_cursor(digit_row_ + 1, t::kMargin);
  console_.print_text(expand_marks(t::kInstructions34, digit), Colour::kLoLight);
  console_.present();
}

void InstallerScreen::label(int col, std::string_view text) {
  console_.set_cursor(t::kLabelRow, col);
  console_.print_text(" " + std::string(text) + " ", Colour::kReverse);
  console_.present();
}

void InstallerScreen::show_local_label(std::string_view port_name) {
  label(t::kLocalLabelCol, std::string(t::kLocalLabel) + std::string(port_name));
}

void InstallerScreen::show_remote_label(char digit) {
  label(t::kRemoteLabelCol, expand_marks(t::kRemoteLabel, digit));
}

void InstallerScreen::show_baud_label(uint8_t speed_index) {
  // The mask keeps the index inside the eight-entry table. Each entry is seven characters wide, so
  // a new speed fully covers the old one.
  label(t::kBaudLabelCol, std::string(t::kBaudLabel) + std::string(t::kBaudTexts[speed_index & 7]));
}

void InstallerScreen::clear_work_area() {
  for (int row = t::kWorkTop; row <= t::kWorkBottom; ++row) {
    console_.set_cursor(row, t::kWorkLeft);
    console_.put_blanks(t::kWorkRight - t::kWorkLeft + 1);
  }
  console_.present();
}

void InstallerScreen::show_highlighted(const PlacedText& text) {
  console_.set_cursor(text.row, text.col);
  console_.print_text(text.text, Colour::kHiLight);
  console_.present();
}

void InstallerScreen::show_message(int row, std::string_view text) {
  console_.left_margin = t::kMargin;
  console_.set_cursor(row, t::kMargin);
  console_.print_text(text, Colour::kHiLight);
  console_.present();
}

void InstallerScreen::draw_progress_scale() {
  console_.set_cursor(t::kPercentText.row, t::kPercentText.col);
  console_.print_text(t::kPercentText.text, Colour::kLoLight);
  console_.set_cursor(t::kScaleRow, t::kScaleCol);
  console_.set_colour(Colour::kLoLight);
  console_.put_char(t::kScaleStart);
  // Four groups of 12 lines and a mark, after the start mark, span columns 19 to 71, so the end
  // marks bracket the 51 bar cells in columns 20 to 70.
  for (int group = 0; group < 4; ++group) {
    for (int i = 0; i < t::kScaleGroup; ++i) console_.put_char(t::kLine);
    console_.put_char(group == 3 ? t::kScaleEnd : t::kScaleMark);
  }
  console_.present();
}

void InstallerScreen::start_bar(const PlacedText& text, Colour label_colour) {
  console_.set_cursor(text.row, text.col);
  console_.print_text(text.text, label_colour);
  console_.set_cursor(text.row, t::kBarCol);
  console_.set_colour(Colour::kLoLight);
  for (int i = 0; i < t::kBarCells; ++i) console_.put_char(t::kBarEmpty);
  (text.row == t::kBootstrapBarRow ? bootstrap_filled_ : program_filled_) = 0;
  console_.present();
}

void InstallerScreen::step_bar(int row) {
  int& filled = row == t::kBootstrapBarRow ? bootstrap_filled_ : program_filled_;
  // The count is also the offset of the next cell: the first step fills column 20, the 51st column
  // 70, and further steps change nothing.
  if (filled >= t::kBarCells) return;
  console_.set_cursor(row, t::kBarCol + filled);
  console_.set_colour(Colour::kLoLight);
  console_.put_char(t::kBarFull);
  ++filled;
  console_.present();
}

void InstallerScreen::show_press_any_key() {
  console_.set_cursor(t::kPressAnyKey.row, t::kPressAnyKey.col);
  console_.print_text(t::kPressAnyKey.text, Colour::kReverse);
  console_.present();
}

void InstallerScreen::leave() {
  console_.clear_screen();
  // The console outlives this screen, so the margin must not stay at column 2.
  console_.left_margin = 0;
}

}  // namespace crv::install
