/*
 * Turns the host names of a batch into one byte table and back. Encoding writes a four-byte
 * header, then the directories' records and the entries' records, each 16 fixed bytes followed by
 * the name. Decoding walks the same layout with one running offset and returns nothing unless the
 * version, both counts and the total length match. A record that is laid out well but holds an
 * unacceptable name or time keeps its place and is marked refused.
 */
#include "link/host_names_table.h"

#include <string>

#include "platform/le_bytes.h"
#include "platform/short_names.h"

namespace crv::link {
namespace {

namespace rec = host_record_offset;
using commands::CarriedName;
using commands::CarriedState;

constexpr uint32_t kNsPerSecond = 1'000'000'000;

// An unnamed record still takes its 16 zero bytes, so the number of records always matches the
// counts in the header.
void put_record(std::vector<uint8_t>& out, const CarriedName& c) {
  const size_t at = out.size();
  const bool named = c.named();
  out.resize(at + rec::kName + (named ? c.meta.name.size() : 0), 0);
  // Taken only after the resize, which may move the vector's storage.
  std::span<uint8_t> b(out);
  if (!named) return;
  put_u16le(b, at + rec::kMode, static_cast<uint16_t>(c.meta.mode & platform::kHostModeBits));
  // Times before 1970 travel as two's complement: -1 becomes two halves of 0xFFFFFFFF, and
  // decoding casts them back to -1.
  const auto sec = static_cast<uint64_t>(c.meta.mtime_s);
  put_u32le(b, at + rec::kMtimeSec, static_cast<uint32_t>(sec));
  put_u32le(b, at + rec::kMtimeSec + 4, static_cast<uint32_t>(sec >> 32));
  put_u32le(b, at + rec::kMtimeNsec, c.meta.mtime_ns);
  put_u16le(b, at + rec::kNameLength, static_cast<uint16_t>(c.meta.name.size()));
  std::copy(c.meta.name.begin(), c.meta.name.end(),
            out.begin() + static_cast<std::ptrdiff_t>(at + rec::kName));
}

// One record at `at`; nothing when it runs past the table.
std::optional<CarriedName> get_record(std::span<const uint8_t> t, size_t& at) {
  // The subtraction cannot wrap: the offset starts within the table and moves on only by lengths
  // checked here.
  if (t.size() - at < rec::kName) return std::nullopt;
  const size_t length = get_u16le(t, at + rec::kNameLength);
  if (t.size() - at - rec::kName < length) return std::nullopt;
  CarriedName c;
  if (length > 0) {
    c.meta.name.assign(reinterpret_cast<const char*>(t.data() + at + rec::kName), length);
    // Never the setuid, setgid or sticky bits, whatever comes.
    c.meta.mode = static_cast<uint16_t>(get_u16le(t, at + rec::kMode) & platform::kHostModeBits);
    const uint64_t sec = get_u32le(t, at + rec::kMtimeSec) |
                         static_cast<uint64_t>(get_u32le(t, at + rec::kMtimeSec + 4)) << 32;
    c.meta.mtime_s = static_cast<int64_t>(sec);
    c.meta.mtime_ns = get_u32le(t, at + rec::kMtimeNsec);
    // A bad name or time refuses this record alone; the offset still moves past it to the next
    // one.
    const bool ok = platform::is_safe_host_name(c.meta.name) && c.meta.mtime_ns < kNsPerSecond;
    c.state = ok ? CarriedState::kNamed : CarriedState::kRefused;
  }
  at += rec::kName + length;
  return c;
}

}  // namespace

std::vector<uint8_t> encode_host_names(const commands::BatchHostNames& names) {
  std::vector<uint8_t> out(host_names_offset::kRecords, 0);
  out[host_names_offset::kVersion] = kHostNamesVersion;
  out[host_names_offset::kDirCount] = static_cast<uint8_t>(names.dirs.size());
  put_u16le(out, host_names_offset::kEntryCount, static_cast<uint16_t>(names.entries.size()));
  for (const CarriedName& c : names.dirs) put_record(out, c);
  for (const CarriedName& c : names.entries) put_record(out, c);
  return out;
}

std::optional<commands::BatchHostNames> decode_host_names(std::span<const uint8_t> table,
                                                          size_t dir_count, size_t entry_count) {
  if (table.size() < host_names_offset::kRecords || table.size() > kHostNamesMax)
    return std::nullopt;
  if (table[host_names_offset::kVersion] != kHostNamesVersion ||
      table[host_names_offset::kDirCount] != dir_count ||
      get_u16le(table, host_names_offset::kEntryCount) != entry_count)
    return std::nullopt;
  commands::BatchHostNames names;
  names.carried = true;
  size_t at = host_names_offset::kRecords;
  for (size_t i = 0; i < dir_count + entry_count; ++i) {
    auto c = get_record(table, at);
    if (!c) return std::nullopt;
    (i < dir_count ? names.dirs : names.entries).push_back(std::move(*c));
  }
  // Bytes left after the last record also spoil the table: one entry with a 5-byte name needs
  // exactly 4 + 16 + 5 = 25.
  if (at != table.size()) return std::nullopt;
  return names;
}

}  // namespace crv::link
