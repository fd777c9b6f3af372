#pragma once
// The main screen: title row with the clock, the frame, the window headers and
// the status reminders on the message line.

#include "shell/computer.h"

namespace crv::shell {

inline constexpr const char* kTitle = "Corvane (3.00a)";
inline constexpr int kTitleWidth = 60;
inline constexpr int kReminderCol = 39;
inline constexpr int kOptionLettersCol = 51;
inline constexpr int kNumLockCol = 77;

void redraw_main_screen(Computer& c);
void draw_title_and_frame(Computer& c);
void draw_status_line(Computer& c);
void show_numlock(Computer& c);

// The date-range reminder's operator text for `date_operator` 0-5.
const char* date_operator_text(uint8_t date_operator);

}  // namespace crv::shell
