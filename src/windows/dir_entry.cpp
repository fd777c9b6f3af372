/*
 * Converts listing entries between the DirEntry struct and the packed 23-byte record. The fields
 * are moved one by one because the struct cannot simply be copied: with usual alignment its size
 * field lies at offset 8, while the record has it at 6.
 */
#include "windows/dir_entry.h"

#include "platform/le_bytes.h"

namespace crv::windows {

namespace off = dir_entry_offset;

void encode_dir_entry(const DirEntry& e, std::span<uint8_t> out) {
  put_u8(out, off::kTag, e.tag);
  put_u8(out, off::kAttr, e.attr);
  put_u16le(out, off::kTime, e.time);
  put_u16le(out, off::kDate, e.date);
  put_u32le(out, off::kSize, e.size);
  for (size_t i = 0; i < kDirNameSize; ++i) out[off::kName + i] = static_cast<uint8_t>(e.name[i]);
}

DirEntry decode_dir_entry(std::span<const uint8_t> in) {
  DirEntry e;
  e.tag = get_u8(in, off::kTag);
  e.attr = get_u8(in, off::kAttr);
  e.time = get_u16le(in, off::kTime);
  e.date = get_u16le(in, off::kDate);
  e.size = get_u32le(in, off::kSize);
  for (size_t i = 0; i < kDirNameSize; ++i) e.name[i] = static_cast<char>(in[off::kName + i]);
  return e;
}

DirEntry make_dir_entry(std::string_view name, uint8_t attr, uint16_t date, uint16_t time,
                        uint32_t size) {
  DirEntry e;
  e.attr = attr;
  e.date = date;
  e.time = time;
  e.size = size;
  // The limit i + 1 < 13 ends the copy at index 11, so name[12] keeps its zero.
  for (size_t i = 0; i < name.size() && i + 1 < kDirNameSize; ++i) e.name[i] = name[i];
  return e;
}

// The view owns no text, so the record must outlive it.
std::string_view record_name(std::span<const uint8_t> rec) {
  return get_text(rec, off::kName, kDirNameSize);
}

}  // namespace crv::windows
