/*
 * Keeps one stretch of the file in the transfer buffer and moves it when a byte elsewhere is
 * wanted; a lost link stays recorded until reset() and stops further reads.
 */
#include "viewer/view_window.h"

#include <algorithm>

namespace crv::viewer {

void ViewWindow::reset(ViewSource* source) {
  source_ = source;
  start_ = 0;
  length_ = 0;
  holds_file_end_ = false;
  loaded_ = false;
  link_lost_ = false;
  reads_ = 0;
}

bool ViewWindow::load(uint64_t start) {
  start_ = start;
  length_ = 0;
  // Set before the read so that a failure looks like an empty last window, and a loop that loads
  // until the end is held still stops.
  holds_file_end_ = true;
  if (source_ == nullptr || link_lost_) return false;
  ++reads_;
  const ViewRead got = source_->read_window(start, buffer_.first(kViewReadBytes));
  if (got.status == ViewReadStatus::kLinkLost) link_lost_ = true;
  if (got.status != ViewReadStatus::kOk) return false;
  loaded_ = true;
  length_ = static_cast<uint32_t>(std::min(got.count, kViewReadBytes));
  holds_file_end_ = length_ < kViewReadBytes;
  return true;
}

uint64_t ViewWindow::end_window_start(uint64_t size) const {
  uint64_t start = start_;
  if (size > start && size - start >= kViewReadBytes + 1) {
    // From start 0, size 65,536 gives 1 step and leaves 32,768 bytes; size 98,304 gives 2.
    const uint64_t steps = (size - start - kViewReadBytes - 1) / kViewSlideBytes + 1;
    start += steps * kViewSlideBytes;
  }
  return start;
}

std::optional<uint8_t> ViewWindow::byte_outside(uint64_t offset) {
  if (!loaded_ || link_lost_) return std::nullopt;
  if (offset >= start_) {
    if (holds_file_end_) return std::nullopt;
    // Forward by as many slides as it takes to bring the offset in.
    const uint64_t steps = (offset - start_ - kViewReadBytes) / kViewSlideBytes + 1;
    // The held window is full here, so from start 0 offset 65,535 takes 1 step and 98,303 takes 2.
    load(start_ + steps * kViewSlideBytes);
  } else {
    // Rounded up: offset 65,535 below start 65,536 takes 1 step, to 32,768.
    const uint64_t steps = (start_ - offset + kViewSlideBytes - 1) / kViewSlideBytes;
    load(start_ - steps * kViewSlideBytes);
  }
  if (offset >= start_ && offset - start_ < length_) return buffer_[offset - start_];
  return std::nullopt;
}

}  // namespace crv::viewer
