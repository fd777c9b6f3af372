/*
 * Turns text, boxes, paths and the clock into cells of a text screen, and decides when that screen
 * is sent to the display. Printed characters pass through put_char to put_cell, which writes one
 * cell and advances the cursor, while blank runs, rectangle clears and restores write their cells
 * directly. Colours are read from the live settings at the time of writing, so a changed setting
 * affects later output but not cells already drawn. Nothing becomes visible until present runs,
 * either directly or through the frame clock, which limits how often that happens.
 */
#include "ui/console.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "records/settings_state.h"
#include "ui/box_glyphs.h"
#include "ui/number_format.h"

namespace crv::ui {
namespace {

using platform::Cell;
using platform::kScreenCols;
using platform::kScreenRows;

constexpr int kPastRowEnd = kScreenCols;  // the cursor after a cell in column 79
constexpr int kTabStopModulus = 8;        // stops at columns 7, 15, 23, ...

// Cursor scan lines: underline, block and hidden, colour and mode 7.
constexpr platform::CursorShape kUnderlineColour{6, 7};
constexpr platform::CursorShape kUnderlineMono{11, 12};
constexpr platform::CursorShape kBlockColour{1, 7};
constexpr platform::CursorShape kBlockMono{6, 12};
constexpr platform::CursorShape kHidden{0x36, 7};

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kBel = 0x07;

// Two rows or two columns are refused because a box needs at least one cell between its edges: 3
// by 3 passes, as does 1 by 3, but 2 by 5 does not.
bool is_box_shape(const Rect& r) {
  const bool one_row = r.rows() == 1 && r.cols() >= 3;
  const bool one_col = r.cols() == 1 && r.rows() >= 3;
  return one_row || one_col || (r.rows() >= 3 && r.cols() >= 3);
}

size_t rect_cells(const Rect& r) {
  return static_cast<size_t>(r.rows()) * static_cast<size_t>(r.cols());
}

// Valid for 0 to 9 only; callers split larger numbers with / 10 and % 10 first.
char digit(int value) { return static_cast<char>('0' + value); }

}  // namespace

bool rect_on_screen(const Rect& r) {
  return r.top >= 0 && r.left >= 0 && r.top <= r.bottom && r.bottom < kScreenRows &&
         r.left <= r.right && r.right < kScreenCols;
}

// today_date_text refers to a member of this same object, which is declared first and so already
// exists here. A copied Console would refer to the other one's text, hence the deleted copy
// operations.
Console::Console(platform::TextScreen& screen, platform::Display& display, platform::Clock& clock,
                 const records::SettingsRecord& settings)
    : today_date_text(own_today_date_text_),
      screen_(screen),
      display_(display),
      clock_(clock),
      settings_(settings) {
  row_ = screen_.cursor_row();
  col_ = screen_.cursor_col();
  current_colour_ = settings_.lolight_color;
}

// The constructor below binds today_date_text directly to the text in the settings state, so both
// namespaces must mean the same type.
static_assert(std::is_same_v<DateText, records::DateText>);

// Holds a reference to state.live, so assigning a whole new record to it, as start-up does after
// reading a batch file, changes the colours without telling the Console.
Console::Console(platform::TextScreen& screen, platform::Display& display, platform::Clock& clock,
                 records::SettingsState& state)
    : today_date_text(state.today_date_text),
      screen_(screen),
      display_(display),
      clock_(clock),
      settings_(state.live) {
  row_ = screen_.cursor_row();
  col_ = screen_.cursor_col();
  current_colour_ = settings_.lolight_color;
}

uint8_t Console::foreground(Colour colour) const {
  if (colour == Colour::kHiLight) return settings_.hilight_color;
  if (colour == Colour::kReverse) return kReverseAttribute;
  return settings_.lolight_color;
}

// The parts are OR-ed, not replaced: background 0x10 with foreground 0x0F gives 0x1F, while with
// reverse 0x70 the result stays 0x70.
uint8_t Console::attribute(Colour colour) const {
  return static_cast<uint8_t>(settings_.background_color | foreground(colour));
}

void Console::set_colour(Colour colour) { current_colour_ = foreground(colour); }

uint8_t Console::lolight_attribute() const { return attribute(Colour::kLoLight); }

// --- Text output -----------------------------------------------------------

const char* Console::print_text(const char* text, Colour colour) {
  const size_t length = std::strlen(text);
  print_text(std::string_view(text, length), colour);
  return text + length + 1;
}

// "^}" returns to LoLight, not to the colour passed in, so text started in HiLight continues in
// LoLight after it. A "^" not followed by a brace prints as itself. The last colour used stays
// current after the call and applies to a later put_char.
void Console::print_text(std::string_view text, Colour colour) {
  current_colour_ = foreground(colour);
  for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    const auto ch = static_cast<uint8_t>(text[i]);
    if (ch == '^' && !markup_off && i + 1 < text.size() &&
        (text[i + 1] == '{' || text[i + 1] == '}')) {
      // Reverse video stays reverse: the markup never changes it.
      if (colour != Colour::kReverse)
        current_colour_ = foreground(text[i + 1] == '{' ? Colour::kHiLight : Colour::kLoLight);
      ++i;
      continue;
    }
    switch (ch) {
      case kCr:
        set_cursor(row_, left_margin);
        break;
      case kLf:
        line_feed();
        break;
      case kTab:
        tab();
        break;
      case kBs:
        // Only moves the cursor; the character there stays until something overwrites it.
        if (col_ > 0) set_cursor(row_, col_ - 1);
        break;
      case kBel:
        beep();
        break;
      default:
        put_char(ch);
        break;  // other control codes show their glyphs
    }
  }
}

// The column is kept, so starting a new line takes CR as well as LF. On the last row the screen
// scrolls up by one and the cursor stays where it is.
void Console::line_feed() {
  if (row_ < kScreenRows - 1) {
    set_cursor(row_ + 1, col_);
    return;
  }
  screen_.scroll(0, 0, kScreenRows - 1, kScreenCols - 1, 1, kScrollFillAttribute);
}

void Console::tab() {
  // Starts one column on, so a tab at a stop moves to the next: column 0 goes to 7 and 7 goes to
  // 15. From column 79 the next stop would be 87, which is off the row, so the cursor does not
  // move.
  int next = col_ + 1;
  while (next % kTabStopModulus != kTabStopModulus - 1) ++next;
  if (next < kScreenCols) set_cursor(row_, next);
}

void Console::put_char(uint8_t ch) {
  put_cell(ch, static_cast<uint8_t>(settings_.background_color | current_colour_));
}

void Console::put_cell(uint8_t ch, uint8_t attr) {
  // Nothing is wrapped: a character past column 79 is not shown.
  if (col_ < kScreenCols) screen_.set_cell(row_, col_, Cell{ch, attr});
  set_cursor(row_, std::min(col_ + 1, kPastRowEnd));
}

// Out-of-range positions are clamped, not refused. Column 80 is a valid logical position meaning
// the row is full, while the screen's own cursor is held at 79; without it, the character after
// one in column 79 would overwrite that one.
void Console::set_cursor(int row, int col) {
  row_ = std::clamp(row, 0, kScreenRows - 1);
  col_ = std::clamp(col, 0, kPastRowEnd);
  screen_.set_cursor(row_, std::min(col_, kScreenCols - 1));
}

void Console::put_blank() { put_cell(' ', lolight_attribute()); }

void Console::put_blanks(int count) {
  // As the video service does: from the cursor on, in screen order.
  const Cell blank{' ', lolight_attribute()};
  // Unlike put_char, this runs on into the next row. From (23,0), 80 blanks fill positions 1840 to
  // 1919, exactly row 23; the run stops at the end of the screen, position 2000.
  int pos = row_ * kScreenCols + col_;
  for (int i = 0; i < count && pos < kScreenRows * kScreenCols; ++i, ++pos)
    screen_.set_cell(pos / kScreenCols, pos % kScreenCols, blank);
}

void Console::clear_screen() {
  screen_.clear(lolight_attribute());
  set_cursor(0, 0);
}

// A rectangle that is partly off the screen is ignored as a whole, not clipped. The cursor does
// not move.
void Console::clear_rect(const Rect& r) {
  if (!rect_on_screen(r)) return;
  const Cell blank{' ', static_cast<uint8_t>(settings_.background_color | kPopupClearForeground)};
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) screen_.set_cell(row, col, blank);
}

void Console::clear_message_line() {
  set_cursor(kMessageRow, 0);
  put_blanks(kScreenCols);
}

// --- Saved area ------------------------------------------------------------

void Console::save_rect(const Rect& r) { save_rect(r, save_area_); }

void Console::restore_rect() { restore_rect(save_area_); }

void Console::save_rect(const Rect& r, SavedArea& area) const {
  // The area holds 800 cells, so 10 full rows fit and 11 do not. The on-screen test comes first,
  // which keeps the cell count from being taken of a negative size. A refused rectangle leaves the
  // area's earlier contents in place.
  if (!rect_on_screen(r) || rect_cells(r) > kSaveAreaCells) return;
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) area.cells[i++] = screen_.cell(row, col);
  area.rect = r;
  area.holds_cells = true;
}

void Console::restore_rect(const SavedArea& area) {
  if (!area.holds_cells) return;
  const Rect& r = area.rect;
  // Cells are read back in the same row-by-row order in which save_rect stored them. The area
  // stays filled, so it can be restored again.
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) screen_.set_cell(row, col, area.cells[i++]);
  set_cursor(r.top, r.left);
}

// --- Boxes -----------------------------------------------------------------

void Console::put_joined(uint8_t glyph) {
  // The old glyph must be read before put_char replaces it. A vertical drawn over a horizontal has
  // arms on all four sides and becomes a cross. At column 80 there is no cell to read, so a blank
  // stands in and put_cell then draws nothing.
  set_colour(Colour::kHiLight);
  const uint8_t old = col_ < kScreenCols ? screen_.cell(row_, col_).ch : ' ';
  put_char(join_box_glyph(old, glyph));
}

void Console::draw_hline(int count) {
  for (int i = 0; i < count; ++i) put_joined(kBoxHorizontal);
}

void Console::draw_box(const Rect& r) {
  if (!rect_on_screen(r) || !is_box_shape(r)) return;
  // Cells between the two ends: 3 columns leave 1. It would be -1 for a single column, but that
  // case returns before using it.
  const int inner = r.cols() - 2;
  // A divider ends in tees, so when its ends lie on the sides of an existing box they merge with
  // those verticals and the frame stays unbroken.
  if (r.rows() == 1) {
    set_cursor(r.top, r.left);
    put_joined(kBoxLeftTee);
    draw_hline(inner);
    put_joined(kBoxRightTee);
    return;
  }
  if (r.cols() == 1) {
    set_cursor(r.top, r.left);
    put_joined(kBoxTopTee);
    for (int row = r.top + 1; row < r.bottom; ++row) {
      set_cursor(row, r.left);
      put_joined(kBoxVertical);
    }
    set_cursor(r.bottom, r.left);
    put_joined(kBoxBottomTee);
    return;
  }
  set_cursor(r.top, r.left);
  put_joined(kBoxTopLeft);
  draw_hline(inner);
  put_joined(kBoxTopRight);
  // Each side cell needs its own set_cursor because put_joined moves the cursor one to the right.
  for (int row = r.top + 1; row < r.bottom; ++row) {
    set_cursor(row, r.left);
    put_joined(kBoxVertical);
    set_cursor(row, r.right);
    put_joined(kBoxVertical);
  }
  set_cursor(r.bottom, r.left);
  put_joined(kBoxBottomLeft);
  draw_hline(inner);
  put_joined(kBoxBottomRight);
}

// --- Path fields -----------------------------------------------------------

void Console::print_path_field(std::string_view path, int width) {
  // The flag is taken and cleared before the length is looked at, so a path that gets shortened
  // uses it up too.
  const bool single_blank = single_blank_after_path;
  single_blank_after_path = false;
  path = path.substr(0, path.find('\0'));
  width = std::max(width, 0);
  set_colour(Colour::kLoLight);
  const auto length = static_cast<int>(path.size());
  if (length >= width && width > 0) {
    // With width 12, a 15-character path such as C:\DATA\REPORTS keeps its last 8 characters and
    // shows as ...\REPORTS and a blank, 12 columns in all. Below width 4 only dots fit: width 2
    // gives two of them and no blank.
    const int tail = std::max(width - 4, 0);
    for (char c : std::string_view("...").substr(0, static_cast<size_t>(std::min(width, 3))))
      put_char(static_cast<uint8_t>(c));
    for (char c : path.substr(path.size() - static_cast<size_t>(tail)))
      put_char(static_cast<uint8_t>(c));
    if (width >= 4) put_char(' ');
    return;
  }
  for (char c : path) put_char(static_cast<uint8_t>(c));
  // A 5-character path in width 12 gets 8 blanks, 13 columns in all, so at least one blank follows
  // even a path of width - 1 characters.
  const int blanks = single_blank ? 1 : width - length + 1;
  for (int i = 0; i < blanks; ++i) put_char(' ');
}

// --- Cursor shapes and the speaker -----------------------------------------

void Console::show_cursor() {
  const bool mono = screen_.video_mode() == platform::kVideoModeMono;
  screen_.set_cursor_shape(mono ? kUnderlineMono : kUnderlineColour);
}

void Console::show_block_cursor() {
  const bool mono = screen_.video_mode() == platform::kVideoModeMono;
  screen_.set_cursor_shape(mono ? kBlockMono : kBlockColour);
}

void Console::hide_cursor() { screen_.set_cursor_shape(kHidden); }

void Console::beep() { display_.beep(); }

// Records which screen generation was shown and when; present_if_changed and frame compare against
// these to decide whether to show it again.
void Console::present() {
  display_.present(screen_);
  presented_generation_ = screen_.generation();
  presented_ms_ = clock_.monotonic_ms();
}

void Console::present_if_changed() {
  if (screen_.generation() != presented_generation_) present();
}

void Console::frame() {
  const uint64_t now = clock_.monotonic_ms();
  if (now < next_frame_ms_) return;
  // Counted from now, not from the previous deadline, so a long gap between calls is not followed
  // by a burst of catch-up frames.
  next_frame_ms_ = now + kFrameIntervalMs;
  if (clock_in_waits) update_clock(kClockRow, kClockCol);
  if (frame_painter) frame_painter->paint(*this);
  // Tested after the clock and the painter have drawn, so their changes go out in this same frame.
  // If nothing changed since a present at 1000 ms, calls are skipped until 1250 ms.
  if (screen_.generation() == presented_generation_ && now < presented_ms_ + kUnchangedPresentMs)
    return;
  present();
}

// --- Dates and the clock ---------------------------------------------------

void Console::format_date(const char* date) {
  set_colour(Colour::kHiLight);
  for (char c : date_in_country_order(date, country_date_format)) put_char(static_cast<uint8_t>(c));
}

void Console::update_today() {
  const platform::DosDate d = clock_.date();
  // Gives two digits for any year: 1999 becomes 99 and 2005 becomes 05. Adding 100 keeps the
  // result from being negative before 1900, since % keeps the sign in C++.
  const int year = ((d.year - 1900) % 100 + 100) % 100;
  today_date_text[0] = digit(d.month / 10);
  today_date_text[1] = digit(d.month % 10);
  today_date_text[3] = digit(d.day / 10);
  today_date_text[4] = digit(d.day % 10);
  today_date_text[6] = digit(year / 10);
  today_date_text[7] = digit(year % 10);
  today_date_text[8] = '\0';
}

void Console::update_clock(int row, int col) {
  const int saved_row = row_;
  const int saved_col = col_;
  const platform::CursorShape saved_shape = screen_.cursor_shape();

  const platform::DosTime t = clock_.time();
  const char letter = t.hour < 12 ? 'a' : 'p';
  int hour = t.hour;
  // Hour 0 shows as 12 with a, 12 stays 12 with p, and 13 becomes 1 with a blank in front.
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  const std::array<char, 4> text{hour < 10 ? ' ' : digit(hour / 10), digit(hour % 10),
                                 digit(t.minute / 10), digit(t.minute % 10)};
  // Returning here keeps calls within the same minute from touching the screen. force_clock_redraw
  // zeroes the stored text, which can never equal real digits, so the next call draws.
  if (text == last_clock_text_) return;
  last_clock_text_ = text;

  hide_cursor();
  set_cursor(row, col);
  // Refreshed before printing so that the redraw at midnight already shows the new date.
  update_today();
  format_date(today_date_text.data());
  const char time_text[] = {' ',     ' ',     ' ',    text[0], text[1], ':',
                            text[2], text[3], letter, 'm',     '\0'};
  print_text(time_text, Colour::kHiLight);
  // Puts back the logical column, which may be 80, so output interrupted at the end of a row
  // carries on as before.
  set_cursor(saved_row, saved_col);
  screen_.set_cursor_shape(saved_shape);
}

}  // namespace crv::ui
