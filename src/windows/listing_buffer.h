#pragma once
// The 64 KB listing buffer: the left window's listing in the first 32 KB, the
// right window's in the second. A half holds DirEntry records back to back,
// ended by a 16-bit marker word in the next record position.

#include <cstdint>
#include <span>
#include <vector>

#include "windows/dir_entry.h"

namespace crv::windows {

enum class Half : uint8_t { kLeft = 0, kRight = 1 };
inline Half other_half(Half h) { return h == Half::kLeft ? Half::kRight : Half::kLeft; }

inline constexpr size_t kListingBufferSize = 0x10000;
inline constexpr size_t kListingHalfSize = 0x8000;
inline constexpr size_t kMaxListingEntries = 1424;
static_assert(kMaxListingEntries * kDirEntrySize + 2 <= kListingHalfSize);

// Marker words. A record position holds a marker when its attribute byte is
// 0xFF, which no real attribute reaches.
inline constexpr uint16_t kNoListing = 0xFFFF;   // end; at the start: no listing
inline constexpr uint16_t kUnreadable = 0xFFFE;  // the directory yielded nothing

class ListingBuffer {
 public:
  ListingBuffer();  // both halves hold no listing

  std::span<uint8_t> bytes() { return bytes_; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  std::span<uint8_t> half(Half h);
  std::span<const uint8_t> half(Half h) const;
  static size_t half_offset(Half h) { return h == Half::kLeft ? 0 : kListingHalfSize; }

  // The record at an index of a half (23 bytes).
  std::span<uint8_t> record(Half h, size_t index);
  std::span<const uint8_t> record(Half h, size_t index) const;
  // Position of a record within the whole buffer, as the link names records.
  static uint16_t position(Half h, size_t index) {
    return static_cast<uint16_t>(half_offset(h) + index * kDirEntrySize);
  }

  bool is_marker(Half h, size_t index) const;
  uint16_t word_at(Half h, size_t index) const;
  void put_marker(Half h, size_t index, uint16_t marker);

  // The half holds a listing (its first word is not 0xFFFF).
  bool has_listing(Half h) const { return word_at(h, 0) != kNoListing; }
  // The half starts with the 0xFFFE marker.
  bool unreadable(Half h) const { return word_at(h, 0) == kUnreadable; }
  // The half starts with a marker of either kind.
  bool empty(Half h) const { return is_marker(h, 0); }
  // Records before the end marker.
  size_t entry_count(Half h) const;

  DirEntry entry(Half h, size_t index) const { return decode_dir_entry(record(h, index)); }
  void set_entry(Half h, size_t index, const DirEntry& e) { encode_dir_entry(e, record(h, index)); }

  // Deletes a record: every following record and the end marker move down.
  void remove_record(Half h, size_t index);
  // Copies one whole half onto the other.
  void copy_half(Half from, Half to);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace crv::windows
