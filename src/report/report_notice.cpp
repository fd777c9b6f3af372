#include "report/report_notice.h"

namespace crv::report {

void MessageLineReportNotice::report_failed() {
  console_.beep();
  console_.clear_message_line();
  console_.print_text(kReportFailedMessage, ui::Colour::kHiLight);
  input_.flush_then_pause();
  console_.clear_message_line();
  if (redraw_status_line_) redraw_status_line_();
}

}  // namespace crv::report
