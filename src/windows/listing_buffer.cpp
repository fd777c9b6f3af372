/*
 * Keeps two directory listings in one block of bytes, each half a run of fixed-size records closed
 * by a marker word. No count is stored: the length is found by walking to the marker, so whoever
 * adds records must also write a new marker behind them.
 */
#include "windows/listing_buffer.h"

#include <algorithm>

#include "platform/le_bytes.h"

namespace crv::windows {

// Zeroed bytes would read as records, so both halves need a marker from the start.
ListingBuffer::ListingBuffer() : bytes_(kListingBufferSize, 0) {
  put_marker(Half::kLeft, 0, kNoListing);
  put_marker(Half::kRight, 0, kNoListing);
}

std::span<uint8_t> ListingBuffer::half(Half h) {
  return std::span<uint8_t>(bytes_).subspan(half_offset(h), kListingHalfSize);
}

std::span<const uint8_t> ListingBuffer::half(Half h) const {
  return std::span<const uint8_t>(bytes_).subspan(half_offset(h), kListingHalfSize);
}

std::span<uint8_t> ListingBuffer::record(Half h, size_t index) {
  return half(h).subspan(index * kDirEntrySize, kDirEntrySize);
}

std::span<const uint8_t> ListingBuffer::record(Half h, size_t index) const {
  return half(h).subspan(index * kDirEntrySize, kDirEntrySize);
}

bool ListingBuffer::is_marker(Half h, size_t index) const {
  return half(h)[index * kDirEntrySize + dir_entry_offset::kAttr] == 0xFF;
}

uint16_t ListingBuffer::word_at(Half h, size_t index) const {
  return get_u16le(half(h), index * kDirEntrySize);
}

void ListingBuffer::put_marker(Half h, size_t index, uint16_t marker) {
  put_u16le(half(h), index * kDirEntrySize, marker);
}

// The limit stops the walk even if no marker is met.
size_t ListingBuffer::entry_count(Half h) const {
  size_t n = 0;
  while (n < kMaxListingEntries && !is_marker(h, n)) ++n;
  return n;
}

// An index at or past the end is ignored. The caller must adjust its own last index.
void ListingBuffer::remove_record(Half h, size_t index) {
  const size_t count = entry_count(h);
  if (index >= count) return;
  auto hb = half(h);
  // The records after it and the two marker bytes.
  const size_t from = (index + 1) * kDirEntrySize;
  // With three records and index 1, bytes 46 to 70 move down to 23, so the marker lands behind the
  // second record.
  const size_t to = count * kDirEntrySize + 2;
  std::copy(hb.begin() + static_cast<std::ptrdiff_t>(from),
            hb.begin() + static_cast<std::ptrdiff_t>(to),
            hb.begin() + static_cast<std::ptrdiff_t>(index * kDirEntrySize));
}

void ListingBuffer::copy_half(Half from, Half to) {
  if (from == to) return;
  auto src = half(from);
  std::copy(src.begin(), src.end(), half(to).begin());
}

}  // namespace crv::windows
