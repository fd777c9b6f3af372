#pragma once
// The View and ShowReport screen: a text file shown read-only on a full
// screen, paged and scrolled with at most one window of it in memory, long
// lines wrapped, tabs expanded, searched without regard to case. View shows
// the file under the cursor of the current window (over the cable when that
// is the other computer's), ShowReport the report file CRV.RPT.
//
// One Viewer per computer. It binds the View menu's handlers on that
// computer's engine when it is made, and is neither copied nor moved.

#include "report/report_text.h"
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "ui/console.h"
#include "ui/help.h"
#include "ui/help_control.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "viewer/view_source.h"
#include "viewer/view_window.h"

namespace crv::viewer {

// Screen layout.
inline constexpr int kViewTextTop = 1;
inline constexpr int kViewTextBottom = 21;
inline constexpr int kViewTextLeft = 1;
inline constexpr int kViewTextRight = 78;
inline constexpr int kViewScreenLines = 21;
inline constexpr int kViewIndicatorCol = 79;
inline constexpr int kViewTitleCol = 3;
inline constexpr int kViewParkRow = 10;  // the cursor rests here; a match is brought to this row
inline constexpr int kViewParkCol = 1;
inline constexpr int kViewPageLines = 20;
inline constexpr int kViewTrackCells = 19;
inline constexpr ui::Rect kViewFrame{0, 0, 22, 79};
inline constexpr ui::Rect kViewTextArea{kViewTextTop, kViewTextLeft, kViewTextBottom,
                                        kViewTextRight};

// Search text: 50 characters in a field of 51 columns; longer than 31 it is
// shown in a path field in the not-found message.
inline constexpr int kSearchCapacity = 50;
inline constexpr int kSearchFieldWidth = 51;
inline constexpr size_t kNotFoundTextWidth = 31;

inline constexpr const char* kViewTitle = " Viewing: ";
inline constexpr const char* kCannotViewDirectory = "Cannot view a subdirectory...";
inline constexpr const char* kPleaseWait = "Please wait...";
inline constexpr const char* kSearchPrompt = "Search for: ";
inline constexpr const char* kCannotFindText = "\aCannot find: '";
inline constexpr const char* kCannotFindTextEnd = "'.  Press any key to continue...";
inline constexpr const char* kCannotFindReport = "\aCannot find: ";

// What View needs to know about the entry under the cursor of the current
// window.
struct ViewTarget {
  bool listing_unreadable = false;  // the listing holds the unreadable-directory marker
  bool is_directory = false;
  std::string name;           // the entry's name
  std::string window_path;    // the window's directory: "C:\\" or "C:\\WORK"
  bool remote = false;        // the right window is current and shows the other computer
  uint32_t listing_size = 0;  // the size the listing record gives (used for a remote file)
};

struct ViewerServices {
  ui::Console& console;
  ui::Input& input;
  ui::MenuEngine& engine;
  ui::HelpScreens& help;
  ui::ControlHold& hold;
  platform::DosFs& fs;
  const platform::Process& process;
  // The directory at start-up, where the program file is looked for first.
  const std::string& startup_directory;
  // The transfer buffer, at least 65,535 bytes.
  std::span<uint8_t> transfer_buffer;
  // Reads the other computer's files; null while there is no link.
  RemoteViewLink* remote = nullptr;
  // Redraws the status reminders of the message line.
  std::function<void()> draw_status_line;
};

// The viewer's state, reset at every start of View and ShowReport. Screen
// positions are file offsets.
struct ViewerState {
  std::string view_name;
  uint64_t view_file_size = 0;
  // Starts of the 21 screen lines and of the line after them: [0] is
  // screen_top, [1] screen_second, [20] screen_last, [21] screen_end.
  std::array<uint64_t, kViewScreenLines + 1> line_starts{};
  std::array<char, kSearchCapacity + 1> search_text{};
  std::array<char, kSearchCapacity + 1> previous_search_text{};
  uint64_t match_start = 0;  // the last match: [match_start, match_end); match_end 0 = none
  uint64_t match_end = 0;
  uint64_t last_match_position = 0;  // one past the last match's start: where a search goes on
  int highlight_row = 0;             // the row of a match shown in reverse video; 0 = none
  bool show_report_mode = false;
};

class Viewer {
 public:
  explicit Viewer(ViewerServices services);
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // The main menu's View and ShowReport; true asks for a redraw of the main
  // screen.
  bool view_command(const ViewTarget& target);
  bool show_report_command();

  const ViewerState& state() const { return state_; }
  const ViewWindow& window() const { return window_; }

 private:
  // The screen's handlers.
  bool help();
  bool search();
  bool quit();
  bool line_up();
  bool line_down();
  bool page_up();
  bool page_down();
  bool home();
  bool end();
  bool repeat_search();

  bool run(ViewSource& source);
  void reset_state();
  uint64_t local_file_size(const std::string& path, const platform::FindBlock& found);

  // Moves without drawing the indicator; false when there is nowhere to go.
  bool step_up();
  bool step_down();
  void after_move();
  void show_from(uint64_t top);
  void show_from_file_start();
  void go_to_end();
  void fill_lines_from(uint64_t top);
  uint8_t clear_attribute() const;  // the text area's blanks

  // Drawing.
  void draw_screen();
  void draw_text_area();
  void draw_line(int index);
  void draw_indicator();
  void park_cursor();
  void remove_highlight();

  // Searching.
  void run_search();
  std::optional<uint64_t> find_next_match(uint64_t from);
  void show_match(uint64_t at);
  void show_not_found();
  void print_search_text_line();
  int search_length() const;

  ViewerServices s_;
  ViewWindow window_;
  ViewerState state_{};
  std::optional<LocalViewSource> local_source_;
  std::optional<RemoteViewSource> remote_source_;
  bool quit_ = false;
};

}  // namespace crv::viewer
