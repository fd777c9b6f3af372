/*
 * Runs the full-screen viewing of one file, from taking control to giving it back. Both commands
 * reset the state, choose a source and hand it to run(), which loads the first window and then
 * passes each key to the menu engine and so to the handlers bound in the constructor. The screen
 * follows from line_starts: moves shift or recompute these offsets, and drawing lays out the bytes
 * between neighbouring ones. Those bytes come through window_, which may read the file again on
 * the way. The viewing ends once quit_ is set.
 */
#include "viewer/viewer.h"

#include <algorithm>
#include <cstring>

#include "records/settings_state.h"
#include "viewer/view_indicator.h"
#include "viewer/view_lines.h"

namespace crv::viewer {
namespace {

using ui::Colour;
using ui::HandlerId;
using ui::MenuId;

// Attributes for the local file search: read-only, hidden and system files
// are viewed too; the report file may also carry the archive bit.
constexpr uint8_t kViewSearchAttributes =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem;
constexpr uint8_t kReportSearchAttributes =
    platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrArchive;

// The size a directory search gives is 32-bit; a larger file shows as this.
constexpr uint32_t kClampedSize = 0xFFFFFFFF;

// "C:\" and "A.TXT" give "C:\A.TXT", while "C:\WORK" needs the separator and gives
// "C:\WORK\A.TXT". An empty directory leaves the name alone.
std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '\\') return dir + name;
  return dir + '\\' + name;
}

}  // namespace

// window_ can take its buffer from s_ because s_ is declared, and so initialised, before it.
Viewer::Viewer(ViewerServices services) : s_(std::move(services)), window_(s_.transfer_buffer) {
  auto& h = s_.engine.handlers;
  h.bind<&Viewer::help>(HandlerId::kViewHelp, *this);
  h.bind<&Viewer::search>(HandlerId::kViewSearch, *this);
  h.bind<&Viewer::quit>(HandlerId::kViewQuit, *this);
  h.bind<&Viewer::line_up>(HandlerId::kViewLineUp, *this);
  h.bind<&Viewer::line_down>(HandlerId::kViewLineDown, *this);
  h.bind<&Viewer::page_up>(HandlerId::kViewPageUp, *this);
  h.bind<&Viewer::page_down>(HandlerId::kViewPageDown, *this);
  h.bind<&Viewer::home>(HandlerId::kViewHome, *this);
  h.bind<&Viewer::end>(HandlerId::kViewEnd, *this);
  h.bind<&Viewer::repeat_search>(HandlerId::kViewRepeatSearch, *this);
}

// Clears the search text too, so Ctrl-L does nothing until a new search has been made.
void Viewer::reset_state() {
  state_ = ViewerState{};
  quit_ = false;
}

// --- Starting and leaving ------------------------------------------------------

bool Viewer::view_command(const ViewTarget& target) {
  // Once control is taken, each way out has to release it; run() does so for the paths that reach
  // it.
  if (!s_.hold.take_control()) return false;
  reset_state();
  if (target.listing_unreadable) {
    s_.hold.release_control();
    return false;
  }
  ui::Console& con = s_.console;
  if (target.is_directory) {
    con.clear_message_line();
    con.print_text(kCannotViewDirectory, Colour::kHiLight);
    s_.input.flush_then_pause();
    con.clear_message_line();
    if (s_.draw_status_line) s_.draw_status_line();
    s_.hold.release_control();
    return false;
  }
  con.clear_message_line();
  con.print_text(kPleaseWait, Colour::kHiLight);
  con.hide_cursor();
  state_.view_name = target.name;
  if (target.remote) {
    state_.view_file_size = target.listing_size;
    if (s_.remote == nullptr) {
      // True, because the wait message has already been printed over the main screen and the
      // cursor hidden.
      s_.hold.release_control();
      return true;
    }
    // The source is kept in a member because window_ holds a pointer to it for the whole run.
    remote_source_.emplace(*s_.remote, target.name);
    return run(*remote_source_);
  }
  const std::string path = join_path(target.window_path, target.name);
  platform::FindBlock found;
  if (s_.fs.find_first(path, kViewSearchAttributes, found))
    state_.view_file_size = local_file_size(path, found);
  local_source_.emplace(s_.fs, path);
  return run(*local_source_);
}

bool Viewer::show_report_command() {
  if (!s_.hold.take_control()) return false;
  reset_state();
  state_.show_report_mode = true;
  const auto location = records::locate_program_file(s_.process, s_.fs, s_.startup_directory);
  const std::string path = location.path + std::string(report::kReportFileName);
  platform::FindBlock found;
  if (!s_.fs.find_first(path, kReportSearchAttributes, found)) {
    ui::Console& con = s_.console;
    con.clear_message_line();
    con.print_text(kCannotFindReport, Colour::kLoLight);
    con.print_text(report::kReportFileName, Colour::kHiLight);
    s_.input.flush_then_pause();
    con.clear_message_line();
    if (s_.draw_status_line) s_.draw_status_line();
    state_.show_report_mode = false;
    s_.hold.release_control();
    return false;
  }
  state_.view_name = path;
  state_.view_file_size = local_file_size(path, found);
  local_source_.emplace(s_.fs, path);
  return run(*local_source_);
}

uint64_t Viewer::local_file_size(const std::string& path, const platform::FindBlock& found) {
  if (found.size() != kClampedSize) return found.size();
  // Past 4 GiB the search cannot tell the size; the file itself can.
  const auto handle = s_.fs.open(path, platform::OpenMode::kRead);
  if (!handle) return found.size();
  // Seeking to the end returns the position there, which is the size. If that fails, the clamped
  // size stands.
  const auto size = s_.fs.seek(*handle, 0, platform::SeekOrigin::kEnd);
  s_.fs.close(*handle);
  return size.value_or(found.size());
}

bool Viewer::run(ViewSource& source) {
  window_.reset(&source);
  if (!window_.load(0)) {
    state_.show_report_mode = false;
    s_.hold.release_control();
    return true;
  }
  fill_lines_from(0);
  draw_screen();
  while (!quit_) {
    const platform::BiosKey key = s_.input.read_key();
    // Done before the key acts, since a move would scroll the reverse video to other rows while
    // highlight_row kept the old one.
    if (state_.highlight_row != 0) remove_highlight();
    s_.engine.menu_dispatch(MenuId::kViewMenu, key);
    // A cable that failed during a window transfer ends the viewing.
    if (window_.link_lost()) quit_ = true;
  }
  s_.console.clear_screen();
  s_.hold.release_control();
  state_.show_report_mode = false;
  return true;
}

bool Viewer::quit() {
  quit_ = true;
  return false;
}

bool Viewer::help() {
  s_.help.show_help(ui::HelpSequence::kView);
  draw_screen();
  return false;
}

// --- Lines and moves ------------------------------------------------------------

void Viewer::fill_lines_from(uint64_t top) {
  auto& lines = state_.line_starts;
  // Each start is found from the one before it, so top has to be the start of a line itself.
  lines[0] = top;
  for (size_t i = 1; i < lines.size(); ++i) lines[i] = next_line_start(window_, lines[i - 1]);
}

uint8_t Viewer::clear_attribute() const {
  return static_cast<uint8_t>(s_.console.settings().background_color | ui::kPopupClearForeground);
}

bool Viewer::step_up() {
  auto& lines = state_.line_starts;
  if (lines[0] == 0) return false;
  const uint64_t previous = previous_line_start(window_, lines[0]);
  // Shifting right within one array has to run backward, or entries would be overwritten before
  // they are read. Starts 80, 160, 240 become 0, 80, 160 when the previous line starts at 0.
  std::copy_backward(lines.begin(), lines.end() - 1, lines.end());
  lines[0] = previous;
  s_.console.screen().scroll(kViewTextTop, kViewTextLeft, kViewTextBottom, kViewTextRight, -1,
                             clear_attribute());
  draw_line(0);
  return true;
}

bool Viewer::step_down() {
  auto& lines = state_.line_starts;
  // When nothing follows the bottom row, the last line of the file is already shown; stopping here
  // keeps that row from going empty.
  if (window_.at_end(lines[kViewScreenLines])) return false;
  std::copy(lines.begin() + 1, lines.end(), lines.begin());
  lines[kViewScreenLines] = next_line_start(window_, lines[kViewScreenLines - 1]);
  s_.console.screen().scroll(kViewTextTop, kViewTextLeft, kViewTextBottom, kViewTextRight, 1,
                             clear_attribute());
  draw_line(kViewScreenLines - 1);
  return true;
}

void Viewer::after_move() {
  park_cursor();
  draw_indicator();
}

bool Viewer::line_up() {
  step_up();
  after_move();
  return false;
}

bool Viewer::line_down() {
  step_down();
  after_move();
  return false;
}

bool Viewer::page_up() {
  // Moves 20 lines on a screen of 21, so one line stays in view. The loop ends early at the file
  // start, where step_up returns false, and the indicator is drawn once, after the last step.
  for (int i = 0; i < kViewPageLines && step_up(); ++i) {
  }
  after_move();
  return false;
}

bool Viewer::page_down() {
  for (int i = 0; i < kViewPageLines && step_down(); ++i) {
  }
  after_move();
  return false;
}

void Viewer::show_from(uint64_t top) {
  fill_lines_from(top);
  draw_text_area();
  after_move();
}

void Viewer::show_from_file_start() {
  if (!window_.at_file_start()) window_.load(0);
  show_from(0);
}

bool Viewer::home() {
  show_from_file_start();
  // With the position back at 0, Ctrl-L finds the first occurrence again. end() leaves it alone,
  // so from there the search goes on after the last match.
  state_.match_start = 0;
  state_.match_end = 0;
  state_.last_match_position = 0;
  return false;
}

void Viewer::go_to_end() {
  if (!window_.holds_file_end()) {
    // The loop below also serves an exact fit: a file of 65,535 bytes fills the window at 0, which
    // then does not count as holding the end, and one slide gives the short read. A failed load
    // counts as the end and stops it.
    window_.load(window_.end_window_start(state_.view_file_size));
    // A file that grew since its size was taken: on to its real end.
    while (!window_.holds_file_end()) window_.load(window_.start() + kViewSlideBytes);
  }
  // From one past the last byte, 21 steps back put the last line on the bottom row; a shorter file
  // stops at 0.
  uint64_t top = window_.start() + window_.length();
  for (int i = 0; i < kViewScreenLines && top > 0; ++i) top = previous_line_start(window_, top);
  show_from(top);
}

bool Viewer::end() {
  go_to_end();
  return false;
}

// --- Drawing ---------------------------------------------------------------------

void Viewer::draw_screen() {
  ui::Console& con = s_.console;
  con.clear_screen();
  con.draw_box(kViewFrame);
  con.set_cursor(0, kViewTitleCol);
  con.print_text(kViewTitle, Colour::kHiLight);
  con.markup_off = true;
  con.print_text(state_.view_name, Colour::kLoLight);
  con.markup_off = false;
  con.print_text(" ", Colour::kHiLight);
  s_.engine.menu_draw(MenuId::kViewMenu);
  draw_text_area();
  after_move();
}

void Viewer::draw_text_area() {
  s_.console.clear_rect(kViewTextArea);
  for (int i = 0; i < kViewScreenLines; ++i) draw_line(i);
}

void Viewer::draw_line(int index) {
  ui::Console& con = s_.console;
  platform::TextScreen& screen = con.screen();
  const int row = kViewTextTop + index;
  const platform::Cell blank{' ', clear_attribute()};
  for (int col = kViewTextLeft; col <= kViewTextRight; ++col) screen.set_cell(row, col, blank);
  const uint8_t attr = con.attribute(Colour::kLoLight);
  const auto& lines = state_.line_starts;
  layout_line(window_, lines[static_cast<size_t>(index)], lines[static_cast<size_t>(index) + 1],
              [&](uint64_t, int column, uint8_t ch) {
                screen.set_cell(row, kViewTextLeft + column, {ch, attr});
              });
}

void Viewer::draw_indicator() {
  ui::Console& con = s_.console;
  platform::TextScreen& screen = con.screen();
  const uint64_t total = state_.view_file_size;
  // A file of fewer than 21 bytes cannot have more lines than the screen, so the plain frame takes
  // the place of the scroll bar.
  if (total < static_cast<uint64_t>(kViewScreenLines)) {
    const uint8_t attr = con.attribute(Colour::kHiLight);
    for (int row = kViewTextTop; row <= kViewTextBottom; ++row)
      screen.set_cell(row, kViewIndicatorCol, {ui::kBoxVertical, attr});
    return;
  }
  const auto& lines = state_.line_starts;
  // The middle of the shown bytes: 1,000 to 2,000 gives 1,500. Both ends of the file are then set
  // exactly, and the start wins when the whole file fits on the screen.
  uint64_t position = lines[0] + (lines[kViewScreenLines] - lines[0]) / 2;
  if (lines[0] == 0)
    position = 0;
  else if (window_.at_end(lines[kViewScreenLines]))
    position = total;
  const uint8_t reverse = con.attribute(Colour::kReverse);
  screen.set_cell(kViewTextTop, kViewIndicatorCol, {kIndicatorUpArrow, reverse});
  screen.set_cell(kViewTextBottom, kViewIndicatorCol, {kIndicatorDownArrow, reverse});
  // Cells count from 1 and lie on rows 2 to 20, between the arrows on rows 1 and 21.
  const int thumb = indicator_thumb(total, position, kViewTrackCells);
  for (int k = 1; k <= kViewTrackCells; ++k) {
    const bool on = k == thumb;
    screen.set_cell(kViewTextTop + k, kViewIndicatorCol,
                    {on ? kIndicatorThumb : kIndicatorTrack,
                     con.attribute(on ? Colour::kHiLight : Colour::kLoLight)});
  }
}

void Viewer::park_cursor() { s_.console.set_cursor(kViewParkRow, kViewParkCol); }

void Viewer::remove_highlight() {
  ui::Console& con = s_.console;
  const uint8_t attr = con.attribute(Colour::kLoLight);
  // Covers both rows that show_match may have coloured, held inside the text area; from row 21
  // only that row is done.
  const int last = std::min(state_.highlight_row + 1, kViewTextBottom);
  for (int row = state_.highlight_row; row <= last; ++row)
    for (int col = kViewTextLeft; col <= kViewTextRight; ++col)
      con.screen().set_attr(row, col, attr);
  con.clear_message_line();
  park_cursor();
  state_.highlight_row = 0;
}

}  // namespace crv::viewer
