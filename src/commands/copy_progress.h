#pragma once
// The whole copy's progress on the copy screen: the bytes done of the total
// of the lists handed so far, the rate and the time left, at the right end
// of the bottom row (which the copy screen's own texts leave free), kept
// current by the frame clock while the copy waits on the cable or the disk.
// Both computers show it, each from its own view of the lists.

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/copy_context.h"
#include "ui/console.h"

namespace crv::commands {

// Where the progress text goes: the bottom row's last columns.
inline constexpr int kProgressRow = 24;
inline constexpr int kProgressWidth = 24;
inline constexpr int kProgressCol = 80 - kProgressWidth;
// How often the text is drawn again (its rate and time left move).
inline constexpr uint64_t kProgressRedrawMs = 250;
// Shown there while an Esc waits to be taken at the copy's next step.
inline constexpr std::string_view kEscNoticed = "Esc: stopping...";

// "1.2M/3.0M 45K/s 1:07" (done/total, rate, time left); "1.2M 45K/s" while
// no total is known (or the total has been passed); at most kProgressWidth
// characters. The rate is bytes a second over `elapsed_ms`.
std::string progress_text(uint64_t done, uint64_t total, uint64_t elapsed_ms);

// The list in ctx.state.work_list has its decisions: its files to copy
// (and those that may be overwritten) join the total.
void progress_add_list(CopyContext& ctx);
// One file to copy joins the total (Local copies decide as they go).
void progress_add(CopyContext& ctx, uint32_t size);
// A file that was to be copied is not (the overwrite question said no).
void progress_drop(CopyContext& ctx, uint32_t size);
// A file's data starts; it ends whole (`copied`) or not.
void progress_file_start(CopyContext& ctx);
void progress_file_end(CopyContext& ctx, uint32_t size, bool copied);

// Draws the progress text now.
void draw_progress(CopyContext& ctx);
// Draws the progress now (the summary's last look at it) and stops it.
void progress_finish(CopyContext& ctx);

// Installed for the length of a copy on one computer: the frame clock runs
// the title-row clock and draws the progress while the copy waits.
class CopyProgressLine final : public ui::FramePainter {
 public:
  explicit CopyProgressLine(CopyContext& ctx);
  void paint(ui::Console& console) override;

 private:
  CopyContext& ctx_;
  uint64_t next_draw_ms_ = 0;
  ui::FrameScope scope_;
};

}  // namespace crv::commands
