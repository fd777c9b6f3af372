#pragma once
// The copy screen: a title row naming the target, a bottom row naming the
// link and the abort key, and a scrolling area (rows 1-23) in which every new
// line starts at row 23 after the area moved up one line. Also the progress
// lines and the copy summary.

#include <cstdint>
#include <string_view>

#include "commands/copy_records.h"
#include "records/settings_record.h"
#include "ui/console.h"

namespace crv::commands {

inline constexpr int kCopyAreaTop = 1;
inline constexpr int kCopyAreaBottom = 23;
inline constexpr int kCopyTitleRow = 0;
inline constexpr int kCopyFooterRow = 24;

inline constexpr std::string_view kBytesTotal = "bytes total";
inline constexpr std::string_view kBytesCopied = "bytes copied";
inline constexpr std::string_view kOverwriteQuestion = "Already on target!  Overwrite it? (Y/N) N";

// Clears the screen and draws the title and bottom rows.
void draw_copy_screen(ui::Console& con, std::string_view target_path,
                      const records::SettingsRecord& s);
// Moves the scrolling area up one line and puts the cursor at row 23, column 0.
void copy_new_line(ui::Console& con);
// Writes text as it is: markup characters are shown, not acted on.
void copy_write_literal(ui::Console& con, std::string_view text,
                        ui::Colour colour = ui::Colour::kLoLight);
// A carriage return, 10 blanks, the label, a carriage return, then the value
// right-aligned in 9 characters: the line reads "    70000 bytes total".
void copy_bytes_line(ui::Console& con, std::string_view label, uint32_t value);
// Rewrites the number of a bytes line in place.
void copy_progress(ui::Console& con, uint32_t value);

// The overwrite question: a carriage return, a beep, the text and a
// backspace, so that the cursor rests on the N.
void copy_ask_overwrite(ui::Console& con);

// The summary lines in the scrolling area (the wait for a key is the
// caller's). `simulated` and `aborted` pick the closing texts.
void write_copy_summary(ui::Console& con, const CopyCounters& c, bool simulated, bool aborted);
// The closing request: the disk-full text and its key request, or " Press
// any key to continue..." with a beep.
void write_summary_key_request(ui::Console& con, bool target_full);

}  // namespace crv::commands
