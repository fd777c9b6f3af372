/*
 * Sorts the fixed-size records of one listing half in place, without a second buffer. sort_records
 * walks them with a shrinking gap and asks record_belongs_after whether two records are out of
 * order. That test settles directories against files first and leaves the rest to the key
 * comparison, which reads the raw record bytes and falls back on the name when another key is
 * equal.
 */
#include "windows/sort_listing.h"

#include <algorithm>
#include <cstring>

#include "platform/le_bytes.h"
#include "records/settings_record.h"
#include "windows/dir_entry.h"

namespace crv::windows {
namespace {

namespace off = dir_entry_offset;
constexpr size_t kNameKeySize = 12;
constexpr size_t kExtKeySize = 3;

// -1, 0, 1 as bytewise unsigned comparison.
int compare_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
  const int r = std::memcmp(a, b, n);
  return (r > 0) - (r < 0);
}

int compare_names(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return compare_bytes(a.data() + off::kName, b.data() + off::kName, kNameKeySize);
}

// The three bytes after the first "." that follows the name's first character.
std::array<uint8_t, kExtKeySize> ext_key(std::span<const uint8_t> rec) {
  // Key bytes not filled stay zero, so names without an extension come first in ascending order.
  // The search starts at index 1, so a dot in first place is not taken as the separator.
  std::array<uint8_t, kExtKeySize> key{};
  for (size_t i = 1; i < kDirNameSize; ++i) {
    if (rec[off::kName + i] == '.') {
      for (size_t k = 0; k < kExtKeySize && i + 1 + k < kDirNameSize; ++k)
        key[k] = rec[off::kName + i + 1 + k];
      break;
    }
  }
  return key;
}

int compare_u32(uint32_t a, uint32_t b) { return (a > b) - (a < b); }

int compare_keys(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t sort_by) {
  int r = 0;
  switch (sort_by) {
    case records::kSortName:
      return compare_names(a, b);
    case records::kSortExt: {
      const auto ka = ext_key(a);
      const auto kb = ext_key(b);
      r = compare_bytes(ka.data(), kb.data(), kExtKeySize);
      break;
    }
    case records::kSortSize:
      r = compare_u32(get_u32le(a, off::kSize), get_u32le(b, off::kSize));
      break;
    case records::kSortDate:
      r = compare_u32(get_u16le(a, off::kDate), get_u16le(b, off::kDate));
      if (r == 0) r = compare_u32(get_u16le(a, off::kTime), get_u16le(b, off::kTime));
      if (r == 0) {
        // The word made of the attribute (high byte) and the tag (low byte).
        r = compare_u32(static_cast<uint32_t>(a[off::kAttr] << 8 | a[off::kTag]),
                        static_cast<uint32_t>(b[off::kAttr] << 8 | b[off::kTag]));
      }
      break;
    default:
      return 0;
  }
  return r != 0 ? r : compare_names(a, b);
}

// Slots lie kDirEntrySize apart, but kDirEntrySwapSize bytes are exchanged; any bytes beyond that
// stay with their slot.
void swap_records(std::span<uint8_t> half, size_t i, size_t j) {
  uint8_t* a = half.data() + i * kDirEntrySize;
  uint8_t* b = half.data() + j * kDirEntrySize;
  std::swap_ranges(a, a + kDirEntrySwapSize, b);
}

}  // namespace

bool record_belongs_after(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t sort_by,
                          bool descending) {
  const bool dir_a = record_is_directory(a);
  const bool dir_b = record_is_directory(b);
  if (dir_a != dir_b) return dir_b;  // directories first in both orders
  const int r = compare_keys(a, b, sort_by);
  // Both tests are strict, so equal records give false and end the sort's walk. Descending order
  // reverses the tie by name too.
  return descending ? r < 0 : r > 0;
}

void sort_records(std::span<uint8_t> half, uint16_t last_index, uint8_t sort_by, bool descending) {
  auto rec = [&](size_t i) {
    return std::span<const uint8_t>(half).subspan(i * kDirEntrySize, kDirEntrySize);
  };
  // last_index is 0 for an empty half as well as for a single entry; the marker in record 0 tells
  // them apart.
  if (rec(0)[off::kAttr] == 0xFF) return;  // no entries
  const long last = last_index;
  if (sort_by <= records::kSortDate) {
    // With last_index 6 there are 7 records and the gaps are 3, then 1.
    for (long gap = (last + 1) / 2; gap > 0; gap /= 2) {
      for (long i = 0; i <= last - gap; ++i) {
        // The index is signed because the walk ends below zero: j = 1 with gap 3 becomes -2.
        for (long j = i; j >= 0; j -= gap) {
          const auto a = rec(static_cast<size_t>(j));
          // A "." entry is never moved towards the end; the walk goes on past it.
          if (record_is_dot(a)) continue;
          if (!record_belongs_after(a, rec(static_cast<size_t>(j + gap)), sort_by, descending))
            break;
          swap_records(half, static_cast<size_t>(j), static_cast<size_t>(j + gap));
        }
      }
    }
  }
  // ".." first, "." second, in every mode.
  if (last >= 1 && record_is_self(rec(0))) swap_records(half, 0, 1);
}

}  // namespace crv::windows
