/*
 * Both sources cap a read at kViewReadBytes and answer an offset they cannot reach with kOk and a
 * count of 0, which callers take as the end of the file.
 */
#include "viewer/view_source.h"

#include <algorithm>
#include <limits>

namespace crv::viewer {

ViewRead LocalViewSource::read_window(uint64_t offset, std::span<uint8_t> buffer) {
  const auto handle = fs_.open(path_, platform::OpenMode::kRead);
  if (!handle) return {ViewReadStatus::kCannotOpen, 0};
  ViewRead result{};
  // An offset above the signed range is clamped, then fails the equality test below, so count
  // stays 0.
  const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const auto position = fs_.seek(*handle, static_cast<int64_t>(std::min(offset, limit)),
                                 platform::SeekOrigin::kStart);
  // A failed seek or read reads as the end of the file.
  if (position && *position == offset) {
    const auto n = fs_.read(*handle, buffer.first(std::min(buffer.size(), kViewReadBytes)));
    result.count = n.value_or(0);
  }
  fs_.close(*handle);
  return result;
}

ViewRead RemoteViewSource::read_window(uint64_t offset, std::span<uint8_t> buffer) {
  // A default ViewRead is kOk with count 0; 4,294,967,296 is the first offset answered this way.
  if (offset > std::numeric_limits<uint32_t>::max()) return {};
  ViewRead result = link_.request_view_window(
      name_, static_cast<uint32_t>(offset), buffer.first(std::min(buffer.size(), kViewReadBytes)));
  result.count = std::min(result.count, kViewReadBytes);
  return result;
}

}  // namespace crv::viewer
