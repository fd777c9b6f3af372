#pragma once
// The console: every character Corvane puts on the screen goes through here.
// Cursor placement, the three text colours, the "^{" / "^}" highlight markup,
// the control characters CR, LF, TAB, BS and BEL, blank runs, rectangles, the
// one-slot save area for pop-up boxes, double-line boxes that join with what is
// already on the screen, path fields, cursor shapes and the title-row clock.
//
// One Console belongs to one computer; it holds its host services and the live
// settings record (for the colours) by reference.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/frame_hook.h"
#include "platform/text_screen.h"
#include "records/settings_record.h"

namespace crv::records {
struct SettingsState;
}

namespace crv::ui {

// The three foreground choices; each is OR-ed with `background_color`.
enum class Colour : uint8_t { kHiLight, kLoLight, kReverse };

inline constexpr uint8_t kReverseAttribute = 0x70;
inline constexpr uint8_t kPopupClearForeground = 0x0F;  // clear_rect
inline constexpr uint8_t kScrollFillAttribute = 0x07;   // LF on row 24
inline constexpr int kMessageRow = 23;
inline constexpr int kMenuBarRow = 24;
inline constexpr int kClockRow = 0;
inline constexpr int kClockCol = 60;
inline constexpr int kClockWidth = 18;  // date, three blanks, "hh:mmam"
inline constexpr size_t kSaveAreaCells = 800;

// Double-line box glyphs of code page 437.
inline constexpr uint8_t kBoxTopLeft = 0xC9;
inline constexpr uint8_t kBoxHorizontal = 0xCD;
inline constexpr uint8_t kBoxTopRight = 0xBB;
inline constexpr uint8_t kBoxVertical = 0xBA;
inline constexpr uint8_t kBoxBottomRight = 0xBC;
inline constexpr uint8_t kBoxBottomLeft = 0xC8;
inline constexpr uint8_t kBoxLeftTee = 0xCC;
inline constexpr uint8_t kBoxRightTee = 0xB9;
inline constexpr uint8_t kBoxTopTee = 0xCB;
inline constexpr uint8_t kBoxBottomTee = 0xCA;
inline constexpr uint8_t kBoxCross = 0xCE;

// A screen rectangle, inclusive on all sides.
struct Rect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int rows() const { return bottom - top + 1; }
  int cols() const { return right - left + 1; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// top <= bottom <= 24 and left <= right <= 79 (and not negative).
bool rect_on_screen(const Rect& r);

// A saved rectangle: its position and its cells, row by row.
struct SavedArea {
  Rect rect{};
  bool holds_cells = false;
  std::array<platform::Cell, kSaveAreaCells> cells{};
};

// Date text as stored: month 0-1, separator 2, day 3-4, separator 5, year 6-7,
// then a NUL.
using DateText = std::array<char, 9>;

// Upper-cases a to z only (code page 437 letters are left alone).
constexpr uint8_t upper_case(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

class Console;

// Something a long operation keeps current on the screen while it runs (the
// copy's overall progress); the frame clock calls it before it presents.
class FramePainter {
 public:
  virtual ~FramePainter() = default;
  virtual void paint(Console& console) = 0;
};

// The frame clock presents a changed screen at most this often from inside
// waits; an unchanged one still goes to the display now and then, which
// notices a resized terminal.
inline constexpr uint64_t kFrameIntervalMs = 20;
inline constexpr uint64_t kUnchangedPresentMs = 250;

class Console final : public platform::FrameHook {
  // Today's date when the Console is not given the shell's settings state.
  DateText own_today_date_text_{'0', '1', '-', '0', '1', '-', '8', '0', '\0'};

 public:
  // On the live settings record; today's date text is the Console's own.
  Console(platform::TextScreen& screen, platform::Display& display, platform::Clock& clock,
          const records::SettingsRecord& settings);
  // On the shell's settings state: its live record for the colours, and its
  // today's date text, which update_today keeps current.
  Console(platform::TextScreen& screen, platform::Display& display, platform::Clock& clock,
          records::SettingsState& state);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- State that callers set for their next output and reset afterwards.
  // Column to which CR returns (the right window uses 41 and 43).
  int left_margin = 0;
  // Prints "^{" and "^}" literally (around file names and file contents).
  bool markup_off = false;
  // One-shot: the next print_path_field pads with a single blank.
  bool single_blank_after_path = false;

  // --- Date state, set up by the shell at start-up.
  // 0 month-day-year, 1 day-month-year, 2 year-month-day (country info).
  uint8_t country_date_format = 0;
  // Today's date in stored order; the separators are set by the shell.
  DateText& today_date_text;

  // --- Text output.
  // Prints a NUL-terminated string with the markup and control characters at
  // the cursor; returns the position just after its NUL, so that runs of
  // consecutive strings can be printed one after another.
  const char* print_text(const char* text, Colour colour);
  // The same for a view; it ends at the view's end or at a NUL.
  void print_text(std::string_view text, Colour colour);
  // One cell in background OR current colour; the cursor moves one right.
  void put_char(uint8_t ch);
  // Sets the current colour for put_char without printing.
  void set_colour(Colour colour);
  void set_cursor(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  // One blank in LoLight; the cursor moves one right (menu lines count these).
  void put_blank();
  // `count` blanks from the cursor in LoLight; the cursor does not move.
  void put_blanks(int count);
  // Rows 0-24 in LoLight, cursor to (0,0).
  void clear_screen();
  // Clears the rectangle with background OR 0x0F.
  void clear_rect(const Rect& r);
  // 80 blanks on row 23 in LoLight; the cursor is left at (23,0).
  void clear_message_line();

  // --- Saved area. The one slot: each save replaces the previous contents.
  void save_rect(const Rect& r);
  // Writes the saved rectangle back and puts the cursor at its top-left.
  void restore_rect();
  // The same into and from a caller's own area, for a box shown while
  // another caller holds the slot (the disk-error box).
  void save_rect(const Rect& r, SavedArea& area) const;
  void restore_rect(const SavedArea& area);

  // --- Boxes, with joining of the double-line glyphs.
  // A box, a one-row or a one-column divider; an invalid rectangle is ignored.
  void draw_box(const Rect& r);
  // `count` horizontals from the cursor.
  void draw_hline(int count);

  // A path in a field of `width` columns, LoLight, shown literally: a path of
  // `width` characters or more as "..." and its last width - 4 characters and
  // one blank; a shorter one padded to width + 1 columns (or one blank after
  // it when single_blank_after_path is set). Clears that flag.
  void print_path_field(std::string_view path, int width);

  // --- Cursor shapes (mode 7 has its own scan lines).
  void show_cursor();        // underline
  void show_block_cursor();  // block
  void hide_cursor();

  void beep();

  // --- Dates and the clock.
  // Prints an 8-character stored date in the country's order, HiLight.
  void format_date(const char* date);
  // Recomputes today_date_text from the system date (separators kept).
  void update_today();
  // Redraws the clock at (row, col) when the displayed minute changed.
  void update_clock(int row, int col);
  // Makes the next update_clock redraw.
  void force_clock_redraw() { last_clock_text_ = {}; }

  // Shows the screen to the user (the key waits call it before blocking).
  void present();
  // The same only when the screen changed since it was last shown.
  void present_if_changed();

  // --- The frame clock, called from inside the link's waits and long loops:
  // at most every kFrameIntervalMs it runs the title-row clock (while
  // `clock_in_waits` is set) and the frame painter, then presents the screen
  // if it changed.
  void frame() override;
  bool clock_in_waits = false;
  FramePainter* frame_painter = nullptr;

  // Colour attributes as written (background OR foreground).
  uint8_t attribute(Colour colour) const;
  uint8_t lolight_attribute() const;
  uint8_t current_colour() const { return current_colour_; }

  platform::TextScreen& screen() { return screen_; }
  const platform::TextScreen& screen() const { return screen_; }
  platform::Clock& clock() { return clock_; }
  const records::SettingsRecord& settings() const { return settings_; }

 private:
  uint8_t foreground(Colour colour) const;
  void put_cell(uint8_t ch, uint8_t attr);
  void put_joined(uint8_t glyph);
  void line_feed();
  void tab();

  platform::TextScreen& screen_;
  platform::Display& display_;
  platform::Clock& clock_;
  const records::SettingsRecord& settings_;

  int row_ = 0;
  int col_ = 0;  // may be 80: just past the row's end
  uint8_t current_colour_ = 0x07;
  SavedArea save_area_{};
  std::array<char, 4> last_clock_text_{};
  uint64_t next_frame_ms_ = 0;
  uint64_t presented_generation_ = ~uint64_t{0};
  uint64_t presented_ms_ = 0;
};

// While it lives, the frame clock also runs the title-row clock and
// `painter` (none when null); the previous state comes back afterwards.
class FrameScope {
 public:
  FrameScope(Console& console, FramePainter* painter)
      : console_(console), clock_was_(console.clock_in_waits), painter_was_(console.frame_painter) {
    console.clock_in_waits = true;
    console.frame_painter = painter;
  }
  ~FrameScope() {
    console_.clock_in_waits = clock_was_;
    console_.frame_painter = painter_was_;
  }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  Console& console_;
  bool clock_was_;
  FramePainter* painter_was_;
};

}  // namespace crv::ui
