/*
 * Holds a list of files in the one flat buffer that is also its transfer form, and converts the
 * copy counters to and from bytes. The buffer has a fixed head with rel_path and the directory
 * attribute, then entries of varying length packed without gaps, then an end word. offsets_ gives
 * the start of each entry and end_ the position of the end word, so whatever changes the entries
 * must update both and write the end word again. adopt_received rebuilds them from bytes already
 * in the buffer.
 */
#include "commands/copy_records.h"

#include <algorithm>

#include "platform/le_bytes.h"

namespace crv::commands {

namespace wl = work_list_offset;
namespace we = work_entry_offset;
namespace cc = copy_counters_offset;

WorkList::WorkList() : bytes_(kWorkListBufferSize, 0) { reset(); }

// The path is cut to leave one byte of its field free for the closing zero. Old entry bytes stay
// in the buffer, but the end word now stands before them.
void WorkList::reset(std::string_view rel_path, uint8_t dir_attr) {
  put_text(bytes_, wl::kRelPath, wl::kRelPathSize, rel_path.substr(0, wl::kRelPathSize - 1));
  bytes_[wl::kDirAttr] = dir_attr;
  offsets_.clear();
  end_ = wl::kEntries;
  put_end();
}

std::string_view WorkList::rel_path() const {
  return get_text(bytes_, wl::kRelPath, wl::kRelPathSize - 1);
}

void WorkList::put_end() { put_u16le(bytes_, end_, kWorkListEnd); }

bool WorkList::append(const WorkEntry& e) {
  // The 2 is room for the end word, so an entry that fills the buffer exactly still fits. On false
  // the list is unchanged.
  if (e.name.size() > kMaxEntryName || end_ + e.encoded_size() + 2 > bytes_.size()) return false;
  std::span<uint8_t> b(bytes_);
  const size_t at = end_;
  b[at + we::kDecision] = e.decision;
  // entry_ref goes high byte first, unlike the fields after it: 0x1234 is stored as 12 34, but a
  // time of 0x1234 as 34 12.
  b[at + we::kEntryRef] = static_cast<uint8_t>(e.entry_ref >> 8);
  b[at + we::kEntryRef + 1] = static_cast<uint8_t>(e.entry_ref);
  b[at + we::kAttr] = e.attr;
  put_u16le(b, at + we::kTime, e.time);
  put_u16le(b, at + we::kDate, e.date);
  put_u32le(b, at + we::kSize, e.size);
  put_text(b, at + we::kName, e.name.size() + 1, e.name);
  offsets_.push_back(at);
  end_ = at + e.encoded_size();
  put_end();
  return true;
}

// The index is not checked and must be below entry_count(). The result is a copy, so changing it
// leaves the list as it was.
WorkEntry WorkList::entry(size_t index) const {
  std::span<const uint8_t> b(bytes_);
  const size_t at = offsets_[index];
  WorkEntry e;
  e.decision = b[at + we::kDecision];
  e.entry_ref = static_cast<uint16_t>(b[at + we::kEntryRef] << 8 | b[at + we::kEntryRef + 1]);
  e.attr = b[at + we::kAttr];
  e.time = get_u16le(b, at + we::kTime);
  e.date = get_u16le(b, at + we::kDate);
  e.size = get_u32le(b, at + we::kSize);
  e.name = std::string(get_text(b, at + we::kName, end_ - (at + we::kName)));
  return e;
}

// Moves the entries from `first` on down to the start. If entries begin 0, 20 and 45 bytes past
// kEntries and `first` is 1, the shift is 20 and the kept ones begin at 0 and 25. A `first` at or
// past the count empties the list; the head with rel_path stays.
void WorkList::keep_from(size_t first) {
  if (first == 0) return;
  const size_t from = first < offsets_.size() ? offsets_[first] : end_;
  const size_t shift = from - wl::kEntries;
  std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
            bytes_.begin() + static_cast<std::ptrdiff_t>(end_), bytes_.begin() + wl::kEntries);
  std::vector<size_t> kept;
  for (size_t i = first; i < offsets_.size(); ++i) kept.push_back(offsets_[i] - shift);
  offsets_ = std::move(kept);
  end_ -= shift;
  put_end();
}

// `length` covers the head, the entries and the end word, so kEntries + 2 is an empty list. A
// length out of range leaves the list empty. After a wrong end word or a cut-off entry the entries
// found so far stay indexed, so the result must be checked. Only the layout is tested here, not
// the names or decisions.
bool WorkList::adopt_received(size_t length) {
  offsets_.clear();
  if (length < wl::kEntries + 2 || length > bytes_.size()) {
    end_ = wl::kEntries;
    put_end();
    return false;
  }
  end_ = length - 2;
  bool whole = get_u16le(bytes_, end_) == kWorkListEnd;
  size_t at = wl::kEntries;
  while (at < end_) {
    const size_t name_at = at + we::kName;
    size_t nul = name_at;
    while (nul < end_ && bytes_[nul] != 0) ++nul;
    if (name_at > end_ || nul >= end_) {
      whole = false;  // the entry runs into the end word
      break;
    }
    offsets_.push_back(at);
    at = nul + 1;
  }
  return whole;
}

// The pointer leads into this object, so it must not outlive it.
uint16_t* CopyCounters::reason_counter(uint8_t decision) {
  switch (decision) {
    case kSameAge:
      return &same_age;
    case kReadOnly:
      return &read_only;
    case kNotOnTarget:
      return &not_on_target;
    case kTargetNewer:
      return &target_newer;
    case kPathTooLong:
      return &path_too_long;
    case kAskOverwrite:
      return &overwrite_rejected;
    default:
      return nullptr;
  }
}

void encode_copy_counters(const CopyCounters& c, std::span<uint8_t> out) {
  put_u16le(out, cc::kDateRejected, c.date_rejected);
  put_u16le(out, cc::kSameAge, c.same_age);
  put_u16le(out, cc::kTargetNewer, c.target_newer);
  put_u16le(out, cc::kReadOnly, c.read_only);
  put_u16le(out, cc::kNotOnTarget, c.not_on_target);
  put_u16le(out, cc::kOverwriteRejected, c.overwrite_rejected);
  put_u16le(out, cc::kPathTooLong, c.path_too_long);
  put_u16le(out, cc::kFilesCopied, c.files_copied);
  // The high word goes first, though each word is little-endian: 0x00012345 is stored as 01 00 45
  // 23. decode_copy_counters must mirror this order.
  put_u16le(out, cc::kBytesCopied, static_cast<uint16_t>(c.bytes_copied >> 16));
  put_u16le(out, cc::kBytesCopied + 2, static_cast<uint16_t>(c.bytes_copied));
}

CopyCounters decode_copy_counters(std::span<const uint8_t> in) {
  CopyCounters c;
  c.date_rejected = get_u16le(in, cc::kDateRejected);
  c.same_age = get_u16le(in, cc::kSameAge);
  c.target_newer = get_u16le(in, cc::kTargetNewer);
  c.read_only = get_u16le(in, cc::kReadOnly);
  c.not_on_target = get_u16le(in, cc::kNotOnTarget);
  c.overwrite_rejected = get_u16le(in, cc::kOverwriteRejected);
  c.path_too_long = get_u16le(in, cc::kPathTooLong);
  c.files_copied = get_u16le(in, cc::kFilesCopied);
  c.bytes_copied = static_cast<uint32_t>(get_u16le(in, cc::kBytesCopied)) << 16 |
                   get_u16le(in, cc::kBytesCopied + 2);
  return c;
}

std::string_view decision_reason_text(uint8_t decision) {
  switch (decision) {
    case kSameAge:
      return "Source same as target (not newer)";
    case kReadOnly:
      return "Read-only";
    case kNotOnTarget:
      return "Not on target";
    case kTargetNewer:
      return "Source older than target (not newer)";
    case kPathTooLong:
      return "Target path too long for DOS";
    default:
      return {};
  }
}

}  // namespace crv::commands
