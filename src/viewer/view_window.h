#pragma once
// The part of the viewed file held in memory: at most 65,535 bytes read from
// a multiple of 32,768. Reading a byte outside it slides the window by
// 32,768 bytes (as often as needed), so that scrolling across a window
// boundary needs one re-read and the screen always stays inside the window.

#include <cstdint>
#include <optional>
#include <span>

#include "viewer/view_source.h"

namespace crv::viewer {

inline constexpr uint32_t kViewSlideBytes = 32768;

class ViewWindow {
 public:
  // `buffer` is the transfer buffer, at least kViewReadBytes long.
  explicit ViewWindow(std::span<uint8_t> buffer) : buffer_(buffer) {}

  // Starts over on a new source; nothing is held until load().
  void reset(ViewSource* source);

  // Reads the window at `start` (a multiple of 32,768). False when the file
  // cannot be opened or the link was lost; the window then holds nothing.
  bool load(uint64_t start);

  // The byte at a file offset, sliding the window when it lies outside;
  // nothing at and after the end of the file.
  std::optional<uint8_t> byte_at(uint64_t offset) {
    if (offset >= start_ && offset - start_ < length_) return buffer_[offset - start_];
    return byte_outside(offset);
  }
  bool at_end(uint64_t offset) { return !byte_at(offset).has_value(); }

  // Where the window moves so that it holds the end of a file of `size`
  // bytes: forward from the current start in steps of 32,768 until fewer
  // than 65,536 bytes remain.
  uint64_t end_window_start(uint64_t size) const;

  uint64_t start() const { return start_; }
  uint32_t length() const { return length_; }
  bool at_file_start() const { return start_ == 0; }
  // The last read returned fewer than 65,535 bytes.
  bool holds_file_end() const { return holds_file_end_; }
  // A read during viewing found the cable gone.
  bool link_lost() const { return link_lost_; }
  // Reads made since reset().
  uint64_t reads() const { return reads_; }

 private:
  std::optional<uint8_t> byte_outside(uint64_t offset);

  std::span<uint8_t> buffer_;
  ViewSource* source_ = nullptr;
  uint64_t start_ = 0;
  uint32_t length_ = 0;
  bool holds_file_end_ = false;
  bool loaded_ = false;
  bool link_lost_ = false;
  uint64_t reads_ = 0;
};

}  // namespace crv::viewer
