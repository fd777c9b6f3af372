#include "commands/copy_progress.h"

#include <algorithm>
#include <cstdio>

#include "link/block_protocol.h"
#include "ui/input.h"

namespace crv::commands {
namespace {

// 999 bytes as "999", then one decimal below ten units ("1.2M"), whole
// units above ("45K", "310M").
std::string amount(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes);
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T'};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  value /= 1024.0;
  while (value >= 1000.0 && unit + 1 < sizeof kUnits) {
    value /= 1024.0;
    ++unit;
  }
  char text[16];
  if (value < 10.0) {
    std::snprintf(text, sizeof text, "%.1f%c", value, kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.0f%c", value, kUnits[unit]);
  }
  return text;
}

// "m:ss" under an hour, "12h05m" from there (the seconds no longer matter).
std::string duration(uint64_t seconds) {
  char text[24];
  if (seconds >= 100 * 3600) return "--:--";
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%uh%02um", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

bool counts_to_total(uint8_t decision) { return decision == kCopy || decision == kAskOverwrite; }

}  // namespace

std::string progress_text(uint64_t done, uint64_t total, uint64_t elapsed_ms) {
  const uint64_t rate = elapsed_ms == 0 ? 0 : done * 1000 / elapsed_ms;
  const std::string rate_text = amount(rate) + "/s";
  if (total == 0 || done > total) return amount(done) + " " + rate_text;
  std::string text = amount(done) + "/" + amount(total) + " " + rate_text + " ";
  text += rate == 0 ? (done == total ? duration(0) : "--:--") : duration((total - done) / rate);
  return text;
}

void progress_add_list(CopyContext& ctx) {
  CopyProgress& p = ctx.state.progress;
  const WorkList& list = ctx.state.work_list;
  p.active = true;
  for (size_t i = 0; i < list.entry_count(); ++i) {
    if (counts_to_total(list.decision(i))) progress_add(ctx, list.entry(i).size);
  }
  p.active = true;
}

void progress_add(CopyContext& ctx, uint32_t size) {
  // A simulated copy moves nothing: there is no total to move towards.
  if (!ctx.simulate()) ctx.state.progress.total += size;
  ctx.state.progress.active = true;
}

void progress_drop(CopyContext& ctx, uint32_t size) {
  CopyProgress& p = ctx.state.progress;
  p.total -= std::min<uint64_t>(p.total, size);
}

void progress_file_start(CopyContext& ctx) {
  ctx.state.progress.in_file = true;
  ctx.state.progress.file_bytes = 0;
}

void progress_file_end(CopyContext& ctx, uint32_t size, bool copied) {
  CopyProgress& p = ctx.state.progress;
  p.in_file = false;
  p.file_bytes = 0;
  if (copied) p.done += size;
}

CopyProgressLine::CopyProgressLine(CopyContext& ctx)
    : ctx_(ctx), scope_(ctx.win.console, this) {
  CopyProgress& p = ctx.state.progress;
  p = CopyProgress{};
  p.start_ms = ctx.win.console.clock().monotonic_ms();
}

void draw_progress(CopyContext& ctx) {
  const CopyProgress& p = ctx.state.progress;
  ui::Console& console = ctx.win.console;
  uint64_t done = p.done;
  if (p.in_file) done += ctx.remote() && ctx.protocol ? ctx.protocol->transfer_total : p.file_bytes;
  // An Esc is taken at the copy's next step: until then the user sees that
  // it was noticed.
  const auto key = ctx.win.keyboard.peek();
  std::string text = key && key->ch == ui::kKeyEsc
                         ? std::string(kEscNoticed)
                         : progress_text(done, p.total, console.clock().monotonic_ms() - p.start_ms);
  if (text.size() > kProgressWidth) text.resize(kProgressWidth);
  text.insert(0, kProgressWidth - text.size(), ' ');
  // Cells that already hold the text are left alone: an unchanged screen
  // is not presented again.
  platform::TextScreen& screen = console.screen();
  const uint8_t attr = console.attribute(ui::Colour::kReverse);
  for (int i = 0; i < kProgressWidth; ++i) {
    const platform::Cell cell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr};
    if (screen.cell(kProgressRow, kProgressCol + i) != cell)
      screen.set_cell(kProgressRow, kProgressCol + i, cell);
  }
}

void progress_finish(CopyContext& ctx) {
  if (!ctx.state.progress.active) return;
  draw_progress(ctx);
  ctx.state.progress.active = false;
}

void CopyProgressLine::paint(ui::Console& console) {
  // Only from the first list to the summary: the copy screen is up.
  if (!ctx_.state.progress.active) return;
  const uint64_t now = console.clock().monotonic_ms();
  if (now < next_draw_ms_) return;
  next_draw_ms_ = now + kProgressRedrawMs;
  draw_progress(ctx_);
}

}  // namespace crv::commands
