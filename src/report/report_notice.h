#pragma once
// The message-line notice that reporting was turned off: a beep, the message
// for the timed message pause, then the line is cleared and the status line
// drawn again by the main screen's routine.

#include <functional>

#include "report/report_file.h"
#include "ui/console.h"
#include "ui/input.h"

namespace crv::report {

class MessageLineReportNotice final : public ReportFailureNotice {
 public:
  MessageLineReportNotice(ui::Console& console, ui::Input& input,
                          std::function<void()> redraw_status_line = {})
      : console_(console), input_(input), redraw_status_line_(std::move(redraw_status_line)) {}

  void report_failed() override;

 private:
  ui::Console& console_;
  ui::Input& input_;
  std::function<void()> redraw_status_line_;
};

}  // namespace crv::report
