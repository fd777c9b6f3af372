#pragma once
// The parts of the main screen that the shell owns and the window commands
// redraw: the status line, the title row with the frame, and report lines.

#include <string_view>

namespace crv::windows {

class MainScreen {
 public:
  virtual ~MainScreen() = default;
  virtual void draw_status_line() = 0;
  virtual void draw_title_and_frame() = 0;
  // One line of the report file (called only while reporting is on).
  virtual void write_report_line(std::string_view line) = 0;
};

}  // namespace crv::windows
