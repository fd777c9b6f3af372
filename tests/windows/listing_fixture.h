#pragma once
// Building listing halves from short entry lists, and reading them back.

#include <initializer_list>
#include <string>
#include <vector>

#include "windows/listing_buffer.h"

namespace crv::windows::testing {

inline constexpr uint8_t kDir = 0x10;

// Writes the entries and the end marker into a half.
inline void fill_half(ListingBuffer& buf, Half h, const std::vector<DirEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) buf.set_entry(h, i, entries[i]);
  buf.put_marker(h, entries.size(), entries.empty() ? kUnreadable : kNoListing);
  if (entries.empty()) buf.put_marker(h, 1, kNoListing);
}

inline std::vector<std::string> half_names(const ListingBuffer& buf, Half h) {
  std::vector<std::string> names;
  for (size_t i = 0; i < buf.entry_count(h); ++i) names.emplace_back(record_name(buf.record(h, i)));
  return names;
}

}  // namespace crv::windows::testing
