#pragma once
// Sorting a listing in place: the in-place Shell sort over the records, with
// directories first, the "." entries kept on top and ".." before ".".

#include <cstdint>
#include <span>

namespace crv::windows {

// Sorts the records 0..last_index of a listing half by the key `sort_by`
// (0 Name, 1 .Ext, 2 Size, 3 Date, 4 None), ascending or descending. A half
// that starts with a marker is left alone.
void sort_records(std::span<uint8_t> half, uint16_t last_index, uint8_t sort_by, bool descending);

// True when record a belongs after record b under the key (directories first,
// then the key, ties by name).
bool record_belongs_after(std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t sort_by,
                          bool descending);

}  // namespace crv::windows
